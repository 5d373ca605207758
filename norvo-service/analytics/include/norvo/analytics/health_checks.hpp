#pragma once
// Schedule health: the DCMA 14-point assessment and five further checks on P6's stored dates, floats
// and durations, and with the engine switch on the two checks that run the scheduling engine.
#include <cstdint>

#include "norvo/analytics/health_report.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/wire/thresholds.hpp"

namespace norvo::analytics {

// Never fails: a project that is not in the schedule gives the "project not found" report, and an
// engine that cannot schedule the project leaves the two engine checks out.
HealthReport run_health_checks(const Schedule& schedule, int64_t project_id, const wire::Thresholds& thresholds,
                               bool run_engine);

}  // namespace norvo::analytics
