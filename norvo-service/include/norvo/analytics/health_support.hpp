#pragma once
// The selecting and row-building steps of the schedule-health checks.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "norvo/analytics/health_report.hpp"
#include "norvo/analytics/hours_per_day.hpp"
#include "norvo/model/schedule.hpp"

namespace norvo::analytics {

using ActivityIndex = std::unordered_map<int64_t, const Activity*>;
using WbsIndex = std::unordered_map<int64_t, const WbsNode*>;

// The schedule's relationships, in schedule order, whose two ends are both keys of the index.
std::vector<const Relationship*> project_relationships(const std::vector<Relationship>& relationships,
                                                       const ActivityIndex& activities);

// The given relationships, in order, whose successor or predecessor is in the set.
std::vector<const Relationship*> relationships_touching(const std::vector<const Relationship*>& relationships,
                                                        const std::unordered_set<int64_t>& ids);

// "{code} {name}" of the activity's WBS node; none without a node or when the index lacks it.
std::optional<std::string> wbs_label(const Activity& activity, const WbsIndex& wbs);

// An activity's hours per day: its calendar's when the table has it, else the project's default.
double activity_hours_per_day(const Activity& activity, const HoursPerDayTable& hours, double default_hours);

// Start and finish by P6's stored dates: actual, else early, else planned.
std::optional<LocalDateTime> stored_start(const Activity& activity);
std::optional<LocalDateTime> stored_finish(const Activity& activity);

// One row per flagged id that the activity index holds, ascending by id (ids it lacks are skipped).
std::vector<HealthActivity> flagged_activity_rows(const std::vector<int64_t>& flagged_ids,
                                                  const ActivityIndex& activities, const WbsIndex& wbs,
                                                  const HoursPerDayTable& hours, double default_hours);

}  // namespace norvo::analytics
