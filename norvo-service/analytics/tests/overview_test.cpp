// The project overview and its series on small hand-built schedules.
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "analytics_fixture.hpp"
#include "norvo/analytics/overview.hpp"
#include "norvo/wire/overview_result.hpp"

namespace norvo::analytics {
namespace {

using test_support::at;
using testing::base_schedule;
using testing::task;

// Fixes the project to id 1 and the thresholds to their defaults. The near-critical limit is in
// days.
std::optional<wire::ProjectOverview> overview(const Schedule& s, double near = 10.0) {
  return build_project_overview(s, 1, near, wire::Thresholds{});
}

// A missing label is reported as a failure rather than passed off as an empty bucket, because 0 is
// also a valid count.
uint64_t bucket(const wire::ProjectOverview& o, std::string_view label) {
  for (const auto& b : o.float_distribution)
    if (b.label == label) return b.count;
  ADD_FAILURE() << "no bucket " << label;
  return 0;
}

TEST(ProjectOverview, UnknownProjectGivesNothing) {
  EXPECT_FALSE(build_project_overview(base_schedule(), 99, 10.0, wire::Thresholds{}));
}

// With nothing to measure, the overview keeps its full shape: all seven buckets with zero counts,
// five risk indicators, and a note in place of each missing value.
TEST(ProjectOverview, ProjectWithoutActivities) {
  Schedule s = base_schedule();
  const auto o = overview(s);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->total_activities, 0u);
  ASSERT_EQ(o->float_distribution.size(), 7u);
  const char* labels[] = {"< 0", "0", "1\u20135", "6\u201310", "11\u201320", "21\u201344", "> 44"};
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(o->float_distribution[i].label, labels[i]);
    EXPECT_EQ(o->float_distribution[i].count, 0u);
  }
  EXPECT_FALSE(o->planned_pct.value);
  EXPECT_EQ(o->planned_pct.note, "no activity durations");
  EXPECT_EQ(o->actual_pct.note, "no activity durations");
  EXPECT_EQ(o->planned_finish.note, "no planned dates");
  EXPECT_EQ(o->forecast_finish.note, "not scheduled");
  EXPECT_EQ(o->baseline_finish.note, "no baseline available");
  EXPECT_EQ(o->schedule_variance_days.note, "forecast or baseline finish not available");
  EXPECT_EQ(o->baseline_source, "P6 planned dates (no baseline project included in this dataset)");
  EXPECT_TRUE(o->s_curve.empty());
  EXPECT_TRUE(o->upcoming_milestones.empty());
  EXPECT_TRUE(o->wbs_breakdown.empty());
  ASSERT_EQ(o->risk_indicators.size(), 5u);
  EXPECT_EQ(o->risk_indicators[0].label, "Negative float");
  EXPECT_EQ(o->risk_indicators[4].text, "planned to finish by the data date but not finished");

  // The project's own scheduled end is enough for a forecast finish, even with no activity to take
  // one from.
  s.projects[0].scheduled_end = at(2024, 6, 1, 17);
  EXPECT_EQ(overview(s)->forecast_finish.note, "P6 scheduled finish at last calculation");
}

