/*
 * Holds each calendar's working hours per day and one project's activity id and code mappings, so
 * that hours can be turned into days while publishing.
 */
#include "norvo/bi/publish_lookups.hpp"

#include <cmath>

#include "norvo/bi/value_texts.hpp"

namespace norvo::bi {

double PublishLookups::hours_for(const std::optional<int64_t>& calendar_id) const {
  if (!calendar_id) return 8.0;
  auto it = hours_per_day.find(*calendar_id);
  return it == hours_per_day.end() ? 8.0 : it->second;
}

double PublishLookups::days(double hours, const std::optional<int64_t>& calendar_id) const {
  // With 8 hours per day, 10 hours give 1.25 days; an absent or unknown calendar id also divides
  // by 8.
  return round_two_decimals(hours / hours_for(calendar_id));
}

PublishLookups build_publish_lookups(const Schedule& schedule, int64_t project_id) {
  PublishLookups out;
  for (const auto& calendar : schedule.calendars) {
    const double h = calendar.hours_per_day.value_or(0.0);
    // Missing, zero, negative or non-finite hours become 8, which keeps the divisor in days()
    // above zero.
    out.hours_per_day[calendar.id] = (std::isfinite(h) && h > 0.0) ? h : 8.0;
  }
  for (const auto& activity : schedule.activities) {
    if (activity.project_id != project_id) continue;
    out.code_of_activity[activity.id] = activity.code;
    // When two activities share a code, the later one wins.
    out.activity_of_code[activity.code] = activity.id;
  }
  return out;
}

}  // namespace norvo::bi
