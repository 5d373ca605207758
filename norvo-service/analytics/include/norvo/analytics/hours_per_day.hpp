#pragma once
// The one rule that turns hours, the unit of the schedule model, into working days.
#include <cstdint>
#include <unordered_map>

#include "norvo/model/schedule.hpp"

namespace norvo::analytics {

// Hours per working day by calendar id.
using HoursPerDayTable = std::unordered_map<int64_t, double>;

// Hours per day of one calendar: its `hours_per_day` when present and above 0 (a value that is not a
// number is not), else 8.0.
double calendar_day_hours(const Calendar& calendar);

// One entry per calendar id of the schedule, over all its projects; a later calendar with the same id
// replaces an earlier one. Reads `calendars` only.
HoursPerDayTable calendar_hours_per_day(const Schedule& schedule);

}  // namespace norvo::analytics