// Buckets work on days with a small tolerance, while critical compares hours without one, so the
// same activity can look different in the two counts.
TEST(ProjectOverview, FloatBucketEdgesAndCriticalCounts) {
  Schedule s = base_schedule();
  s.projects[0].critical_float_hrs = 0.0;
  Calendar ten;
  ten.id = 2;
  ten.hours_per_day = 10.0;
  s.calendars.push_back(ten);
  // Float in days on the 8-hour calendar, and what each must count as.
  const double days[] = {5.0, 5.00005, 5.0002, -0.00005, -3.0, 12.0, 50.0};
  int64_t id = 1;
  for (double d : days) {
    Activity a = task(id, std::string("A").append(std::to_string(id)));
    a.total_float_hrs = d * 8.0;
    s.activities.push_back(a);
    ++id;
  }
  Activity ten_day = task(id++, "TEN");
  ten_day.calendar_id = 2;
  // Divided by 8 hours this would be 6.25 days and land in the 6–10 bucket, so the count shows
  // that the activity's own calendar is used.
  ten_day.total_float_hrs = 50.0;  // 5.0 days of 10 hours
  s.activities.push_back(ten_day);
  Activity done = task(id++, "DONE");
  done.status = ActivityStatus::Completed;
  // Strongly negative on purpose: if completed work were counted, both the "< 0" bucket and the
  // critical count would be too high.
  done.total_float_hrs = -40.0;
  s.activities.push_back(done);
  Activity loe = task(id++, "LOE");
  loe.kind = ActivityKind::LevelOfEffort;
  loe.total_float_hrs = -40.0;
  s.activities.push_back(loe);

  const auto o = overview(s, 10.0);
  ASSERT_TRUE(o);
  EXPECT_EQ(bucket(*o, "1\u20135"), 3u);  // 5.0, 5.00005 and the 10-hour calendar's 5.0
  EXPECT_EQ(bucket(*o, "6\u201310"), 1u);
  // This is the activity at -0.00005 days. It is in the zero bucket and still critical, because
  // -0.0004 hours is below the critical float of 0.
  EXPECT_EQ(bucket(*o, "0"), 1u);
  EXPECT_EQ(bucket(*o, "< 0"), 1u);  // the completed and the level-of-effort activity count nowhere
  EXPECT_EQ(bucket(*o, "11\u201320"), 1u);
  EXPECT_EQ(bucket(*o, "> 44"), 1u);
  EXPECT_EQ(o->critical, 2u);       // -3 days, and -0.00005 days (at or below 0 hours)
  EXPECT_EQ(o->near_critical, 4u);  // 5, 5.00005, 5.0002 and the 10-hour 5.0; not 12 or 50
  // The total includes the completed and the level-of-effort activity, which have counts of their
  // own: 8 + 1 + 1 = 10.
  EXPECT_EQ(o->total_activities, 10u);
  EXPECT_EQ(o->loe_and_summary, 1u);
  EXPECT_EQ(o->completed, 1u);
  EXPECT_EQ(o->not_started, 8u);

  // Float equal to the critical float is critical; with a threshold of 0 nothing is near-critical.
  s.projects[0].critical_float_hrs = 40.0;
  const auto at_target = overview(s, 0.0);
  // The activity on the 10-hour calendar also has 5.0 days of float but 50 hours, so it is not
  // critical: the limit of 40 is compared in hours.
  EXPECT_EQ(at_target->critical, 3u);  // -3 and -0.00005 days, and 5.0 days (40 h); 5.00005 days is above
  EXPECT_EQ(at_target->near_critical, 0u);
}

TEST(ProjectOverview, FinishesVarianceAndBaselineProject) {
  Schedule s = base_schedule();
  Activity a = task(1, "A");
  a.planned_start = at(2024, 3, 1, 8);
  a.planned_finish = at(2024, 4, 1, 8);
  a.early_finish = at(2024, 4, 2, 14);  // one day and six hours later
  s.activities.push_back(a);
  auto o = overview(s);
  EXPECT_EQ(o->planned_finish.value, at(2024, 4, 1, 8));
  EXPECT_FALSE(o->planned_finish.note);
  EXPECT_EQ(o->forecast_finish.value, at(2024, 4, 2, 14));
  // 30 hours over 24 is 1.25 calendar days. There is no baseline project yet, so the planned
  // finish serves as the baseline.
  EXPECT_DOUBLE_EQ(*o->schedule_variance_days.value, 1.25);
  EXPECT_EQ(o->schedule_variance_days.note, "calendar days, forecast minus baseline (positive = late)");

  // A baseline project that the dataset does not hold: the planned dates stand in.
  s.projects[0].baseline_project_id = 7;
  // Naming a baseline is not enough; the source changes only once project 7 is in the dataset, as
  // it is after the next block.
  o = overview(s);
  EXPECT_EQ(o->baseline_source, "P6 planned dates (no baseline project included in this dataset)");

  Project base;
  base.id = 7;
  base.short_name = "P1-BL";
  s.projects.push_back(base);
  Activity b = task(50, "A");
  b.project_id = 7;
  b.early_finish = at(2024, 4, 5, 8);
  s.activities.push_back(b);
  o = overview(s);
  EXPECT_EQ(o->baseline_source, "Baseline project P1-BL (included in this dataset)");
  EXPECT_EQ(o->baseline_finish.value, at(2024, 4, 5, 8));
  // From 5 April 08:00 back to 2 April 14:00 is 66 hours, so the forecast is 2.75 days early and
  // the sign is negative.
  EXPECT_LT(*o->schedule_variance_days.value, 0.0);
  // The baseline's activity supplies a date but is not counted as part of project 1.
  EXPECT_EQ(o->total_activities, 1u);
}

