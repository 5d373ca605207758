#pragma once
// Reply forms of the stored records: list_datasets, list_runs, mc_runs, scenario_get and scenario_list.
// Texts, integers and stored JSON values are copied as they come; only a non-finite elapsed time
// becomes null.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "norvo/wire/json.hpp"
#include "norvo/wire/reply_out.hpp"
#include "norvo/wire/stored_records.hpp"

namespace norvo::wire {

Json dataset_record_to_json(const DatasetRecord& record);
Json dataset_record_to_json(const std::vector<DatasetRecord>& records);                // the list_datasets answer
void write_dataset_records(ReplyOut& out, const std::vector<DatasetRecord>& records);  // the same as text

Json run_record_to_json(const RunRecord& record);
Json run_record_to_json(const std::vector<RunRecord>& records);                // the list_runs and mc_runs answers
void write_run_records(ReplyOut& out, const std::vector<RunRecord>& records);  // the same as text

// The 13 keys of a saved scenario.
Json saved_scenario_to_json(const SavedScenario& scenario);
Json scenario_version_to_json(const ScenarioVersionRow& row);
Json scenario_version_to_json(const std::vector<ScenarioVersionRow>& rows);

// scenario_get: the scenario with its versions (highest first) under `versions`.
Json scenario_get_to_json(const SavedScenario& scenario, const std::vector<ScenarioVersionRow>& versions);
// One row of scenario_list: the scenario (payload null) with `baseName` and `sameBase`.
Json scenario_list_row_to_json(const SavedScenario& scenario, const std::optional<std::string>& base_name,
                               bool same_base);

// The number of edits in a saved content: the length of the list under "edits" when the content is an
// object holding such a list, else 0 (also for a text that does not parse).
uint64_t scenario_payload_edit_count(const Json& payload);
uint64_t scenario_payload_edit_count(std::string_view payload_text);

}  // namespace norvo::wire
