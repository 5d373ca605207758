#pragma once
// A project prepared for the analyses: its schedule with P6's dates and with the engine's, and the
// engine result. The service keeps them (core/prepare.hpp); every analysis and planner reads them.
#include <cstdint>
#include <optional>
#include <utility>

#include "norvo/cpm/reconcile.hpp"
#include "norvo/cpm/result.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/text/result.hpp"

namespace norvo::wire {

// A project prepared for the analyses, shared read-only.
struct PreparedRun {
  Schedule stored_schedule;  // the project alone, with P6's own dates
  Schedule engine_schedule;  // the same with the base engine run's dates written in
  cpm::CpmResult base_result;
};

// The engine run of a project and its reconciliation with P6's dates, shared read-only.
struct ReconciledRun {
  cpm::CpmResult result;
  cpm::ReconcileReport report;
};

// A copy of the schedule with the engine's dates written into the project's activities, and the
// engine result; none when the project yields no engine options.
Result<std::optional<std::pair<Schedule, cpm::CpmResult>>> schedule_dataset_project(const Schedule& schedule,
                                                                                    int64_t project_id);

// Writes an engine result of the project into its activities and its finish into the project, as
// schedule_dataset_project does into its copy.
void write_engine_dates(Schedule& schedule, int64_t project_id, const cpm::CpmResult& result);

}  // namespace norvo::wire