// Both percentages are weighted by original duration. The total weight is 100 + 0 + 100 + 200 =
// 400.
TEST(ProjectOverview, PercentCompleteWeightsAndFractions) {
  Schedule s = base_schedule();
  s.projects[0].data_date = at(2024, 3, 11, 0);
  Activity half = task(1, "A");  // in progress, 70 % by durations
  half.status = ActivityStatus::InProgress;
  half.original_duration_hrs = 100.0;
  half.remaining_duration_hrs = 30.0;
  half.planned_start = at(2024, 3, 1, 0);
  half.planned_finish = at(2024, 3, 21, 0);  // half elapsed at the data date
  s.activities.push_back(half);
  // In progress with zero duration: it must neither shift the percentage nor cause a division by
  // zero.
  Activity zero = task(2, "B");  // no duration: adds nothing to W
  zero.status = ActivityStatus::InProgress;
  zero.original_duration_hrs = 0.0;
  s.activities.push_back(zero);
  Activity at_start = task(3, "C");  // data date exactly at its planned start: 0
  at_start.original_duration_hrs = 100.0;
  at_start.planned_start = at(2024, 3, 11, 0);
  at_start.planned_finish = at(2024, 3, 20, 0);
  s.activities.push_back(at_start);
  Activity done = task(4, "D");
  done.status = ActivityStatus::Completed;
  done.original_duration_hrs = 200.0;
  done.planned_start = at(2024, 3, 1, 0);
  done.planned_finish = at(2024, 3, 11, 0);  // finished at the data date: full weight planned
  s.activities.push_back(done);

  const auto o = overview(s);
  // The first activity has earned (100 - 30) / 100 of its 100 hours and the completed one all of
  // its 200, so 67.5%.
  EXPECT_DOUBLE_EQ(*o->actual_pct.value, 100.0 * (70.0 + 200.0) / 400.0);
  // At the data date 10 of the first activity's 20 days have passed, which gives 50 hours; C has
  // only just begun and gives 0; D gives its full 200. That makes 62.5%.
  EXPECT_DOUBLE_EQ(*o->planned_pct.value, 100.0 * (50.0 + 200.0) / 400.0);
  EXPECT_EQ(o->planned_pct.note, "duration-weighted, linear over P6 planned dates, at data date");

  s.projects[0].data_date.reset();
  EXPECT_EQ(overview(s)->planned_pct.note, "project has no data date");
  EXPECT_FALSE(overview(s)->planned_pct.value);
}

TEST(ProjectOverview, LinearFraction) {
  const LocalDateTime s = at(2024, 3, 31, 12), f = at(2024, 4, 2, 12);
  // The span is 48 hours and midnight on 1 April is 12 hours into it.
  EXPECT_DOUBLE_EQ(linear_fraction(s, f, at(2024, 4, 1)), 0.25);
  EXPECT_DOUBLE_EQ(linear_fraction(s, f, s), 0.0);
  EXPECT_DOUBLE_EQ(linear_fraction(s, f, f), 1.0);
  // The span holds no whole minute, so there is nothing to interpolate over and the result is 1,
  // not 0.5.
  EXPECT_DOUBLE_EQ(linear_fraction(at(2024, 1, 1, 8, 0, 0), at(2024, 1, 1, 8, 0, 40), at(2024, 1, 1, 8, 0, 20)), 1.0);
}

