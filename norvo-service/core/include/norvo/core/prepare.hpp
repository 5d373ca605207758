#pragma once
// Preparing one project of a dataset for an analysis run, with one-entry memos of the last
// prepared project.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "norvo/cpm/reconcile.hpp"
#include "norvo/cpm/result.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/text/result.hpp"
#include "norvo/wire/edit.hpp"
#include "norvo/wire/prepared_run.hpp"

namespace norvo::core {

struct Service;

// The prepared run of a project; fails with "project has no data date; it cannot be scheduled".
Result<std::shared_ptr<const wire::PreparedRun>> prepare_run_schedule(Service& service, int64_t dataset_id,
                                                                      int64_t project_id);

// One project after a list of edits, rescheduled: the project extracted and scheduled, the
// edits applied, scheduled again (each scheduling step keeps its input when the project yields
// no engine options). The edits are applied by planning::apply_edits, their outcomes dropped. Fails
// with an engine pass's failure; edits never make it fail.
Result<Schedule> edited_project_schedule(const Schedule& schedule, int64_t project_id,
                                         std::span<const wire::Edit> edits);

// The dataset's whole schedule with the reconciled engine run of a project; fails with
// "project has no data date".
Result<std::pair<std::shared_ptr<const Schedule>, std::shared_ptr<const wire::ReconciledRun>>>
prepare_critical_schedule(Service& service, int64_t dataset_id, int64_t project_id);

}  // namespace norvo::core
