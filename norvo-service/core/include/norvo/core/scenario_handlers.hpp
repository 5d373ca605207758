#pragma once
// Service operations on saved scenarios beyond storing them: comparing several on the current data,
// the run summary kept with a scenario, the saved edits a planner's configuration names, and the rows
// of the scenario list.
#include <cstdint>
#include <vector>

#include "norvo/core/scenarios.hpp"
#include "norvo/text/result.hpp"
#include "norvo/wire/edit.hpp"
#include "norvo/wire/json.hpp"
#include "norvo/wire/reply.hpp"
#include "norvo/wire/scenario_result.hpp"
#include "norvo/wire/stored_records.hpp"

namespace norvo::core {

struct Service;

// Runs each saved scenario on (dataset, project) — not on the data it was saved against — and answers
// {baseFinish, baseCritical, p6Finish, scenarios, milestones}; each compared scenario's last summary
// is replaced. The store lock is held only around each load and each summary write.
Result<wire::Reply> compare_saved_scenarios(Service& service, int64_t dataset_id, int64_t project_id,
                                            const std::vector<int64_t>& ids);

// {finish, baseFinish, deltaDays, critical, applied, failed, ranAt}.
wire::Json scenario_run_summary(const wire::ScenarioResult& result);

// The edits of the saved scenario that an object's integer "scenarioId" names; an empty list for
// anything else, without touching the store.
Result<std::vector<wire::Edit>> run_scenario_meta(Service& service, const wire::Json& config);

// Each row written with `baseName` (the name of its dataset, null when not listed) and `sameBase`.
std::vector<wire::Json> scenario_list_rows(std::vector<SavedScenario> rows,
                                           const std::vector<wire::DatasetRecord>& datasets, int64_t dataset_id,
                                           int64_t project_id);

// The scenario editor's context for one project (scenario_context).
Result<wire::Reply> scenario_editor_context(Service& service, int64_t dataset_id, int64_t project_id);

}  // namespace norvo::core