TEST(ProjectOverviewSeries, SCurveMonthsAndShares) {
  Schedule s = base_schedule();
  Activity a = task(1, "A");
  // Without early dates the forecast curve has to use the planned ones, which is why it still
  // reaches 100 at the last point.
  a.early_start.reset();
  a.early_finish.reset();
  a.planned_start = at(2024, 3, 15);
  a.planned_finish = at(2024, 6, 10);
  s.activities.push_back(a);
  Activity b = task(2, "B");
  b.early_start.reset();
  b.early_finish.reset();
  b.planned_start = at(2024, 3, 31, 12);
  b.planned_finish = at(2024, 4, 2, 12);
  s.activities.push_back(b);
  const auto o = overview(s);
  // Points fall on the first of each month, from the month of the earliest date (March) to the
  // month after the latest finish (10 June), so that the curve ends at its full value.
  ASSERT_EQ(o->s_curve.size(), 5u);
  EXPECT_EQ(o->s_curve.front().date, (LocalDate{2024, 3, 1}));
  EXPECT_EQ(o->s_curve.back().date, (LocalDate{2024, 7, 1}));
  EXPECT_DOUBLE_EQ(o->s_curve[0].planned_pct, 0.0);
  // At 1 April: A is 17 of 87 days in, B a quarter of its span.
  const double a_share = 17.0 * 1440 / (87.0 * 1440);
  // Both activities weigh 16 hours. A gives about 3.13 and B gives 4, so 7.13 of 32 hours, or
  // roughly 22.3%.
  EXPECT_DOUBLE_EQ(o->s_curve[1].planned_pct, 100.0 * (16.0 * a_share + 16.0 * 0.25) / 32.0);
  EXPECT_DOUBLE_EQ(o->s_curve[4].planned_pct, 100.0);
  EXPECT_DOUBLE_EQ(o->s_curve[4].forecast_pct, 100.0);

  // Far-apart dates: at most 600 points. Milestones only: no curve.
  s.activities[1].planned_finish = at(2200, 1, 1);
  // March 2024 to January 2200 would need more than 2,100 monthly points, so the limit applies.
  EXPECT_EQ(overview(s)->s_curve.size(), 600u);
  // Removing every duration leaves no weight to share out, so the curve is empty even though the
  // dates remain.
  for (Activity& x : s.activities) x.original_duration_hrs = 0.0;
  EXPECT_TRUE(overview(s)->s_curve.empty());
}

