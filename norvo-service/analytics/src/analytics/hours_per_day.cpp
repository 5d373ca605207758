#include "norvo/analytics/hours_per_day.hpp"

namespace norvo::analytics {

double calendar_day_hours(const Calendar& calendar) {
  // A NaN fails the comparison and falls back like an absent value.
  return calendar.hours_per_day && *calendar.hours_per_day > 0.0 ? *calendar.hours_per_day : 8.0;
}

HoursPerDayTable calendar_hours_per_day(const Schedule& schedule) {
  HoursPerDayTable table;
  table.reserve(schedule.calendars.size());
  for (const Calendar& calendar : schedule.calendars) table[calendar.id] = calendar_day_hours(calendar);
  return table;
}

}  // namespace norvo::analytics
