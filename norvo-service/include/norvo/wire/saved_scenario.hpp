#pragma once
// Saved scenarios as the store reads them and as the scenario commands answer them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "norvo/wire/json.hpp"

namespace norvo::wire {

struct SavedScenario {
  int64_t id = 0;
  std::string project_key;
  int64_t dataset_id = 0;
  int64_t project_id = 0;
  std::string kind;
  std::string name;
  std::optional<std::string> description;
  int64_t version = 0;
  std::string created_at;
  std::string updated_at;
  std::optional<std::string> created_by;
  std::optional<Json> last_summary;  // absent when NULL or not valid JSON
  std::optional<Json> payload;       // filled only when one scenario is loaded
};

// One saved state of a scenario; `edits` counts the payload's edit list.
struct ScenarioVersion {
  int64_t version = 0;
  std::string saved_at;
  std::optional<std::string> saved_by;
  std::string name;
  uint64_t edits = 0;
};

// Every field under its camel-case key; absent values null.
Json saved_scenario_to_json(const SavedScenario& scenario);
Json scenario_version_to_json(const ScenarioVersion& version);

}  // namespace norvo::wire