TEST(ProjectOverviewSeries, SCurveAgreesWithLinearFractionAtEveryPoint) {
  // Dates with seconds and fractions, spans under a minute and reversed spans, against the plain rule.
  Schedule s = base_schedule();
  // The fixed seed and plain remainders give the same schedule on every platform; the standard
  // distributions may differ between libraries.
  std::mt19937_64 rng(7);
  for (int64_t id = 1; id <= 300; ++id) {
    Activity a = task(id, std::string("R").append(std::to_string(id)));
    auto when = [&](int64_t base_day) {
      const LocalDate d = civil_from_days(base_day + static_cast<int64_t>(rng() % 90));
      // Braces evaluate their items from left to right, so the order of the random draws is fixed.
      // Seconds and fractions are often zero, so whole minutes occur as well.
      return LocalDateTime{d.year,
                           d.month,
                           d.day,
                           static_cast<uint8_t>(rng() % 24),
                           static_cast<uint8_t>(rng() % 60),
                           static_cast<uint8_t>(rng() % 3 == 0 ? 0 : rng() % 60),
                           static_cast<uint32_t>(rng() % 2 == 0 ? 0 : rng() % 1'000'000'000)};
    };
    const int64_t day = days_from_civil(2024, 1, 1);
    a.planned_start = when(day);
    // One in ten spans has zero length. The finish may otherwise fall before the start, since the
    // two 90-day windows overlap.
    a.planned_finish = rng() % 10 == 0 ? *a.planned_start : when(day + 20);
    if (rng() % 15 == 0)
      a.planned_finish = LocalDateTime{a.planned_start->year,
                                       a.planned_start->month,
                                       a.planned_start->day,
                                       a.planned_start->hour,
                                       a.planned_start->minute,
                                       59,
                                       0};
    a.early_start = when(day);
    a.early_finish = when(day + 10);
    // Zero is among the possible durations, so some activities carry no weight.
    a.original_duration_hrs = static_cast<double>(rng() % 50);
    s.activities.push_back(a);
  }
  const auto o = overview(s);
  ASSERT_FALSE(o->s_curve.empty());
  double total = 0.0;
  for (const Activity& a : s.activities) total += a.original_duration_hrs;
  // Recomputes each point as a direct sum over all activities. The tolerance leaves room for
  // rounding when the curve is summed in another order.
  for (const auto& p : o->s_curve) {
    const LocalDateTime m{p.date.year, p.date.month, p.date.day, 0, 0, 0, 0};
    double planned = 0.0, forecast = 0.0;
    for (const Activity& a : s.activities) {
      planned += a.original_duration_hrs * linear_fraction(*a.planned_start, *a.planned_finish, m);
      forecast += a.original_duration_hrs * linear_fraction(*a.early_start, *a.early_finish, m);
    }
    EXPECT_NEAR(p.planned_pct, 100.0 * planned / total, 1e-9) << p.date.month;
    EXPECT_NEAR(p.forecast_pct, 100.0 * forecast / total, 1e-9) << p.date.month;
  }
}

TEST(ProjectOverviewSeries, UpcomingMilestones) {
  Schedule s = base_schedule();
  s.projects[0].data_date = at(2024, 3, 10, 8);
  // Room for all 18 milestones, so that adding them does not move the activities in memory.
  s.activities.reserve(32);
  int64_t id = 1;
  auto milestone = [&](std::optional<LocalDateTime> date, ActivityKind kind = ActivityKind::FinishMilestone) {
    Activity m = task(id, std::string("M").append(std::to_string(id)));
    ++id;
    m.kind = kind;
    m.early_start.reset();
    m.early_finish = date;
    s.activities.push_back(m);
    return s.activities.size() - 1;
  };
  // Dates run backwards from 20 to 8 April, so the result is in order only if it is really sorted.
  for (int i = 0; i < 13; ++i) milestone(at(2024, 4, 20 - i));
  milestone(std::nullopt);
  milestone(std::nullopt);
  milestone(at(2024, 3, 9));      // before the data date: dropped
  milestone(at(2024, 3, 10, 8));  // exactly at it: kept
  const size_t vi = milestone(std::nullopt);
  s.activities[vi].early_start = at(2024, 5, 3, 8);
  s.activities[vi].planned_finish = at(2024, 5, 1, 8);
  const Activity* v = &s.activities[vi];
  const auto o = overview(s);
  // 17 milestones qualify and 12 are kept: the two undated ones, 10 March, and then 8 to 16 April.
  // M18, dated 3 May, is cut off and is therefore tested on its own below.
  ASSERT_EQ(o->upcoming_milestones.size(), 12u);
  EXPECT_FALSE(o->upcoming_milestones[0].date);
  EXPECT_FALSE(o->upcoming_milestones[1].date);
  EXPECT_EQ(o->upcoming_milestones[2].date, at(2024, 3, 10, 8));
  EXPECT_EQ(o->upcoming_milestones[3].date, at(2024, 4, 8));
  EXPECT_EQ(o->upcoming_milestones[0].code, "M14");  // equal (missing) dates keep schedule order
  // 40 hours of float on the 8-hour calendar.
  EXPECT_DOUBLE_EQ(*o->upcoming_milestones[4].total_float_days, 5.0);

  // A finish milestone two days late; without an early finish its early start stands in.
  const auto late = upcoming_milestones({v}, {{1, 8.0}}, 8.0, 40.0, std::nullopt);
  ASSERT_EQ(late.size(), 1u);
  EXPECT_EQ(late[0].date, at(2024, 5, 3, 8));
  // From the planned finish on 1 May to the early start on 3 May.
  EXPECT_DOUBLE_EQ(*late[0].variance_days, 2.0);
  EXPECT_TRUE(late[0].critical);  // 40 hours of float on a critical float of 40
}

// Each activity counts for its ancestor directly below the project node, so deeper nodes get no
// row. Activities on the project node itself form a row for that node.
TEST(ProjectOverviewSeries, WbsBreakdown) {
  Schedule s = base_schedule();
  auto node = [&](int64_t id, std::optional<int64_t> parent, std::string code, int64_t seq, bool project = false,
                  int64_t project_id = 1) {
    WbsNode n;
    n.id = id;
    n.project_id = project_id;
    n.parent_id = parent;
    n.code = std::move(code);
    n.name = std::string("Node ").append(n.code);
    n.seq = seq;
    n.is_project_node = project;
    s.wbs.push_back(n);
  };
  node(100, std::nullopt, "P1", 0, true);
  node(110, 100, "CIVIL", 2);
  node(111, 110, "CIVIL.1", 0);
  node(112, 111, "CIVIL.1.1", 0);
  node(120, 100, "ELEC", 1);
  node(900, std::nullopt, "OTHER", 0, false, 2);
  int64_t id = 1;
  auto add = [&](std::optional<int64_t> wbs, ActivityStatus status, double hours) {
    Activity a = task(id, std::string("A").append(std::to_string(id)));
    ++id;
    a.wbs_id = wbs;
    a.status = status;
    a.original_duration_hrs = hours;
    // Only completed work has nothing remaining, so the activity in progress under ELEC still
    // counts as 0% complete.
    a.remaining_duration_hrs = status == ActivityStatus::Completed ? 0.0 : hours;
    s.activities.push_back(a);
  };
  add(112, ActivityStatus::Completed, 30.0);  // two levels below CIVIL's child: CIVIL's row
  add(110, ActivityStatus::NotStarted, 10.0);
  s.activities.back().total_float_hrs = 0.0;  // critical
  add(120, ActivityStatus::InProgress, 8.0);
  add(100, ActivityStatus::NotStarted, 8.0);  // the project node's own row
  add(900, ActivityStatus::NotStarted, 8.0);  // a node of another project: no row
  add(std::nullopt, ActivityStatus::NotStarted, 8.0);
  const auto o = overview(s);
  ASSERT_EQ(o->wbs_breakdown.size(), 3u);
  // The nodes were added with CIVIL before ELEC, so this order can only come from seq.
  EXPECT_EQ(o->wbs_breakdown[0].code, "P1");  // seq 0, then ELEC (1), then CIVIL (2)
  EXPECT_EQ(o->wbs_breakdown[1].code, "ELEC");
  const auto& civil = o->wbs_breakdown[2];
  EXPECT_EQ(civil.id, 110);
  EXPECT_EQ(civil.activities, 2u);
  EXPECT_EQ(civil.completed, 1u);
  EXPECT_EQ(civil.critical, 1u);
  // 30 of CIVIL's 40 hours are complete.
  EXPECT_DOUBLE_EQ(civil.percent_complete, 75.0);
  EXPECT_EQ(o->wbs_breakdown[1].in_progress, 1u);

  // Without a project node each activity climbs to the node without a parent.
  for (WbsNode& n : s.wbs) n.is_project_node = false;
  const auto flat = overview(s);
  // All climb to node 100, the root of project 1. The activity on another project's node and the
  // one without a node still have no row, which leaves four of six.
  ASSERT_EQ(flat->wbs_breakdown.size(), 1u);
  EXPECT_EQ(flat->wbs_breakdown[0].activities, 4u);
}

}  // namespace
}  // namespace norvo::analytics

