/*
 * Schedules a turnaround plan for one project and measures it against a time window.
 * run_turnaround grows a single list of edits: the configured ones, then shift calendars, then the
 * levelling of a critical resource, each step working on top of the one before. That list feeds
 * the scenario run and, if requested, the risk run. Finishes, overruns, costs and the shift, phase
 * and milestone tables are then derived from the scenario. Problems in scheduling or levelling are
 * reported as text in the result instead of ending the run.
 */
#include "norvo/risk/turnaround_plan.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>

#include "norvo/model/schedule_queries.hpp"
#include "norvo/planning/resources_loading.hpp"
#include "norvo/planning/scenario_run.hpp"
#include "norvo/risk/turnaround_risk.hpp"
#include "norvo/risk/turnaround_shifts.hpp"
#include "norvo/text/number.hpp"

namespace norvo::risk {

namespace {

// Each row gives id, label, start and end in minutes after midnight, whether Sunday is worked, and
// hours per day. The hours equal the span, so they must change together: 300 to 1440 is 1140
// minutes, or 19 hours.
constexpr std::array<ShiftPattern, 4> kPatterns = {{
    {"24x7", "2 × 12 h shifts, 7 days (round the clock)", 0, 1440, true, 24},
    {"20x7", "2 × 10 h shifts, 7 days (05:00–24:00 less breaks)", 300, 1440, true, 19},
    {"12x7", "1 × 12 h day shift, 7 days", 420, 1140, true, 12},
    {"10x6", "1 × 10 h shift, 6 days", 420, 1020, false, 10},
}};

// The critical resource levelled on top of the edits so far; its summary text.
std::string level_critical_resource(const wire::PreparedRun& prepared, int64_t project_id,
                                    const wire::CriticalResource& critical, const std::string& base_label,
                                    std::vector<wire::Edit>& edits) {
  wire::LevelConfig level;
  level.resources = {critical.resource_id};
  std::string id_text;
  append_int(id_text, critical.resource_id);
  // Limits are keyed by the resource id written as text, so the same id goes into both resources
  // and limits.
  level.limits.emplace(id_text, critical.limit_per_day);
  level.within_float = false;
  level.max_iterations = 400;
  // Levelling starts from the edits so far, so it already works with the new shift calendars.
  level.edits = edits;
  std::string name;
  for (const auto& r : prepared.engine_schedule.resources)
    if (r.id == critical.resource_id) {
      name = r.short_name;
      break;
    }
  std::string text = name + " limited to ";
  append_fixed_number(text, critical.limit_per_day);
  text += " per day: ";
  auto result = planning::run_levelling(prepared, project_id, level, base_label);
  // A failure leaves edits as they were, and the plan goes on without levelling.
  if (!result) return text + "levelling failed: " + result.error().text();
  append_uint(text, result->delays.size());
  text += " activities re-sequenced";
  if (result->unresolved_count > 0) {
    text += ", ";
    append_uint(text, result->unresolved_count);
    text += " conflicts could not be resolved";
  }
  // The levelling edits are added even when some conflicts stay unresolved; the text reports how
  // many.
  edits.insert(edits.end(), result->edits.begin(), result->edits.end());
  return text;
}

}  // namespace

// Matches the id exactly. An unknown or empty shift gives nullopt, which plan_shift_calendars
// takes as leaving the calendars alone.
std::optional<ShiftPattern> find_shift_pattern(const std::string& shift) {
  for (const auto& p : kPatterns)
    if (shift == p.id) return p;
  return std::nullopt;
}

// Day 0 is Sunday: 10x6 leaves week[0] empty and puts 420 to 1020 on the other six days.
std::vector<std::vector<WorkPeriod>> shift_week(const ShiftPattern& pattern) {
  std::vector<std::vector<WorkPeriod>> week(7);
  for (std::size_t day = 0; day < week.size(); ++day)
    if (day != 0 || pattern.sunday) week[day].push_back(WorkPeriod{pattern.start_min, pattern.end_min});
  return week;
}

// Adds one edit per calendar in use and returns the label to show. For an unknown shift it adds
// neither edits nor a warning.
std::string plan_shift_calendars(const Schedule& schedule, int64_t project_id, const std::string& shift,
                                 std::vector<wire::Edit>& edits, std::vector<std::string>& warnings) {
  const auto pattern = find_shift_pattern(shift);
  if (!pattern) return kKeepCalendarsLabel;
  // A set, because many activities share a calendar and each should be edited once, in id order.
  std::set<int64_t> calendars;
  for (const auto& a : schedule.activities) {
    // Calendars used only by completed activities are not touched.
    if (a.project_id != project_id || a.status == ActivityStatus::Completed) continue;
    if (a.calendar_id) {
      calendars.insert(*a.calendar_id);
    } else if (const Project* p = find_project(schedule, a.project_id); p && p->default_calendar_id) {
      calendars.insert(*p->default_calendar_id);
    }
  }
  for (int64_t id : calendars) {
    wire::Edit edit;
    // The calendar id makes the edit id unique within the plan, as in "ta-shift-12".
    edit.id = "ta-shift-";
    append_int(edit.id, id);
    edit.note = pattern->label;
    edit.enabled = true;
    edit.op = wire::CalendarWeekEdit{id, shift_week(*pattern), pattern->hours_per_day};
    edits.push_back(std::move(edit));
  }
  warnings.emplace_back(kShiftNoteWarning);
  return pattern->label;
}

// NaN and negative rates count as 0, so the costs built on the rate cannot turn negative or NaN
// through it.
double turnaround_loss_rate(const wire::TurnaroundConfig& config) {
  const double rate = config.production_loss_per_hour;
  return std::isnan(rate) || rate < 0 ? 0.0 : rate;
}

wire::TurnaroundResult run_turnaround(const wire::PreparedRun& prepared, int64_t project_id,
                                      const wire::TurnaroundConfig& config, const std::string& base_label,
                                      const std::atomic<bool>* cancel) {
  const auto clock_start = std::chrono::steady_clock::now();
  const Schedule& schedule = prepared.engine_schedule;
  wire::TurnaroundResult out;
  const Project* project = find_project(schedule, project_id);
  // The window starts at the configured time, else at the project's data date, else at the data
  // date of the base result.
  if (config.window_start)
    out.window_start = *config.window_start;
  else if (project && project->data_date)
    out.window_start = *project->data_date;
  else
    out.window_start = prepared.base_result.data_date;
  out.window_end = config.window_end;
  const double loss_rate = turnaround_loss_rate(config);

  std::vector<wire::Edit> edits = config.edits;
  // Marks where the configured edits end. The slice returned at the end relies on later steps only
  // appending.
  const std::size_t own_edits = edits.size();
  // Must come before levelling, which depends on the calendars in these edits.
  out.shift_label = plan_shift_calendars(schedule, project_id, config.shift, edits, out.warnings);
  if (config.critical_resource)
    out.levelling = level_critical_resource(prepared, project_id, *config.critical_resource, base_label, edits);

  // On failure out.result keeps its initial state and the steps below still run on it, with the
  // reason in the warnings.
  auto scenario = planning::run_scenario(prepared, project_id, edits, base_label, "Turnaround plan");
  if (scenario)
    out.result = std::move(*scenario);
  else
    out.warnings.push_back("The plan could not be scheduled: " + scenario.error().text());

  out.plan_finish = out.result.scenario_finish;
  if (out.plan_finish) out.plan_hours = hours_between(out.window_start, *out.plan_finish);
  out.current_finish = prepared.base_result.project_finish;
  if (out.current_finish) out.current_hours = hours_between(out.window_start, *out.current_finish);
  if (out.window_end && out.plan_finish) out.overrun_hours = hours_between(*out.window_end, *out.plan_finish);

  if (config.iterations != 0 && (config.uncertainty || config.emergent)) {
    // Stands in for a missing cancel flag, so the risk run has a valid reference to read.
    const std::atomic<bool> never{false};
    out.risked = run_turnaround_risk(prepared, project_id, config, out.window_start, out.window_end, loss_rate, edits,
                                     out.warnings, cancel ? *cancel : never);
  }

  out.shifts = build_shift_table(out.result.comparison.activities, out.window_start, out.plan_finish, out.warnings);
  out.phases = build_phases(out.result.comparison.activities, out.window_start);
  out.milestones = build_turnaround_milestones(out.result.milestones, out.window_start);
  // Returns only what the plan added, without repeating the caller's own edits.
  out.edits.assign(edits.begin() + static_cast<std::ptrdiff_t>(own_edits), edits.end());
  if (out.window_end) out.window_hours = hours_between(out.window_start, *out.window_end);
  // Negative hours cost nothing: at a rate of 5000, 120 plan hours give 600000, while an overrun
  // of -6 hours gives 0.
  out.downtime_cost = std::max(out.plan_hours, 0.0) * loss_rate;
  out.overrun_cost = out.overrun_hours ? std::max(*out.overrun_hours, 0.0) * loss_rate : 0.0;
  out.elapsed_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - clock_start).count();
  return out;
}

}  // namespace norvo::risk
