// The project overview on the dates, durations and floats that P6 stored.
#include "norvo/analytics/overview.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>

#include "norvo/analytics/health_checks.hpp"
#include "norvo/analytics/p6_dates.hpp"
#include "norvo/analytics/scope.hpp"
#include "norvo/model/schedule_queries.hpp"
#include "norvo/text/datetime_span.hpp"

namespace norvo::analytics {

namespace {

constexpr double kMax = std::numeric_limits<double>::max();

// One range of the float histogram, in days. Leaving out the low edge and taking in the high one
// lets neighbouring ranges share an edge without counting a value twice.
struct BucketEdge {
  std::string_view label;
  double low;   // excluded
  double high;  // included
};
// The high edge of one range is the low edge of the next, so there are no gaps. The 0.0001 margin
// absorbs rounding from the division of hours by hours per day: 5.00003 days still falls in "1–5".
// Fractions go to the range above, so 0.5 days lands in "1–5" and 5.3 days in "6–10". A NaN
// matches no range.
constexpr std::array<BucketEdge, 7> kFloatBuckets = {{
    {"< 0", -kMax, -0.0001},
    {"0", -0.0001, 0.0001},
    {"1\u20135", 0.0001, 5.0001},
    {"6\u201310", 5.0001, 10.0001},
    {"11\u201320", 10.0001, 20.0001},
    {"21\u201344", 20.0001, 44.0001},
    {"> 44", 44.0001, kMax},
}};

struct RiskRow {
  std::string_view label;
  std::string_view check_id;
  std::string_view text;
};
// The second column must equal the id of a health check, because flagged_of looks the number up by
// it. The rows are sent in this order.
constexpr std::array<RiskRow, 5> kRiskRows = {{
    {"Negative float", "negative-float", "activities behind the critical target"},
    {"Missing logic", "logic", "incomplete activities without predecessor or successor"},
    {"Hard constraints", "hard-constraints", "constraints that can override logic"},
    {"Invalid dates", "invalid-dates", "actuals after / forecasts before the data date"},
    {"Missed activities", "missed-tasks", "planned to finish by the data date but not finished"},
}};

// Level-of-effort and WBS summary activities stay out of the weights, status counts, floats and
// curves; they show up only in the totals taken over the whole list.
bool is_counted(const Activity& a) {
  return a.kind != ActivityKind::LevelOfEffort && a.kind != ActivityKind::WbsSummary;
}

double weight_of(const Activity& a) {
  const double w = a.original_duration_hrs;
  return w >= 0.0 ? w : 0.0;  // NaN and negatives weigh nothing
}

// An empty value leaves the slot as it is, so undated activities never erase a date already found.
// The slot stays empty only when no value had a date.
template <class T>
void keep_later(std::optional<T>& slot, const std::optional<T>& value) {
  if (value && (!slot || *value > *slot)) slot = value;
}

// Picks the note by whether there is a date. A null note leaves the note field at its default,
// which callers use when a present date needs no explanation.
wire::NotedDate noted(std::optional<LocalDateTime> value, const char* note_with, const char* note_without) {
  wire::NotedDate d;
  d.value = value;
  const char* note = value ? note_with : note_without;
  if (note) d.note = note;
  return d;
}

// An id that is not in the report gives 0, the same number as a check that flagged nothing, so a
// mistyped id in kRiskRows would go unnoticed.
uint64_t flagged_of(const HealthReport& report, std::string_view id) {
  for (const HealthCheck& c : report.checks)
    if (c.id == id) return c.flagged;
  return 0;
}

}  // namespace

// Measures progress by duration, whatever percent complete type the activity has. With 80 original
// hours and 20 remaining the result is (80 - 20) / 80 = 0.75. Remaining hours above the original
// give 0 through the clamp, and an activity in progress without original duration counts as 0
// until it is completed.
double progress_fraction(const Activity& a) {
  switch (a.status) {
    case ActivityStatus::Completed:
      return 1.0;
    case ActivityStatus::InProgress:
      if (a.original_duration_hrs > 0.0)
        return std::clamp((a.original_duration_hrs - a.remaining_duration_hrs) / a.original_duration_hrs, 0.0, 1.0);
      return 0.0;
    case ActivityStatus::NotStarted:
      break;
  }
  return 0.0;
}

// Share of the time between start and finish that has passed at the moment, in elapsed clock
// minutes and not working time. From 08:00 to 16:00, 10:00 gives 120 / 480 = 0.25. The start is
// tested first, so a span of zero length gives 0 at its own instant and 1 afterwards.
double linear_fraction(const LocalDateTime& start, const LocalDateTime& finish, const LocalDateTime& moment) {
  if (moment <= start) return 0.0;
  if (moment >= finish) return 1.0;
  // Here start < moment < finish, so the span is positive; under a whole minute it counts as done.
  const auto span = minutes_between(start, finish);
  const auto elapsed = minutes_between(start, moment);
  if (!span || !elapsed) return 0.0;
  if (*span <= 0) return 1.0;
  return static_cast<double>(*elapsed) / static_cast<double>(*span);
}

// Returns nothing when the project id is unknown. One pass over the activities collects the
// counted ones with their weights and day lengths, and the later steps (floats, percentages,
// curve, WBS rows) read that collection, so it has to be complete before them.
std::optional<wire::ProjectOverview> build_project_overview(const Schedule& schedule, int64_t project_id,
                                                            double near_critical_days,
                                                            const wire::Thresholds& thresholds) {
  const Project* project = find_project(schedule, project_id);
  if (!project) return std::nullopt;

  wire::ProjectOverview out;
  out.project = *project;
  const HoursPerDayTable hours = calendar_hours_per_day(schedule);
  // Eight hours stand in when the project names no default calendar or names one that is not in
  // the table.
  double project_hours = 8.0;
  if (project->default_calendar_id)
    if (auto it = hours.find(*project->default_calendar_id); it != hours.end()) project_hours = it->second;
  out.hours_per_day = project_hours;
  out.near_critical_threshold_days = near_critical_days;
  const double critical_float = project->critical_float_hrs.value_or(0.0);

  const std::vector<const Activity*> all = analytics::project_activities(schedule, project_id);
  OverviewActivities counted;
  for (const Activity* a : all) {
    ++out.total_activities;
    if (is_milestone(a->kind)) ++out.milestones;
    if (a->early_start || a->early_finish || a->actual_start) ++out.scheduled_activities;
    if (!is_counted(*a)) continue;
    // The activity, its weight and its hours per day are pushed together, once per counted
    // activity, so index i means the same activity in all three vectors. A skip between the pushes
    // would shift the later entries.
    counted.counted.push_back(a);
    const double w = weight_of(*a);
    counted.weights.push_back(w);
    counted.total_weight += w;
    double h = project_hours;
    if (a->calendar_id)
      if (auto it = hours.find(*a->calendar_id); it != hours.end()) h = it->second;
    counted.hours_per_day.push_back(h);
  }
  out.loe_and_summary = out.total_activities - counted.counted.size();

  for (const BucketEdge& b : kFloatBuckets) out.float_distribution.push_back({std::string(b.label), 0});

  std::optional<LocalDateTime> planned_finish, forecast_from_activities;
  for (size_t i = 0; i < counted.counted.size(); ++i) {
    const Activity& a = *counted.counted[i];
    switch (a.status) {
      case ActivityStatus::Completed:
        ++out.completed;
        break;
      case ActivityStatus::InProgress:
        ++out.in_progress;
        break;
      case ActivityStatus::NotStarted:
        ++out.not_started;
        break;
    }
    keep_later(planned_finish, a.planned_finish);
    keep_later(forecast_from_activities, p6_finish(a));
    // Finished activities and those without a stored total float enter neither the critical counts
    // nor the histogram, so the ranges can add up to less than the counted activities.
    if (a.status == ActivityStatus::Completed || !a.total_float_hrs) continue;
    const double tf = *a.total_float_hrs;
    const double h = counted.hours_per_day[i];
    // The comparison is made in hours. The near-critical limit converts days with the activity's
    // own calendar: with a critical float of 0, a threshold of 10 days and 8 hours per day, floats
    // above 0 and up to 80 hours are near critical.
    if (tf <= critical_float)
      ++out.critical;
    else if (tf > critical_float && tf <= critical_float + near_critical_days * h)
      ++out.near_critical;
    const double d = tf / h;
    for (size_t b = 0; b < kFloatBuckets.size(); ++b)
      if (d > kFloatBuckets[b].low && d <= kFloatBuckets[b].high) {
        ++out.float_distribution[b].count;
        break;
      }
  }

  // Finishes, baseline and variance.
  out.planned_finish = noted(planned_finish, nullptr, "no planned dates");
  // The finish stored on the project wins; the latest activity finish is used only when the
  // project has none.
  const std::optional<LocalDateTime> forecast =
      project->scheduled_end ? project->scheduled_end : forecast_from_activities;
  out.forecast_finish = noted(forecast, "P6 scheduled finish at last calculation", "not scheduled");
  // A baseline id whose project is not in the schedule yields null here and is treated like having
  // no baseline, so the planned dates take over below.
  const Project* baseline =
      project->baseline_project_id ? find_project(schedule, *project->baseline_project_id) : nullptr;
  std::optional<LocalDateTime> baseline_finish;
  if (baseline) {
    baseline_finish = baseline->scheduled_end;
    if (!baseline_finish)
      for (const Activity& a : schedule.activities)
        if (a.project_id == baseline->id) keep_later(baseline_finish, p6_finish(a));
    out.baseline_source = "Baseline project " + baseline->short_name + " (included in this dataset)";
  } else {
    baseline_finish = planned_finish;
    out.baseline_source = "P6 planned dates (no baseline project included in this dataset)";
  }
  out.baseline_finish = noted(baseline_finish, nullptr, "no baseline available");
  std::optional<double> variance;
  if (forecast && baseline_finish) variance = calendar_days_between(*baseline_finish, *forecast);
  if (variance) {
    out.schedule_variance_days = {variance, "calendar days, forecast minus baseline (positive = late)"};
  } else {
    out.schedule_variance_days = {std::nullopt, "forecast or baseline finish not available"};
  }

  // Percent complete.
  if (!(counted.total_weight > 0.0)) {
    out.planned_pct = {std::nullopt, "no activity durations"};
    out.actual_pct = {std::nullopt, "no activity durations"};
  } else {
    // Both sums are divided by the full weight. An activity without planned dates adds nothing to
    // the planned sum but still counts in the divisor. Weights 80 and 20 with progress 0.5 and 1.0
    // earn 40 + 20 of 100, which is 60 percent.
    double earned = 0.0, planned = 0.0;
    for (size_t i = 0; i < counted.counted.size(); ++i) {
      const Activity& a = *counted.counted[i];
      earned += counted.weights[i] * progress_fraction(a);
      if (project->data_date && a.planned_start && a.planned_finish)
        planned += counted.weights[i] * linear_fraction(*a.planned_start, *a.planned_finish, *project->data_date);
    }
    out.actual_pct = {100.0 * earned / counted.total_weight, "duration-weighted duration % complete"};
    if (project->data_date)
      out.planned_pct = {100.0 * planned / counted.total_weight,
                         "duration-weighted, linear over P6 planned dates, at data date"};
    else
      out.planned_pct = {std::nullopt, "project has no data date"};
  }

  // Preliminary health without the engine, its activity lists emptied.
  out.health = run_health_checks(schedule, project_id, thresholds, false);
  for (HealthCheck& c : out.health.checks) {
    c.activity_ids.clear();
    c.details.clear();
  }
  out.health.activities.clear();
  for (const RiskRow& r : kRiskRows)
    out.risk_indicators.push_back({std::string(r.label), flagged_of(out.health, r.check_id), std::string(r.text)});

  for (const Relationship& r : schedule.relationships)
    if (r.project_id == project_id) ++out.relationship_count;
  for (const ResourceAssignment& a : schedule.assignments)
    if (a.project_id == project_id) {
      ++out.resource_assignment_count;
      if (a.budgeted_cost > 0.0) out.has_cost_data = true;
    }
  // Expenses are searched only if no assignment of the project had a positive budgeted cost; one
  // positive expense settles the flag.
  if (!out.has_cost_data)
    for (const Expense& e : schedule.expenses)
      if (e.project_id == project_id && e.budgeted_cost > 0.0) {
        out.has_cost_data = true;
        break;
      }
  // The warnings belong to the whole schedule and are not filtered by project.
  out.import_warnings = schedule.warnings;

  out.s_curve = overview_s_curve(counted);
  out.upcoming_milestones = upcoming_milestones(all, hours, project_hours, critical_float, project->data_date);
  out.wbs_breakdown = wbs_breakdown(schedule, project_id, counted, critical_float);
  return out;
}

}  // namespace norvo::analytics
