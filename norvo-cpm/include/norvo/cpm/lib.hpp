#pragma once
// The scheduling engine: one critical-path pass over a project of a schedule.
//
//   auto options = cpm_options_for_project(schedule, project_id);   // absent: no data date
//   Result<CpmResult> result = schedule_project(schedule, project_id, *options);
//
// The engine keeps no shared state and takes no lock; any number of passes may run at once over one shared
// read-only schedule. To re-date one project many times (a Monte Carlo simulation), prepare its network
// once (network.hpp) and run passes over it (pass.hpp).
#include <cstdint>

#include "norvo/cpm/calendar.hpp"
#include "norvo/cpm/network.hpp"
#include "norvo/cpm/options.hpp"
#include "norvo/cpm/pass.hpp"
#include "norvo/cpm/result.hpp"
#include "norvo/cpm/warnings.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/text/result.hpp"

namespace norvo::cpm {

// Reschedules the project. duration_overrides, when given, replaces the remaining duration (hours) of the
// activities it names. Fails only when a computed date cannot be represented.
Result<CpmResult> schedule_project(const Schedule& schedule, int64_t project_id, const CpmOptions& options,
                                   const DurationOverrides* duration_overrides = nullptr);

}  // namespace norvo::cpm
