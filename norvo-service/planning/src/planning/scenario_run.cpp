/*
 * Measures what a list of edits does to a project by comparing an edited run with the prepared
 * base run. The edits go onto a copy of the engine schedule, which is rescheduled; the two
 * schedules and CPM results are then set against each other for finish dates, critical counts and
 * unfinished milestones. EditedRun carries the schedule, result and outcomes from the first step
 * to the second, and run_scenario chains both and times them. The prepared run is only read, so it
 * can serve as the base again.
 */
#include "norvo/planning/scenario_run.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_map>

#include "norvo/analytics/compare.hpp"
#include "norvo/analytics/hours_per_day.hpp"
#include "norvo/model/schedule_queries.hpp"
#include "norvo/planning/apply_edits.hpp"
#include "norvo/text/datetime_span.hpp"

namespace norvo::planning {

double round2(double x) {
  const double r = std::round(x * 100.0) / 100.0;
  // Minus zero equals zero, so -0.004, which rounds to -0.0, comes back as plain 0 and shows no
  // stray sign.
  return r == 0.0 ? 0.0 : r;
}

// Counts days of 1440 minutes, whatever hours the calendars work: 2160 minutes gives 1.5. A
// missing date gives no value rather than zero.
std::optional<double> days_between(const std::optional<LocalDateTime>& from, const std::optional<LocalDateTime>& to) {
  if (!from || !to) return std::nullopt;
  const auto minutes = minutes_between(*from, *to);
  if (!minutes) return std::nullopt;
  return round2(static_cast<double>(*minutes) / 1440.0);
}

// A recorded finish wins over a computed one, and the planned date is the last resort, so the
// result can still be empty.
std::optional<LocalDateTime> milestone_date(const Activity& a) {
  if (a.actual_finish) return a.actual_finish;
  if (a.early_finish) return a.early_finish;
  return a.planned_finish;
}

namespace {

uint64_t critical_count(const cpm::CpmResult& r) {
  return static_cast<uint64_t>(std::count_if(r.activities.begin(), r.activities.end(),
                                             [](const cpm::CpmActivityResult& a) { return a.critical; }));
}

std::vector<wire::ScenarioMilestone> milestone_rows(const Schedule& base, const Schedule& scenario,
                                                    int64_t project_id) {
  // The map points into the scenario's activities, so that vector must not change while rows are
  // built. If a code repeats, the last activity wins.
  std::unordered_map<std::string, const Activity*> by_code;
  for (const Activity& a : scenario.activities)
    if (a.project_id == project_id) by_code.insert_or_assign(a.code, &a);
  // Both floats are divided by the base calendar's hours, so an edit to calendar hours does not
  // change the unit they are compared in. With 8 hours a day, 20 hours of float reads as 2.5 days.
  const auto hours = analytics::calendar_hours_per_day(base);
  double default_h = 8.0;
  if (const Project* p = find_project(base, project_id); p && p->default_calendar_id)
    if (auto it = hours.find(*p->default_calendar_id); it != hours.end()) default_h = it->second;
  std::vector<wire::ScenarioMilestone> rows;
  for (const Activity& a : base.activities) {
    // Completion is judged in the base, so a milestone finished there gets no row whatever the
    // scenario says.
    if (a.project_id != project_id || a.status == ActivityStatus::Completed) continue;
    if (a.kind != ActivityKind::StartMilestone && a.kind != ActivityKind::FinishMilestone) continue;
    double h = default_h;
    if (a.calendar_id)
      if (auto it = hours.find(*a.calendar_id); it != hours.end()) h = it->second;
    wire::ScenarioMilestone m;
    m.code = a.code;
    m.name = a.name;
    m.base = milestone_date(a);
    if (a.total_float_hrs) m.base_float_days = *a.total_float_hrs / h;
    // A milestone with no match in the scenario keeps its row; its scenario date, float and delta
    // stay empty.
    if (auto it = by_code.find(a.code); it != by_code.end()) {
      m.scenario = milestone_date(*it->second);
      if (it->second->total_float_hrs) m.scenario_float_days = *it->second->total_float_hrs / h;
    }
    m.delta_days = days_between(m.base, m.scenario);
    rows.push_back(std::move(m));
  }
  // Undated rows come first, then rows by base date. Two undated rows compare as equal, which
  // keeps the ordering valid, and ties stay in schedule order.
  std::stable_sort(rows.begin(), rows.end(), [](const wire::ScenarioMilestone& x, const wire::ScenarioMilestone& y) {
    if (!x.base || !y.base) return !x.base && y.base;
    return *x.base < *y.base;
  });
  return rows;
}

}  // namespace

Result<EditedRun> reschedule_with_edits(const wire::PreparedRun& prepared, int64_t project_id,
                                        std::span<const wire::Edit> edits) {
  EditedRun out;
  out.schedule = prepared.engine_schedule;
  out.outcomes = apply_edits(out.schedule, project_id, edits);
  auto scheduled = wire::schedule_dataset_project(out.schedule, project_id);
  if (!scheduled) return scheduled.take_error();
  // Success can still carry no schedule. The edited copy is then returned as it is, without the
  // scheduled flag, and compare_edited_run falls back on the base result.
  if (*scheduled) {
    out.schedule = std::move((*scheduled)->first);
    out.result = std::move((*scheduled)->second);
    out.scheduled = true;
  }
  return out;
}

wire::ScenarioResult compare_edited_run(const wire::PreparedRun& prepared, int64_t project_id, EditedRun edited,
                                        const std::string& base_label, const std::string& scenario_label) {
  wire::ScenarioResult out;
  out.outcomes = std::move(edited.outcomes);
  const Schedule kept = std::move(edited.schedule);
  // Both choices are const lvalues, so the reference binds without copying a schedule. The local
  // kept must outlive every use of scenario.
  const Schedule& scenario = edited.same_as_base ? prepared.engine_schedule : kept;
  cpm::CpmResult scenario_cpm = edited.scheduled ? std::move(edited.result) : prepared.base_result;
  if (const Project* p = find_project(prepared.stored_schedule, project_id)) out.p6_finish = p->scheduled_end;
  out.comparison = analytics::compare_schedules(base_label, prepared.engine_schedule, project_id, scenario_label,
                                                scenario, project_id);
  if (const Project* p = find_project(scenario, project_id)) out.data_date = p->data_date;
  out.base_finish = prepared.base_result.project_finish;
  out.scenario_finish = scenario_cpm.project_finish;
  out.finish_delta_days = days_between(out.base_finish, out.scenario_finish);
  // A gap of one minute either way still counts as a match, two minutes does not. Without both
  // dates the field is left untouched.
  if (out.p6_finish && out.base_finish)
    if (auto m = minutes_between(*out.base_finish, *out.p6_finish)) out.engine_matches_p6 = *m > -2 && *m < 2;
  out.base_critical = critical_count(prepared.base_result);
  out.scenario_critical = critical_count(scenario_cpm);
  for (const wire::EditOutcome& o : out.outcomes) ++(o.ok ? out.edits_applied : out.edits_failed);
  out.milestones = milestone_rows(prepared.engine_schedule, scenario, project_id);
  // Moving the warnings out comes last, after the finish and critical count have been read.
  out.diagnostics = std::move(scenario_cpm.warnings);
  return out;
}

Result<wire::ScenarioResult> run_scenario(const wire::PreparedRun& prepared, int64_t project_id,
                                          std::span<const wire::Edit> edits, const std::string& base_label,
                                          const std::string& scenario_label) {
  const auto start = std::chrono::steady_clock::now();
  auto edited = reschedule_with_edits(prepared, project_id, edits);
  if (!edited) return edited.take_error();
  wire::ScenarioResult out = compare_edited_run(prepared, project_id, std::move(*edited), base_label, scenario_label);
  out.elapsed_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return out;
}

}  // namespace norvo::planning
