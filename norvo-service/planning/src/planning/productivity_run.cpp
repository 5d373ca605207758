/*
 * Applies productivity factors to a project's remaining work and reports the effect on duration,
 * labour cost and the resulting schedule. Each active factor gets a group with before and after
 * figures and, where enough work is complete, the productivity actually observed in its scope.
 * Project totals combine the factors on each activity, and the factors then become edits that run
 * after the base edits in a scenario.
 */
#include "norvo/planning/productivity_run.hpp"
#include "norvo/model/schedule_queries.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "norvo/analytics/scope.hpp"
#include "norvo/cpm/calendar.hpp"
#include "norvo/planning/activity_costs.hpp"
#include "norvo/planning/optimise_helpers.hpp"
#include "norvo/planning/scenario_run.hpp"

namespace norvo::planning {

namespace {

// P6 holds an activity's planned duration as the working time between its planned start and finish on
// the activity's calendar. Where this calendar does not give that span the planned duration, the plan was
// measured on other working time (the activity has changed calendar since, or the calendar does not read
// as P6 had it) or the duration is a stray figure: either way it is no measure of the work against its
// actual working time here. Without planned dates there is nothing to check against.
bool planned_on_calendar(const cpm::WorkCalendar& calendar, const Activity& a) {
  if (!a.planned_start || !a.planned_finish) return true;
  const int64_t span = cpm::working_minutes_between(calendar, cpm::datetime_to_minutes(*a.planned_start),
                                                    cpm::datetime_to_minutes(*a.planned_finish));
  const double planned = a.original_duration_hrs * 60.0;
  // The span may differ by 1% of the planned minutes, but by at least one minute. An 80-hour
  // activity is 4800 minutes and may be 48 out; a one-hour activity may be 1 out, not 0.6.
  return std::abs(static_cast<double>(span) - planned) <= std::max(1.0, planned / 100.0);
}

}  // namespace

// Gives planned hours as a percentage of the working hours actually taken, so above 100 means
// faster than planned. Only completed activities with both actual dates, a positive planned
// duration and a known calendar that fits the plan are counted.
std::optional<wire::ObservedProductivity> observed_productivity(const Schedule& schedule, int64_t project_id,
                                                                const wire::ProductivityFactor& factor) {
  std::unordered_map<int64_t, cpm::WorkCalendar> calendars;
  // Converted once up front, since each activity in scope needs a lookup. If two calendars share
  // an id, the later one is kept.
  for (const Calendar& c : schedule.calendars) calendars.insert_or_assign(c.id, cpm::work_calendar_from(c, false));
  const Project* project = find_project(schedule, project_id);
  const std::optional<int64_t> default_calendar = project ? project->default_calendar_id : std::nullopt;
  uint64_t counted = 0;
  double planned = 0.0, actual = 0.0;
  for (size_t index : analytics::resolve_scope(schedule, project_id, factor.scope, false, true)) {
    const Activity& a = schedule.activities[index];
    if (!a.actual_start || !a.actual_finish || a.status != ActivityStatus::Completed) continue;
    if (!(a.original_duration_hrs > 0.0)) continue;
    const auto calendar_id = a.calendar_id ? a.calendar_id : default_calendar;
    if (!calendar_id) continue;
    auto cal = calendars.find(*calendar_id);
    if (cal == calendars.end()) continue;
    if (!planned_on_calendar(cal->second, a)) continue;
    const int64_t minutes = cpm::working_minutes_between(cal->second, cpm::datetime_to_minutes(*a.actual_start),
                                                         cpm::datetime_to_minutes(*a.actual_finish));
    // Actual dates that enclose no working time would add planned hours with nothing to set
    // against them, and so inflate the result.
    if (minutes <= 0) continue;
    ++counted;
    planned += a.original_duration_hrs;
    actual += static_cast<double>(minutes) / 60.0;
  }
  // At least three activities must qualify before a figure is given.
  if (counted <= 2 || !(actual > 0.0)) return std::nullopt;
  // This is a ratio of sums, not an average of ratios, so long activities weigh more. Planned 20,
  // 20 and 40 hours done in 20, 30 and 50 give 80/100, or 80%.
  return wire::ObservedProductivity{counted, round2(planned / actual * 100.0)};
}

// Group figures and labour totals come straight from the prepared schedule, before base_edits;
// only the scenario run takes those edits into account.
Result<wire::ProductivityResult> run_productivity(const wire::PreparedRun& prepared, int64_t project_id,
                                                  const std::vector<wire::ProductivityFactor>& factors,
                                                  const std::vector<wire::Edit>& base_edits,
                                                  const std::string& base_label) {
  const Schedule& schedule = prepared.engine_schedule;
  const HoursPerDayContext hours = hours_per_day_context(schedule, project_id);
  const auto costs = activity_cost_map(schedule, project_id);
  wire::ProductivityResult out;
  std::unordered_map<int64_t, double> multiplier;
  for (const auto& factor : factors) {
    // A factor at exactly 100 passes here and gets a group, although productivity_factor_edit
    // makes no edit for it.
    if (!factor.enabled || !(factor.factor_pct > 0.0)) continue;
    const double ratio = 100.0 / factor.factor_pct;
    wire::ProductivityGroup group;
    group.id = factor.id;
    group.label = factor.label;
    group.factor_pct = factor.factor_pct;
    const auto selected = analytics::resolve_scope(schedule, project_id, factor.scope, false, false);
    group.activities = selected.size();
    double days_before = 0.0, days_after = 0.0, cost_before = 0.0, cost_after = 0.0;
    for (size_t index : selected) {
      const Activity& a = schedule.activities[index];
      // Remaining hours become days on the activity's own calendar, or on the project default if
      // it has none.
      const double before = a.remaining_duration_hrs / hours.of(a.calendar_id);
      days_before += before;
      days_after += before * ratio;
      double labour = 0.0;
      if (auto c = costs.find(a.id); c != costs.end()) labour = c->second.labour_remaining_cost;
      cost_before += labour;
      cost_after += labour * ratio;
      // An activity in several scopes gathers the product of their ratios: factors of 80% and 50%
      // give 1.25 * 2 = 2.5. The group figures use only their own ratio, so overlapping groups
      // don't add up to the project totals.
      auto [m, fresh] = multiplier.try_emplace(a.id, 1.0);
      m->second *= ratio;
    }
    group.remaining_days_before = round2(days_before);
    group.remaining_days_after = round2(days_after);
    group.labour_cost_before = round2(cost_before);
    group.labour_cost_after = round2(cost_after);
    group.observed = observed_productivity(schedule, project_id, factor);
    out.groups.push_back(std::move(group));
  }
  // Summed in activity-id order so the totals never depend on the hash map's layout.
  const std::map<int64_t, ActivityCosts> ordered(costs.begin(), costs.end());
  double before = 0.0, after = 0.0;
  for (const auto& [id, c] : ordered) {
    before += c.labour_remaining_cost;
    auto m = multiplier.find(id);
    // Activities that no factor touches keep their cost, so both totals cover the same set of
    // activities.
    after += c.labour_remaining_cost * (m == multiplier.end() ? 1.0 : m->second);
  }
  out.labour_cost_before = round2(before);
  out.labour_cost_after = round2(after);
  // False when no remaining labour cost was found, in which case the cost figures say nothing
  // about the factors.
  out.cost_data = before > 0.0;
  out.edits = collect_factor_edits(factors);
  std::vector<wire::Edit> all = base_edits;
  // Factor edits go after the base edits, and out.edits keeps only the factor ones.
  all.insert(all.end(), out.edits.begin(), out.edits.end());
  auto scenario = run_scenario(prepared, project_id, all, base_label, "Productivity scenario");
  // A failed scenario returns its error alone; the groups and totals worked out above are dropped.
  if (!scenario) return scenario.take_error();
  out.result = std::move(*scenario);
  return out;
}

}  // namespace norvo::planning
