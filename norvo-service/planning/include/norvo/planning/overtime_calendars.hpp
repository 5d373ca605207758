#pragma once
// Overtime as calendars: critical work moved onto copies of its calendars with extra working time, and
// the premium on its labour cost for the extra hours.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "norvo/model/schedule.hpp"
#include "norvo/wire/edit.hpp"

namespace norvo::planning {

using Week = std::array<std::vector<WorkPeriod>, 7>;
// The calendar's week with the extra time, or none when it already has it.
using WeekTransform = std::function<std::optional<Week>(const Calendar&)>;

struct OvertimePlan {
  std::vector<wire::Edit> edits;  // per calendar copy: cal-N, wk-N, mv-N
  double cost = 0.0;
  bool cost_known = false;
  std::vector<std::string> notes;
};

// Saturday working with the periods of the last working weekday (Friday back to Monday).
std::optional<Week> add_saturday_week(const Calendar& calendar);
// Each working day's latest-ending period two hours longer, up to 24:00.
std::optional<Week> extend_days_week(const Calendar& calendar);

// The id of the first calendar copy: below -2000 and below every calendar id the schedule holds or the
// edits create, so that a copy never names a calendar already in use.
int64_t first_overtime_calendar_id(const Schedule& schedule, std::span<const wire::Edit> edits);

// Never fails. Critical work: not completed, a task, resource-dependent or unknown kind, total float
// present and not above the project's critical float (0 without one).
OvertimePlan overtime_calendar_edits(const Schedule& schedule, int64_t project_id, double premium_pct,
                                     const WeekTransform& transform, const std::string& label,
                                     int64_t first_calendar_id = -2001);

}  // namespace norvo::planning