namespace norvo::wire {
namespace {

// JSON has no NaN or infinity, so such numbers must be written as null, and a negative zero must
// lose its sign.
TEST(ProjectOverviewJson, NegativeZeroAndNonFiniteNumbers) {
  ProjectOverview o;
  o.schedule_variance_days = {-0.0, "calendar days, forecast minus baseline (positive = late)"};
  o.planned_pct = {std::numeric_limits<double>::quiet_NaN(), "n"};
  o.s_curve.push_back({LocalDate{2024, 3, 1}, -0.0, std::numeric_limits<double>::infinity()});
  o.risk_indicators.push_back({"Negative float", 3, "activities behind the critical target"});
  const Json j = project_overview_to_json(o);
  EXPECT_EQ(j.size(), 29u);
  EXPECT_EQ(j["scheduleVarianceDays"].dump(),
            R"x({"note":"calendar days, forecast minus baseline (positive = late)","value":0.0})x");
  EXPECT_TRUE(j["plannedPct"]["value"].is_null());
  EXPECT_EQ(j["sCurve"][0].dump(), R"({"date":"2024-03-01","forecastPct":null,"plannedPct":0.0})");
  // An indicator is written as an array of label, count and text, so the position of each item is
  // part of the format.
  EXPECT_EQ(j["riskIndicators"][0].dump(), R"(["Negative float",3,"activities behind the critical target"])");
}

}  // namespace
}  // namespace norvo::wire
