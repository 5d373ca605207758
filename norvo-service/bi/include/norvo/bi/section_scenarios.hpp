#pragma once
// Section 3 of a publish: every saved scenario of the project re-run on the latest data. The base is
// the project prepared for an analysis run (engine dates and floats); each scenario is its edit list
// applied to a copy of that base and scheduled again. Activities are matched by activity id.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "norvo/bi/publish_lookups.hpp"
#include "norvo/bi/row_writer.hpp"
#include "norvo/core/service.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/text/result.hpp"
#include "norvo/wire/stored_records.hpp"

namespace norvo::bi {

// Not completed, with a total float of at most 0.000001 hours.
bool scenario_critical(const Activity& activity);

// What every scenario is measured against, computed once per publish from the base schedule.
struct ScenarioBase {
  std::unordered_map<int64_t, const Activity*> index;  // the project's activities by id; a later one wins
  std::optional<LocalDateTime> finish;                 // latest actual, else early, finish
  int64_t critical = 0;                                // critical activities of the index
};
// The base's pointers refer into `base`, which must outlive it.
ScenarioBase scenario_base(const Schedule& base, int64_t project_id);

struct ScenarioSectionRows {
  std::vector<BiRow> scenarios;
  std::vector<BiRow> activities;
};

// Appends one re-run scenario: a scenario_activities row for each of the project's activities of the
// scenario schedule that the base holds (in schedule order), then its scenarios row. `edit_count`
// is the length of its edit list, disabled edits included.
void append_scenario_rows(ScenarioSectionRows& out, const wire::SavedScenario& scenario, uint64_t edit_count,
                          const ScenarioBase& base, const Schedule& scenario_schedule, int64_t project_id,
                          const PublishLookups& lookups);

// Reads the project key's saved scenarios and re-runs those saved against this dataset and project.
// A project that cannot be prepared, a scenario that cannot be loaded or scheduled adds its warning;
// a scenario whose edits no longer read is left out silently. Fails only when the list cannot be read.
Status gather_scenario_rows(core::Service& service, int64_t dataset_id, int64_t project_id,
                            const std::string& project_key, const PublishLookups& lookups, ScenarioSectionRows& out,
                            std::vector<std::string>& warnings);

}  // namespace norvo::bi
