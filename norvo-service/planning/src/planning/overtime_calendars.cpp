/*
 * Builds the edits that move critical, unfinished activities onto calendars with longer weeks, and
 * prices the overtime premium on their remaining labour. A week transform such as the Saturday or
 * longer-day one proposes the new week for each calendar in use. Each accepted week yields three
 * linked edits that create a calendar, set its week and move the activities, so the original
 * calendar isn't edited. New calendars count down from the caller's first id, which must be clear
 * of ids already taken.
 */
#include "norvo/planning/overtime_calendars.hpp"
#include "norvo/model/schedule_queries.hpp"

#include <algorithm>
#include <map>

#include "norvo/planning/activity_costs.hpp"
#include "norvo/planning/scenario_run.hpp"
#include "norvo/text/number.hpp"

namespace norvo::planning {

namespace {

double week_hours(const Week& week) {
  double minutes = 0.0;
  // A period that ends at or before its start adds nothing, so it can't subtract from the total.
  for (const auto& day : week)
    for (const WorkPeriod& p : day)
      if (p.end_min > p.start_min) minutes += p.end_min - p.start_min;
  return minutes / 60.0;
}

Week week_of(const Calendar& calendar) {
  Week week;
  for (size_t d = 0; d < 7; ++d) week[d] = calendar.week[d];
  return week;
}

bool moved_kind(ActivityKind kind) {
  return kind == ActivityKind::Task || kind == ActivityKind::ResourceDependent || kind == ActivityKind::Unknown;
}

}  // namespace

// Fills day 6 with a copy of the latest working day found from day 5 back to day 1; day 0 is never
// the source. There is no result when day 6 already has periods or when days 1 to 5 are all empty.
std::optional<Week> add_saturday_week(const Calendar& calendar) {
  Week week = week_of(calendar);
  if (!week[6].empty()) return std::nullopt;
  for (int d = 5; d >= 1; --d)
    if (!week[static_cast<size_t>(d)].empty()) {
      week[6] = week[static_cast<size_t>(d)];
      return week;
    }
  return std::nullopt;
}

std::optional<Week> extend_days_week(const Calendar& calendar) {
  Week week = week_of(calendar);
  bool changed = false;
  for (auto& day : week) {
    if (day.empty()) continue;
    // The period that ends the day, whatever order the list is in.
    auto last = std::max_element(day.begin(), day.end(),
                                 [](const WorkPeriod& a, const WorkPeriod& b) { return a.end_min < b.end_min; });
    // Times are minutes from midnight, so 1440 is the cap. A day ending at 1020 moves to 1140,
    // while one ending at 1380 gains only 60 minutes.
    const int end = std::min<int>(last->end_min + 120, 1440);
    if (end > last->end_min) {
      last->end_min = static_cast<uint16_t>(end);
      changed = true;
    }
  }
  // Reached with no change when each working day already runs to midnight, or when no day has
  // periods.
  if (!changed) return std::nullopt;
  return week;
}

// Returns an id below each calendar id in the schedule and each id that the given edits create,
// and never above -2001. With a lowest id of -2005 it gives -2006; with only positive ids it gives
// -2001.
int64_t first_overtime_calendar_id(const Schedule& schedule, std::span<const wire::Edit> edits) {
  int64_t lowest = 0;
  for (const Calendar& c : schedule.calendars) lowest = std::min(lowest, c.id);
  for (const wire::Edit& e : edits)
    if (const auto* create = std::get_if<wire::CreateCalendarEdit>(&e.op))
      lowest = std::min(lowest, create->new_calendar_id);
  return std::min<int64_t>(-2001, lowest - 1);
}

OvertimePlan overtime_calendar_edits(const Schedule& schedule, int64_t project_id, double premium_pct,
                                     const WeekTransform& transform, const std::string& label,
                                     int64_t first_calendar_id) {
  OvertimePlan plan;
  const auto costs = activity_cost_map(schedule, project_id);
  const Project* project = find_project(schedule, project_id);
  // Without a project threshold, only activities with zero or negative float count as critical.
  const double critical_float = project && project->critical_float_hrs ? *project->critical_float_hrs : 0.0;
  // The ordered map hands out new ids in ascending order of the old calendar id, so the same input
  // gives the same edits.
  std::map<int64_t, std::vector<const Activity*>> groups;
  for (const Activity& a : schedule.activities) {
    if (a.project_id != project_id || a.status == ActivityStatus::Completed || !moved_kind(a.kind)) continue;
    // An activity with no float value can't be judged critical and is left out.
    if (!a.total_float_hrs || !(*a.total_float_hrs <= critical_float)) continue;
    // The activity's own calendar wins over the project default; with neither there is no week to
    // extend.
    const auto calendar_id = a.calendar_id ? a.calendar_id : (project ? project->default_calendar_id : std::nullopt);
    if (!calendar_id) continue;
    groups[*calendar_id].push_back(&a);
  }
  int64_t next_id = first_calendar_id;
  double premium = 0.0;
  for (const auto& [calendar_id, activities] : groups) {
    const Calendar* calendar = nullptr;
    for (const Calendar& c : schedule.calendars)
      if (c.id == calendar_id) {
        calendar = &c;
        break;
      }
    if (!calendar) continue;
    const auto week = transform(*calendar);
    if (!week) {
      plan.notes.push_back(calendar->name + " already works " +
                           (label.find("Saturday") != std::string::npos ? "Saturdays" : "the extended hours"));
      continue;
    }
    // The id is taken only once a new week exists, so skipped calendars use none up. It also ties
    // the three edit ids together.
    const int64_t n = next_id--;
    const std::string suffix = int_text(n);
    wire::Edit create{"cal-" + suffix, true, std::nullopt, std::nullopt,
                      wire::CreateCalendarEdit{n, calendar->name + " " + label, calendar->id}};
    wire::Edit set_week{"wk-" + suffix, true, std::nullopt, std::nullopt,
                        wire::CalendarWeekEdit{n, std::vector<std::vector<WorkPeriod>>(week->begin(), week->end()),
                                               calendar->hours_per_day}};
    wire::Scope scope;
    scope.kind = "activities";
    for (const Activity* a : activities) scope.activities.push_back(a->code);
    wire::Edit move{"mv-" + suffix, true, std::nullopt, std::nullopt, wire::BulkCalendarEdit{scope, n}};
    // The calendar has to exist before its week is set, and before activities move to it, so this
    // order matters.
    plan.edits.push_back(std::move(create));
    plan.edits.push_back(std::move(set_week));
    plan.edits.push_back(std::move(move));
    const double old_hours = week_hours(week_of(*calendar));
    const double new_hours = week_hours(*week);
    // The share is the part of the new week that is overtime. Going from 40 to 48 hours gives
    // 8/48, so 6000 of remaining labour at a 50% premium adds 6000 / 6 * 0.5 = 500.
    const double share = new_hours > 0.0 ? std::max(new_hours - old_hours, 0.0) / new_hours : 0.0;
    for (const Activity* a : activities) {
      auto c = costs.find(a->id);
      const double labour = c == costs.end() ? 0.0 : c->second.labour_remaining_cost;
      // One moved activity with labour cost is enough to set this, which lets a reader tell a zero
      // premium from missing cost data.
      if (labour > 0.0) plan.cost_known = true;
      premium += labour * share * premium_pct / 100.0;
    }
  }
  plan.cost = round2(premium);
  return plan;
}

}  // namespace norvo::planning
