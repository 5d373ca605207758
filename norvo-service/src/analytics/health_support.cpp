/*
 * Filters and row builders that turn a schedule's activities and relationships into the material
 * of a health report. The two relationship filters return pointers into the caller's data, so that
 * data must outlive the lists. Flagged ids become finished rows through the WBS, hours-per-day and
 * stored-date lookups, each of which has its own fallback for missing data.
 */
#include "norvo/analytics/health_support.hpp"

#include <algorithm>

namespace norvo::analytics {

// Both ends must be in the index: with activities 1 and 2 indexed, 1 to 2 is kept and 2 to 3 is
// dropped. Input order is kept.
std::vector<const Relationship*> project_relationships(const std::vector<Relationship>& relationships,
                                                       const ActivityIndex& activities) {
  std::vector<const Relationship*> out;
  if (activities.empty()) return out;
  for (const Relationship& r : relationships)
    if (activities.contains(r.successor_id) && activities.contains(r.predecessor_id)) out.push_back(&r);
  return out;
}

// One matching end is enough here, and a relationship with both ends in the set is still listed
// once.
std::vector<const Relationship*> relationships_touching(const std::vector<const Relationship*>& relationships,
                                                        const std::unordered_set<int64_t>& ids) {
  std::vector<const Relationship*> out;
  if (ids.empty()) return out;
  for (const Relationship* r : relationships)
    if (ids.contains(r->successor_id) || ids.contains(r->predecessor_id)) out.push_back(r);
  return out;
}

std::optional<std::string> wbs_label(const Activity& activity, const WbsIndex& wbs) {
  if (!activity.wbs_id) return std::nullopt;
  auto it = wbs.find(*activity.wbs_id);
  if (it == wbs.end()) return std::nullopt;
  return it->second->code + " " + it->second->name;
}

// The default applies both to an activity without a calendar and to a calendar id absent from the
// table.
double activity_hours_per_day(const Activity& activity, const HoursPerDayTable& hours, double default_hours) {
  if (activity.calendar_id) {
    auto it = hours.find(*activity.calendar_id);
    if (it != hours.end()) return it->second;
  }
  return default_hours;
}

// Actual beats early, early beats planned; the result is empty when all three are.
std::optional<LocalDateTime> stored_start(const Activity& a) {
  if (a.actual_start) return a.actual_start;
  if (a.early_start) return a.early_start;
  return a.planned_start;
}

std::optional<LocalDateTime> stored_finish(const Activity& a) {
  if (a.actual_finish) return a.actual_finish;
  if (a.early_finish) return a.early_finish;
  return a.planned_finish;
}

std::vector<HealthActivity> flagged_activity_rows(const std::vector<int64_t>& flagged_ids,
                                                  const ActivityIndex& activities, const WbsIndex& wbs,
                                                  const HoursPerDayTable& hours, double default_hours) {
  std::vector<HealthActivity> rows;
  rows.reserve(flagged_ids.size());
  for (int64_t id : flagged_ids) {
    auto it = activities.find(id);
    // An id outside the index yields no row, so there can be fewer rows than flagged ids.
    if (it == activities.end()) continue;
    const Activity& a = *it->second;
    const double hpd = activity_hours_per_day(a, hours, default_hours);
    HealthActivity row;
    row.id = id;
    row.code = a.code;
    row.name = a.name;
    row.kind = a.kind;
    row.status = a.status;
    row.wbs = wbs_label(a, wbs).value_or(std::string());
    row.start = stored_start(a);
    row.finish = stored_finish(a);
    // Hours become days of the activity's own calendar: 40 hours at 8 per day give 5 days.
    // Negative float keeps its sign.
    row.original_duration_days = a.original_duration_hrs / hpd;
    if (a.total_float_hrs) row.total_float_days = *a.total_float_hrs / hpd;
    rows.push_back(std::move(row));
  }
  // Sorting by id makes the row order independent of the order in which ids were flagged.
  std::sort(rows.begin(), rows.end(), [](const HealthActivity& x, const HealthActivity& y) { return x.id < y.id; });
  return rows;
}

}  // namespace norvo::analytics
