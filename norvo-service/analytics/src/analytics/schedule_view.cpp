/*
 * Turns one project of a schedule into flat rows for display: activities, relationships, WBS
 * nodes, calendars and activity codes, with durations and floats converted from hours to days.
 * Baseline dates first come from the baseline project named in the same schedule, or else from the
 * planned dates. An overlay can afterwards replace them with dates from a separate schedule, so it
 * has to run on a view that is already built. The schedules are only read, and the finished view
 * holds the results.
 */
#include "norvo/analytics/schedule_view.hpp"

#include <algorithm>
#include <array>

#include "norvo/analytics/hours_per_day.hpp"
#include "norvo/analytics/p6_dates.hpp"
#include "norvo/model/schedule_queries.hpp"

namespace norvo::analytics {

namespace {

// Indexed by the numeric value of ConstraintKind, so the order here must follow the enumerators;
// inserting a kind means inserting its label at the same place.
constexpr std::array<std::string_view, 10> kConstraintLabels = {
    "Start On",        "Start On or After",  "Start On or Before",
    "Finish On",       "Finish On or After", "Finish On or Before",
    "Mandatory Start", "Mandatory Finish",   "As Late As Possible",
    "Unknown"};

// Status decides first: not started is 0 and completed is 100, whatever else is stored. In
// between, an activity of type CP_Phys reports its physical percentage as stored, and the rest use
// duration: 40 original hours with 10 remaining give 75.
double percent_complete(const Activity& a) {
  switch (a.status) {
    case ActivityStatus::NotStarted:
      return 0.0;
    case ActivityStatus::Completed:
      return 100.0;
    case ActivityStatus::InProgress:
      break;
  }
  if (a.percent_complete_type && *a.percent_complete_type == "CP_Phys")
    return a.physical_percent_complete.value_or(0.0);
  // Written as a negation so that a NaN duration also ends here and not in the division.
  if (!(a.original_duration_hrs > 0.0)) return 0.0;
  const double pct = (a.original_duration_hrs - a.remaining_duration_hrs) / a.original_duration_hrs * 100.0;
  return std::clamp(pct, 0.0, 100.0);
}

}  // namespace

// There is no range check, so the kind must be one of the values covered by the table.
std::string_view constraint_label(ConstraintKind kind) { return kConstraintLabels[static_cast<std::size_t>(kind)]; }

// Pairs activities with the baseline project by code, as their ids differ between projects. The
// label says which source was used.
BaselineDates planned_dates_baseline(const Schedule& schedule, int64_t project_id) {
  BaselineDates out;
  const Project* project = find_project(schedule, project_id);
  const Project* baseline =
      project && project->baseline_project_id ? find_project(schedule, *project->baseline_project_id) : nullptr;
  if (baseline) {
    // The keys are views into the activity codes held by the schedule, which must outlive the map.
    // If a code occurs twice in the baseline, the later activity wins.
    std::unordered_map<std::string_view, const Activity*> by_code;
    for (const Activity& a : schedule.activities)
      if (a.project_id == baseline->id) by_code[a.code] = &a;
    for (const Activity& a : schedule.activities) {
      if (a.project_id != project_id) continue;
      const auto it = by_code.find(a.code);
      if (it == by_code.end()) {
        // Without a match the entry stays empty and does not borrow the planned dates, so dates
        // from two sources are never mixed under one label.
        out.dates[a.id] = {};
      } else {
        out.dates[a.id] = {p6_start(*it->second), p6_finish(*it->second)};
      }
    }
    out.label = "Baseline project " + baseline->short_name;
    return out;
  }
  for (const Activity& a : schedule.activities)
    if (a.project_id == project_id) out.dates[a.id] = {a.planned_start, a.planned_finish};
  out.label = "P6 planned dates";
  return out;
}

// Returns nothing for an unknown project. Day lengths, baseline dates and link counts are gathered
// first, because the activity rows are then filled from them in a single pass.
std::optional<ScheduleView> build_schedule_view(const Schedule& schedule, int64_t project_id) {
  const Project* project = find_project(schedule, project_id);
  if (!project) return std::nullopt;
  ScheduleView view;
  view.project = *project;

  const HoursPerDayTable hours = calendar_hours_per_day(schedule);
  double project_hours = 8.0;
  if (project->default_calendar_id) {
    if (auto it = hours.find(*project->default_calendar_id); it != hours.end()) project_hours = it->second;
  }
  const double critical_float = project->critical_float_hrs.value_or(0.0);
  BaselineDates baseline = planned_dates_baseline(schedule, project_id);

  std::unordered_map<int64_t, uint64_t> predecessor_counts, successor_counts;
  for (const Relationship& r : schedule.relationships) {
    // A link is kept if either of its two project ids is this project, so links that cross into
    // another project are shown and counted too.
    if (r.project_id != project_id && r.predecessor_project_id != project_id) continue;
    // Lag is converted with the project's day length and not that of either activity: 16 hours at
    // 8 hours per day become 2 days.
    view.relationships.push_back(
        ViewRelationshipRow{r.predecessor_id, r.successor_id, r.kind, r.lag_hrs / project_hours});
    predecessor_counts[r.successor_id] += 1;
    successor_counts[r.predecessor_id] += 1;
  }

  for (const Activity& a : schedule.activities) {
    if (a.project_id != project_id) continue;
    // The activity's own calendar sets its day length, so 40 hours are 4 days on a 10-hour
    // calendar and 5 days on an 8-hour one.
    double h = project_hours;
    if (a.calendar_id) {
      if (auto it = hours.find(*a.calendar_id); it != hours.end()) h = it->second;
    }
    ViewActivityRow row;
    row.id = a.id;
    row.code = a.code;
    row.name = a.name;
    row.wbs_id = a.wbs_id;
    row.kind = a.kind;
    row.status = a.status;
    row.start = p6_start(a);
    row.finish = p6_finish(a);
    row.early_start = a.early_start;
    row.early_finish = a.early_finish;
    row.late_start = a.late_start;
    row.late_finish = a.late_finish;
    if (auto it = baseline.dates.find(a.id); it != baseline.dates.end()) {
      row.baseline_start = it->second.first;
      row.baseline_finish = it->second.second;
    }
    row.actual_start = a.actual_start;
    row.actual_finish = a.actual_finish;
    row.original_duration_days = a.original_duration_hrs / h;
    row.remaining_duration_days = a.remaining_duration_hrs / h;
    if (a.total_float_hrs) row.total_float_days = *a.total_float_hrs / h;
    if (a.free_float_hrs) row.free_float_days = *a.free_float_hrs / h;
    row.percent_complete = percent_complete(a);
    // The test is in hours; completed activities and those without total float are not critical.
    row.critical = a.status != ActivityStatus::Completed && a.total_float_hrs && *a.total_float_hrs <= critical_float;
    row.calendar_id = a.calendar_id;
    if (a.primary_constraint) {
      row.constraint = constraint_label(a.primary_constraint->kind);
      row.constraint_date = a.primary_constraint->date;
    }
    if (auto it = predecessor_counts.find(a.id); it != predecessor_counts.end()) row.predecessor_count = it->second;
    if (auto it = successor_counts.find(a.id); it != successor_counts.end()) row.successor_count = it->second;
    view.activities.push_back(std::move(row));
  }

  view.wbs = view_wbs_rows(schedule, project_id);

  // Calendars are listed for the whole schedule, not just those the project uses. A weekday counts
  // as a work day when its entry is not empty, and it is stored as its index in the week.
  for (const Calendar& c : schedule.calendars) {
    ViewCalendarRow row{c.id, c.name, c.kind, c.hours_per_day.value_or(8.0), {}, c.exceptions.size()};
    for (std::size_t d = 0; d < c.week.size(); ++d)
      if (!c.week[d].empty()) row.work_days.push_back(static_cast<uint8_t>(d));
    view.calendars.push_back(std::move(row));
  }

  // Codes without a project apply to the whole schedule and are kept beside the project's own.
  for (const ActivityCodeType& t : schedule.code_types)
    if (!t.project_id || *t.project_id == project_id) view.code_types.push_back(t);

  view.data_date = project->data_date;
  view.baseline_source = std::move(baseline.label);
  return view;
}

// Replaces the baseline dates and label of a built view with those of another schedule. Activities
// are matched by guid first, which still works after a code was renamed, and then by code.
void overlay_baseline(ScheduleView& view, const Schedule& current, int64_t current_project_id, const Schedule& baseline,
                      int64_t baseline_project_id, std::string label) {
  std::unordered_map<std::string_view, const Activity*> by_guid, by_code;
  for (const Activity& a : baseline.activities) {
    if (a.project_id != baseline_project_id) continue;
    if (a.guid) by_guid[*a.guid] = &a;
    by_code[a.code] = &a;
  }
  std::unordered_map<int64_t, const Activity*> current_by_id;
  for (const Activity& a : current.activities)
    if (a.project_id == current_project_id) current_by_id[a.id] = &a;

  for (ViewActivityRow& row : view.activities) {
    // Cleared before the search, so a row without a match shows no baseline and not the dates of
    // the previous source.
    row.baseline_start.reset();
    row.baseline_finish.reset();
    const auto cur = current_by_id.find(row.id);
    if (cur == current_by_id.end()) continue;
    const Activity& act = *cur->second;
    const Activity* match = nullptr;
    // An activity with a guid the baseline does not know still gets its chance by code below.
    if (act.guid && !by_guid.empty()) {
      if (auto it = by_guid.find(*act.guid); it != by_guid.end()) match = it->second;
    }
    if (!match) {
      if (auto it = by_code.find(act.code); it != by_code.end()) match = it->second;
    }
    if (!match) continue;
    row.baseline_start = p6_start(*match);
    row.baseline_finish = p6_finish(*match);
  }
  view.baseline_source = std::move(label);
}

std::vector<ViewWbsRow> view_wbs_rows(const Schedule& schedule, int64_t project_id) {
  std::vector<ViewWbsRow> rows;
  for (const WbsNode& w : schedule.wbs)
    if (w.project_id == project_id)
      rows.push_back(ViewWbsRow{w.id, w.parent_id, w.code, w.name, w.seq, w.is_project_node});
  return rows;
}

}  // namespace norvo::analytics
