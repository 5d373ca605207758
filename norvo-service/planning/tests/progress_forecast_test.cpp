// The progress and earned-value forecast on a small baseline and two updates worked out by hand.
//
// Baseline (hours): A 80 h from 26 Jan to 5 Feb 2024, B 120 h from 5 to 15 Feb, a finish milestone M;
// bac 200 h. The current update (data date 31 Jan) has A a quarter done (ev 20, pv 40) and a new
// activity X; the earlier update (28 Jan) has A a tenth done (ev 8, pv 16).
#include <gtest/gtest.h>

#include <memory>

#include "analytics_fixture.hpp"
#include "norvo/planning/progress_forecast.hpp"

namespace norvo::planning {
namespace {

using analytics::testing::base_schedule;
using analytics::testing::task;
using test_support::at;

Activity dated(int64_t id, std::string code, double hours, LocalDateTime s, LocalDateTime f) {
  Activity a = task(id, std::move(code));
  a.original_duration_hrs = hours;
  a.remaining_duration_hrs = hours;
  a.early_start = s;
  a.early_finish = f;
  return a;
}

ResourceAssignment assignment(int64_t activity, double budget, double actual) {
  ResourceAssignment r;
  r.id = activity * 10;
  r.activity_id = activity;
  r.project_id = 1;
  r.budgeted_cost = budget;
  r.actual_cost = actual;
  return r;
}

Schedule baseline(bool costs = false) {
  Schedule s = base_schedule();
  s.activities.push_back(dated(1, "A", 80, at(2024, 1, 26), at(2024, 2, 5)));
  s.activities.push_back(dated(2, "B", 120, at(2024, 2, 5), at(2024, 2, 15)));
  Activity m = dated(3, "M", 0, at(2024, 2, 15), at(2024, 2, 15));
  m.kind = ActivityKind::FinishMilestone;
  s.activities.push_back(m);
  if (costs) {
    s.assignments.push_back(assignment(1, 1000, 0));
    s.assignments.push_back(assignment(2, 3000, 0));
  }
  return s;
}

// An update: A in progress with `remaining` of its 80 hours left, B not started until `b_start`.
std::shared_ptr<const Schedule> update(LocalDateTime data_date, double remaining, LocalDateTime b_start,
                                       LocalDateTime b_finish, double actual_cost = 0) {
  Schedule s = base_schedule();
  s.projects[0].data_date = data_date;
  Activity a = dated(101, "A", 80, data_date, at(2024, 2, 6));
  a.status = ActivityStatus::InProgress;
  a.actual_start = at(2024, 1, 26);
  a.remaining_duration_hrs = remaining;
  s.activities.push_back(a);
  s.activities.push_back(dated(102, "B", 120, b_start, b_finish));
  Activity m = dated(103, "M", 0, b_finish, b_finish);
  m.kind = ActivityKind::FinishMilestone;
  s.activities.push_back(m);
  Activity x = dated(104, "X", 8, data_date, at(2024, 2, 1));
  s.activities.push_back(x);
  if (actual_cost > 0) s.assignments.push_back(assignment(101, 1000, actual_cost));
  return std::make_shared<const Schedule>(std::move(s));
}

std::vector<ProgressUpdate> two_updates(double actual_cost = 0) {
  return {
      {update(at(2024, 1, 31), 60, at(2024, 2, 6), at(2024, 2, 16), actual_cost), 1, "current"},
      {update(at(2024, 1, 28), 72, at(2024, 2, 8), at(2024, 2, 18)), 1, "earlier"},
  };
}

TEST(ProgressForecast, HoursBaselineWithTwoUpdates) {
  const auto r = forecast_progress(baseline(), 1, "BL", two_updates(), 0);
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(r->measure, "hours");
  EXPECT_EQ(r->baseline_label, "BL");
  EXPECT_DOUBLE_EQ(r->bac, 200.0);
  EXPECT_EQ(r->baseline_start, at(2024, 1, 26));
  EXPECT_EQ(r->baseline_finish, at(2024, 2, 15));

  const wire::ProgressPeriod& c = r->current;
  EXPECT_TRUE(c.is_current);
  EXPECT_DOUBLE_EQ(c.pv, 40.0);  // half of A's 80 hours by 31 Jan
  EXPECT_DOUBLE_EQ(c.ev, 20.0);  // a quarter of A
  EXPECT_DOUBLE_EQ(c.percent_complete, 10.0);
  EXPECT_DOUBLE_EQ(c.percent_planned, 20.0);
  EXPECT_DOUBLE_EQ(*c.spi, 0.5);
  // Earned schedule: the baseline reached 20 hours after 2.5 of the 5 days elapsed.
  EXPECT_DOUBLE_EQ(*c.spi_t, 0.5);
  EXPECT_EQ(c.es_forecast, at(2024, 3, 6));  // 20 days / 0.5 after 26 Jan
  EXPECT_FALSE(c.ac);
  EXPECT_FALSE(c.cpi);
  EXPECT_EQ(c.forecast_finish, at(2024, 2, 16));
  EXPECT_DOUBLE_EQ(*c.finish_variance_days, 1.0);
  EXPECT_EQ(c.activities, 4u);
  EXPECT_EQ(c.in_progress, 1u);
  EXPECT_FALSE(c.forecast_error_days);
  EXPECT_EQ(r->matched, 3u);
  EXPECT_EQ(r->unmatched_current, 1u);
  EXPECT_DOUBLE_EQ(r->sv, -20.0);
  EXPECT_FALSE(r->cv);
  EXPECT_FALSE(r->eac_cpi);
  EXPECT_FALSE(r->etc);
  EXPECT_FALSE(r->tcpi);

  // Sorted by data date; accuracy against the newest forecast (16 Feb).
  ASSERT_EQ(r->updates.size(), 2u);
  EXPECT_EQ(r->updates[0].label, "earlier");
  EXPECT_DOUBLE_EQ(r->updates[0].ev, 8.0);
  EXPECT_DOUBLE_EQ(r->updates[0].pv, 16.0);
  EXPECT_DOUBLE_EQ(*r->updates[0].spi_t, 0.5);  // 1 of 2 days
  EXPECT_DOUBLE_EQ(*r->updates[0].forecast_error_days, 2.0);
  EXPECT_DOUBLE_EQ(*r->updates[0].finish_variance_days, 3.0);
  EXPECT_TRUE(r->updates[1].is_current);
  EXPECT_DOUBLE_EQ(*r->updates[1].forecast_error_days, 0.0);

  // Months from January to the range end (16 Feb) plus 31 days; values at the start of the next month.
  ASSERT_EQ(r->months.size(), 3u);
  EXPECT_EQ(r->months[0], (LocalDate{2024, 1, 1}));
  EXPECT_EQ(r->months[2], (LocalDate{2024, 3, 1}));
  EXPECT_DOUBLE_EQ(r->baseline_curve[0], 24.0);  // 6 of A's 10 days by 1 Feb: 48 of 200
  EXPECT_DOUBLE_EQ(r->forecast_curve[0], 15.0);  // A's 20 earned + 1/6 of its remaining 60: 30 of 200
  EXPECT_DOUBLE_EQ(r->baseline_curve[2], 100.0);
  EXPECT_DOUBLE_EQ(r->forecast_curve[1], 100.0);
  ASSERT_EQ(r->notes.size(), 1u);
  EXPECT_EQ(r->notes[0].rfind("The baseline has no budgeted cost", 0), 0u);
}

TEST(ProgressForecast, CostBaseline) {
  const auto r = forecast_progress(baseline(true), 1, "BL", two_updates(400), 0);
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(r->measure, "cost");
  EXPECT_DOUBLE_EQ(r->bac, 4000.0);
  const wire::ProgressPeriod& c = r->current;
  EXPECT_DOUBLE_EQ(c.ev, 250.0);
  EXPECT_DOUBLE_EQ(c.pv, 500.0);
  EXPECT_DOUBLE_EQ(*c.ac, 400.0);
  EXPECT_DOUBLE_EQ(*c.cpi, 0.625);
  EXPECT_DOUBLE_EQ(*c.spi_t, 0.5);
  EXPECT_DOUBLE_EQ(r->sv, -250.0);
  EXPECT_DOUBLE_EQ(*r->cv, -150.0);
  EXPECT_DOUBLE_EQ(*r->eac_cpi, 6400.0);
  EXPECT_DOUBLE_EQ(*r->etc, 6000.0);
  EXPECT_DOUBLE_EQ(*r->vac, -2400.0);
  EXPECT_DOUBLE_EQ(*r->eac_planned_rate, 4150.0);
  EXPECT_DOUBLE_EQ(*r->tcpi, 3750.0 / 3600.0);
  EXPECT_TRUE(r->notes.empty());
  // The earlier update has no actual cost: no ac, no cpi.
  EXPECT_FALSE(r->updates[0].ac);
  EXPECT_FALSE(r->updates[0].cpi);
}

TEST(ProgressForecast, OneUpdateBothNotesInOrder) {
  auto updates = two_updates();
  updates.resize(1);
  const auto r = forecast_progress(baseline(), 1, "BL", updates, 0);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->notes.size(), 2u);
  EXPECT_EQ(r->notes[0].rfind("The baseline has no budgeted cost", 0), 0u);
  EXPECT_EQ(r->notes[1].rfind("Only one update of this project is loaded.", 0), 0u);
}

TEST(ProgressForecast, EarnedScheduleEdges) {
  // Nothing earned: ES at the baseline start, spiT 0 and no forecast; all earned: ES at the finish.
  auto none = two_updates();
  none.resize(1);
  Schedule s = *none[0].schedule;
  s.activities[0].status = ActivityStatus::NotStarted;
  none[0].schedule = std::make_shared<const Schedule>(s);
  auto r = forecast_progress(baseline(), 1, "BL", none, 0);
  EXPECT_DOUBLE_EQ(*r->current.spi_t, 0.0);
  EXPECT_FALSE(r->current.es_forecast);
  for (Activity& a : s.activities) a.status = ActivityStatus::Completed;
  none[0].schedule = std::make_shared<const Schedule>(s);
  r = forecast_progress(baseline(), 1, "BL", none, 0);
  EXPECT_DOUBLE_EQ(*r->current.spi_t, 20.0 / 5.0);
  // A data date on or before the baseline start: pv 0, no spi, spiT or forecast.
  s.projects[0].data_date = at(2024, 1, 26);
  none[0].schedule = std::make_shared<const Schedule>(s);
  r = forecast_progress(baseline(), 1, "BL", none, 0);
  EXPECT_DOUBLE_EQ(r->current.pv, 0.0);
  EXPECT_FALSE(r->current.spi);
  EXPECT_FALSE(r->current.spi_t);
}

TEST(ProgressForecast, EarnedFractionRules) {
  Activity a = task(1, "A");
  a.status = ActivityStatus::InProgress;
  a.percent_complete_type = "CP_Phys";
  a.physical_percent_complete = 40.0;
  a.remaining_duration_hrs = 1.0;
  EXPECT_DOUBLE_EQ(earned_fraction(a), 0.4);
  a.percent_complete_type = "CP_Drtn";
  a.original_duration_hrs = 0.0;
  EXPECT_DOUBLE_EQ(earned_fraction(a), 0.5);
}

// A project finishing on 30 Jun 2025 whose three completed tasks, the only ones carrying cost, ended in
// January 2024; a completed WBS summary over them with a planned span to a stray date (it did no work
// of its own, so it is no part of the observed productivity); a completed task with a stray planned
// duration; a task dated into the year 4637, as real exports carry. Measured against itself, nothing
// differs.
std::shared_ptr<const Schedule> self_baselined(bool costs) {
  Schedule s = base_schedule();
  s.projects[0].scheduled_end = at(2025, 6, 30, 17);
  for (int d = 1; d <= 5; ++d) s.calendars[0].week[d] = {WorkPeriod{480, 720}, WorkPeriod{780, 1020}};
  for (int64_t id = 1; id <= 3; ++id) {
    std::string code = "C";
    code += std::to_string(id);
    Activity c = dated(id, code, 16, at(2024, 1, 8, 8), at(2024, 1, 9, 17));
    c.status = ActivityStatus::Completed;
    c.actual_start = at(2024, 1, 8, 8);
    c.actual_finish = at(2024, 1, 9, 17);
    c.planned_start = at(2024, 1, 8, 8);
    c.planned_finish = at(2024, 1, 9, 17);
    c.remaining_duration_hrs = 0;
    s.activities.push_back(c);
    if (costs) s.assignments.push_back(assignment(id, 1000, 1000));
  }
  // A completed task whose planned duration is a stray figure, far beyond its two planned days.
  Activity stray = dated(7, "X", 20'000, at(2024, 1, 8, 8), at(2024, 1, 9, 17));
  stray.status = ActivityStatus::Completed;
  stray.planned_start = stray.actual_start = at(2024, 1, 8, 8);
  stray.planned_finish = stray.actual_finish = at(2024, 1, 9, 17);
  stray.remaining_duration_hrs = 0;
  s.activities.push_back(stray);
  Activity summary = dated(4, "S", 80'000, at(2024, 1, 8, 8), at(2024, 1, 9, 17));
  summary.kind = ActivityKind::WbsSummary;
  summary.status = ActivityStatus::Completed;
  summary.actual_start = at(2024, 1, 8, 8);
  summary.actual_finish = at(2024, 1, 9, 17);
  summary.planned_finish = at(4637, 1, 5, 17);
  s.activities.push_back(summary);
  s.activities.push_back(dated(5, "L", 160, at(2025, 6, 2, 8), at(2025, 6, 30, 17)));
  s.activities.push_back(dated(6, "Q", 8, at(4637, 1, 5, 8), at(4637, 1, 5, 17)));
  return std::make_shared<const Schedule>(std::move(s));
}

TEST(ProgressForecast, AgainstItselfNothingDiffers) {
  for (bool costs : {true, false}) {
    const auto s = self_baselined(costs);
    const auto r = forecast_progress(*s, 1, "BL", {{s, 1, "current"}}, 0);
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_EQ(r->measure, costs ? "cost" : "hours");
    EXPECT_EQ(r->current.forecast_finish, at(2025, 6, 30, 17));
    ASSERT_TRUE(r->current.finish_variance_days) << r->measure;
    EXPECT_DOUBLE_EQ(*r->current.finish_variance_days, 0.0) << r->measure;
    // The three tasks took the sixteen working hours each was planned for; the stray duration is not
    // measured against its two days.
    ASSERT_TRUE(r->current.observed_productivity_pct) << r->measure;
    EXPECT_DOUBLE_EQ(*r->current.observed_productivity_pct, 100.0) << r->measure;
    // The earned-schedule window stays the weighted spans': the cost-loaded tasks alone in cost.
    if (costs) {
      EXPECT_EQ(r->baseline_finish, at(2024, 1, 9, 17));
    }
  }
}

TEST(ProgressForecast, FailuresAndLimits) {
  // Weighted activities without dates: nothing to measure.
  Schedule undated = baseline();
  for (Activity& a : undated.activities) a.early_start.reset();
  const auto failed = forecast_progress(undated, 1, "BL", two_updates(), 0);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text(), kNothingToMeasure);
  // The current project without a data date fails; another update without one is left out.
  auto updates = two_updates();
  Schedule no_date = *updates[1].schedule;
  no_date.projects[0].data_date.reset();
  updates[1].schedule = std::make_shared<const Schedule>(no_date);
  EXPECT_EQ(forecast_progress(baseline(), 1, "BL", updates, 0)->updates.size(), 1u);
  EXPECT_FALSE(forecast_progress(baseline(), 1, "BL", updates, 1));
  // A baseline over more than twenty years: 240 months.
  Schedule longer = baseline();
  longer.activities[1].early_finish = at(2050, 1, 1);
  EXPECT_EQ(forecast_progress(longer, 1, "BL", two_updates(), 0)->months.size(), 240u);
}

}  // namespace
}  // namespace norvo::planning
