#pragma once
// Saved scenarios in the store: the latest edit list of each in `scenarios`, every save as a numbered
// version in `scenario_versions`. The caller holds the store's lock for each call.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "norvo/core/store.hpp"
#include "norvo/text/result.hpp"
#include "norvo/wire/json.hpp"
#include "norvo/wire/stored_records.hpp"

namespace norvo::core {

using wire::SavedScenario;
using wire::ScenarioVersionRow;

// Saves a new scenario (no id: version 1) or a new version of one (its stored version + 1), with its
// version row, in one transaction. A save may move the scenario to another dataset and project but
// never changes its project key, creation time or creator. Unknown id: "scenario {} not found", and
// nothing is written. Answers (id, version).
Result<std::pair<int64_t, int64_t>> store_save_scenario(
    Store& store, std::optional<int64_t> id, const std::string& project_key, int64_t dataset_id, int64_t project_id,
    const std::string& kind, const std::string& name, const std::optional<std::string>& description,
    const wire::Json& payload, const std::optional<std::string>& created_by);

// The key's scenarios without payload, most recently saved first.
Result<std::vector<SavedScenario>> store_scenario_rows(Store& store, const std::string& project_key);
// One scenario with its payload (null when the stored text is not JSON); "scenario {} not found".
Result<SavedScenario> store_load_scenario(Store& store, int64_t id);
// Removes a scenario and its versions; an unknown id is not an error.
Status store_delete_scenario(Store& store, int64_t id);
// The versions, newest first; an unknown scenario gives none.
Result<std::vector<ScenarioVersionRow>> store_scenario_versions(Store& store, int64_t scenario_id);
// Replaces the last-run summary; neither the version nor the update time changes.
Status store_set_scenario_summary(Store& store, int64_t id, const wire::Json& summary);
// The payload of one version; "version {} of scenario {} not found".
Result<wire::Json> store_scenario_version_payload(Store& store, int64_t scenario_id, int64_t version);

}  // namespace norvo::core
