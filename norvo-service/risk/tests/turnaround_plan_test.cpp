// The turnaround plan on a small hand-built outage: shift calendars, levelling text, costs, the shift
// table under each pattern, and the risked figures on a seeded run.
#include <gtest/gtest.h>

#include <cmath>

#include "norvo/risk/monte_carlo.hpp"
#include "norvo/risk/turnaround_plan.hpp"
#include "norvo/risk/turnaround_risk.hpp"
#include "norvo/risk/turnaround_shifts.hpp"
#include "planner_fixture.hpp"

namespace norvo::risk {
namespace {

using planning::testing::activity;
using planning::testing::at;
using planning::testing::link;

// Mon 2025-03-03 08:00 data date, 8-hour weekday calendar 1: A1 (24 h) -> A2 (24 h), and the milestone
// MS after A1 and the finish milestone MF after A2.
Schedule outage() {
  Schedule s = planning::testing::empty_project();
  s.activities = {activity(1, "A1", 24), activity(2, "A2", 24), activity(3, "MS", 0, ActivityKind::FinishMilestone),
                  activity(4, "MF", 0, ActivityKind::FinishMilestone)};
  link(s, 101, 1, 2);
  link(s, 102, 1, 3);
  link(s, 103, 2, 4);
  return s;
}

wire::TurnaroundConfig with_shift(std::string shift) {
  wire::TurnaroundConfig config;
  config.shift = std::move(shift);
  return config;
}

TEST(TurnaroundPlan, EachPatternRedatesTheOutageAndSplitsItIntoShifts) {
  const auto prepared = planning::testing::prepare(outage(), 1);
  struct Case {
    const char* shift;
    LocalDateTime a1_finish, finish;
    double plan_hours;
    std::size_t rows;
  };
  // Worked by hand from Monday 08:00: A1 and A2 take 24 working hours each.
  const Case cases[] = {
      {"24x7", at(2025, 3, 4, 8), at(2025, 3, 5, 8), 48, 4},     // round the clock
      {"20x7", at(2025, 3, 4, 13), at(2025, 3, 5, 18), 58, 5},   // Mon 16 h + Tue 8 h; Tue 11 h + Wed 13 h
      {"12x7", at(2025, 3, 5, 8), at(2025, 3, 7, 8), 96, 8},     // 11 + 12 + 1; 11 + 12 + 1
      {"10x6", at(2025, 3, 5, 12), at(2025, 3, 7, 16), 104, 9},  // 9 + 10 + 5; 5 + 10 + 9
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shift);
    const auto plan = run_turnaround(prepared, 1, with_shift(c.shift), "Current");
    ASSERT_EQ(plan.edits.size(), 1u);
    EXPECT_EQ(plan.edits[0].id, "ta-shift-1");
    EXPECT_EQ(plan.edits[0].note, find_shift_pattern(c.shift)->label);
    EXPECT_EQ(plan.shift_label, find_shift_pattern(c.shift)->label);
    EXPECT_EQ(plan.warnings, std::vector<std::string>{kShiftNoteWarning});
    EXPECT_EQ(plan.window_start, at(2025, 3, 3, 8));
    EXPECT_EQ(plan.plan_finish, c.finish);
    EXPECT_DOUBLE_EQ(plan.plan_hours, c.plan_hours);
    ASSERT_EQ(plan.shifts.size(), c.rows);
    EXPECT_EQ(plan.shifts.size(), static_cast<std::size_t>(std::ceil(plan.plan_hours / 12)));
    // The shift in which A1 ends lists MS, the one in which the plan ends (unless it ends on a shift
    // boundary) MF; every shift works one task or, where A1 hands over to A2, two.
    for (const auto& shift : plan.shifts) {
      const auto end = from_epoch_minutes(to_epoch_minutes(shift.start) + 720);
      std::vector<std::string> expected;
      if (shift.start <= c.a1_finish && c.a1_finish < end) expected.push_back("MS Task MS");
      if (shift.start <= c.finish && c.finish < end) expected.push_back("MF Task MF");
      EXPECT_EQ(shift.milestones, expected);
      EXPECT_GE(shift.working, 1u);
      EXPECT_LE(shift.working, 2u);
      EXPECT_EQ(shift.critical, shift.working);
    }
    ASSERT_EQ(plan.milestones.size(), 2u);
    EXPECT_EQ(plan.milestones[0].code, "MS");
    EXPECT_EQ(plan.milestones[0].date, c.a1_finish);
    EXPECT_DOUBLE_EQ(*plan.milestones[0].hours_from_start, hours_between(plan.window_start, c.a1_finish));
    ASSERT_EQ(plan.phases.size(), 1u);
    EXPECT_EQ(plan.phases[0].wbs, "(project level)");
    EXPECT_EQ(plan.phases[0].activities, 2u);
    EXPECT_DOUBLE_EQ(plan.phases[0].hours, c.plan_hours);
  }
}

TEST(TurnaroundPlan, OnlyExactPatternNamesChangeCalendars) {
  const auto prepared = planning::testing::prepare(outage(), 1);
  for (const char* shift : {"", "keep", "24X7", "24x7 ", "anything"}) {
    const auto plan = run_turnaround(prepared, 1, with_shift(shift), "Current");
    EXPECT_EQ(plan.shift_label, kKeepCalendarsLabel) << shift;
    EXPECT_TRUE(plan.edits.empty()) << shift;
    EXPECT_TRUE(plan.warnings.empty()) << shift;
    // Monday 08:00 + 48 working hours on the 8-hour weekday calendar: Monday of the next week, 17:00.
    EXPECT_EQ(plan.plan_finish, at(2025, 3, 10, 17)) << shift;
    EXPECT_EQ(plan.current_finish, plan.plan_finish) << shift;
  }
}

TEST(TurnaroundPlan, ShiftEditsCoverTheCalendarsOfOpenWork) {
  Schedule s = outage();
  Calendar other = s.calendars[0];
  other.id = 5;
  s.calendars.push_back(other);
  other.id = 9;  // used only by completed work
  s.calendars.push_back(other);
  for (int i = 0; i < 20; ++i) {
    std::string code = "T";
    code += std::to_string(i);
    Activity a = activity(10 + i, code, 8);
    a.calendar_id = i % 2 ? 5 : 1;
    s.activities.push_back(a);
  }
  Activity done = activity(40, "DONE", 8, ActivityKind::Task, ActivityStatus::Completed);
  done.calendar_id = 9;
  done.actual_start = at(2025, 3, 1, 8);
  done.actual_finish = at(2025, 3, 1, 16);
  s.activities.push_back(done);
  std::vector<wire::Edit> edits;
  std::vector<std::string> warnings;
  const std::string label = plan_shift_calendars(s, 1, "10x6", edits, warnings);
  EXPECT_EQ(label, "1 × 10 h shift, 6 days");
  ASSERT_EQ(edits.size(), 2u);
  EXPECT_EQ(edits[0].id, "ta-shift-1");
  EXPECT_EQ(edits[1].id, "ta-shift-5");
  const auto& week = std::get<wire::CalendarWeekEdit>(edits[1].op);
  EXPECT_EQ(week.calendar_id, 5);
  EXPECT_EQ(week.hours_per_day, 10.0);
  ASSERT_EQ(week.week.size(), 7u);
  EXPECT_TRUE(week.week[0].empty());
  for (int d = 1; d < 7; ++d) EXPECT_EQ(week.week[d], (std::vector<WorkPeriod>{{420, 1020}}));

  // No calendar on the open work and none on the project: no edit, the note all the same.
  Schedule bare = outage();
  for (auto& a : bare.activities) a.calendar_id.reset();
  bare.projects[0].default_calendar_id.reset();
  edits.clear();
  warnings.clear();
  plan_shift_calendars(bare, 1, "24x7", edits, warnings);
  EXPECT_TRUE(edits.empty());
  EXPECT_EQ(warnings, std::vector<std::string>{kShiftNoteWarning});
  EXPECT_EQ(shift_week(*find_shift_pattern("20x7"))[0], (std::vector<WorkPeriod>{{300, 1440}}));
}

TEST(TurnaroundPlan, WindowCostsAndOwnEdits) {
  const auto prepared = planning::testing::prepare(outage(), 1);
  wire::TurnaroundConfig config = with_shift("24x7");
  config.window_start = at(2025, 3, 3, 7);
  config.window_end = at(2025, 3, 4, 19);
  config.production_loss_per_hour = 1000;
  config.edits.push_back(
      planning::testing::edit(R"({"id":"own","op":"duration","activity":"A2","mode":"set","value":2})"));
  const auto plan = run_turnaround(prepared, 1, config, "Current");
  // A2 set to 2 days of its 8-hour calendar (16 h), worked round the clock after A1: Wednesday 00:00.
  EXPECT_EQ(plan.plan_finish, at(2025, 3, 5, 0));
  EXPECT_DOUBLE_EQ(plan.plan_hours, 41);
  EXPECT_DOUBLE_EQ(*plan.window_hours, 36);
  EXPECT_DOUBLE_EQ(*plan.overrun_hours, 5);
  EXPECT_DOUBLE_EQ(plan.downtime_cost, 41000);
  EXPECT_DOUBLE_EQ(plan.overrun_cost, 5000);
  ASSERT_EQ(plan.edits.size(), 1u);
  EXPECT_EQ(plan.edits[0].id, "ta-shift-1");
  EXPECT_EQ(plan.result.outcomes.size(), 2u);
  EXPECT_FALSE(plan.levelling);
  EXPECT_FALSE(plan.risked);

  // A negative loss rate prices nothing; no window end gives no overrun.
  config.production_loss_per_hour = -5;
  config.window_end.reset();
  const auto free = run_turnaround(prepared, 1, config, "Current");
  EXPECT_EQ(free.downtime_cost, 0.0);
  EXPECT_EQ(free.overrun_cost, 0.0);
  EXPECT_FALSE(free.window_hours);
  EXPECT_FALSE(free.overrun_hours);

  // A plan that ends before the window starts.
  config.window_start = at(2025, 4, 1, 0);
  config.production_loss_per_hour = 10;
  const auto early = run_turnaround(prepared, 1, config, "Current");
  EXPECT_LT(early.plan_hours, 0);
  EXPECT_EQ(early.downtime_cost, 0.0);
}

TEST(TurnaroundPlan, CriticalResourceSummary) {
  Schedule s = outage();
  planning::testing::add_resource(s, 7, "WELD");
  planning::testing::assign(s, 1, 7, 24);
  const auto prepared = planning::testing::prepare(s, 1);
  wire::TurnaroundConfig config;
  config.critical_resource = wire::CriticalResource{7, 8};
  auto plan = run_turnaround(prepared, 1, config, "Current");
  ASSERT_TRUE(plan.levelling);
  EXPECT_EQ(*plan.levelling, "WELD limited to 8 per day: 0 activities re-sequenced");
  config.critical_resource = wire::CriticalResource{99, 7.5};
  plan = run_turnaround(prepared, 1, config, "Current");
  ASSERT_TRUE(plan.levelling);
  EXPECT_EQ(plan.levelling->rfind(" limited to 7.5 per day: ", 0), 0u) << *plan.levelling;

  // Sixty days on which one task alone needs twice the limit: every one is counted, not only the
  // messages listed.
  Schedule heavy = outage();
  planning::testing::add_resource(heavy, 7, "WELD");
  for (int64_t i = 0; i < 60; ++i) {
    std::string code = "W";
    code += std::to_string(i);
    heavy.activities.push_back(activity(200 + i, code, 8));
    planning::testing::assign(heavy, 200 + i, 7, 16);
    if (i > 0) link(heavy, 300 + i, 199 + i, 200 + i);
  }
  config.critical_resource = wire::CriticalResource{7, 8};
  plan = run_turnaround(planning::testing::prepare(heavy, 1), 1, config, "Current");
  ASSERT_TRUE(plan.levelling);
  EXPECT_EQ(*plan.levelling,
            "WELD limited to 8 per day: 0 activities re-sequenced, 60 conflicts could not be resolved");
}

TEST(TurnaroundRisk, EmergentEventsAndEngineSettings) {
  Schedule s = outage();
  Calendar ten = s.calendars[0];
  ten.id = 2;
  ten.hours_per_day = 10;
  s.calendars.push_back(ten);
  s.activities[0].remaining_duration_hrs = 40;
  s.activities[0].calendar_id = 2;
  s.activities[1].remaining_duration_hrs = 40;
  s.activities[1].calendar_id.reset();
  const auto prepared = planning::testing::prepare(s, 1);
  wire::TurnaroundConfig config;
  config.emergent = wire::Emergent{wire::Scope{"all", {}, {}, {}, {}, {}}, 25, 0, 10, 50};
  config.iterations = 5;
  std::vector<std::string> warnings;
  auto mc = turnaround_mc_config(prepared, 1, config, {}, warnings);
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(mc.iterations, 100u);
  EXPECT_TRUE(mc.rules.empty());
  ASSERT_EQ(mc.risks.size(), 2u);  // the milestones have no work
  EXPECT_EQ(mc.risks[0].id, "em-A1");
  EXPECT_EQ(mc.risks[0].title, "Emergent work on A1");
  EXPECT_EQ(mc.risks[0].activities, std::vector<std::string>{"A1"});
  EXPECT_DOUBLE_EQ(mc.risks[0].probability, 0.25);
  EXPECT_DOUBLE_EQ(mc.risks[0].min_days, 0);
  EXPECT_DOUBLE_EQ(mc.risks[0].ml_days, 0.4);
  EXPECT_DOUBLE_EQ(mc.risks[0].max_days, 2);
  EXPECT_DOUBLE_EQ(mc.risks[1].max_days, 2.5);  // 40 h at 8 h a day: 5 days

  config.iterations = 50000;
  config.uncertainty = std::array<double, 3>{-10, 0, 20};
  config.emergent->scope = wire::Scope{"activities", {}, {}, {"MS", "MF"}, {}, {}};
  warnings.clear();
  mc = turnaround_mc_config(prepared, 1, config, {}, warnings);
  EXPECT_EQ(mc.iterations, 20000u);
  EXPECT_TRUE(mc.risks.empty());
  EXPECT_EQ(warnings, std::vector<std::string>{kNoEmergentWarning});
  ASSERT_EQ(mc.rules.size(), 1u);
  EXPECT_EQ(mc.rules[0].id, "u");
  EXPECT_EQ(mc.rules[0].scope.kind, "all");
  EXPECT_EQ(mc.rules[0].max_pct, 20);
}

TEST(TurnaroundRisk, EmergentDaysAreCountedOnThePlansCalendars) {
  // A1 and A2 hold 24 working hours each. Under round-the-clock shifts their calendar has 24 hours a day,
  // which is what the engine turns the event's days back into hours with: +50 % at most must stay 12 of
  // the 24 working hours (half a day there), not 1.5 days of 24 hours.
  const auto prepared = planning::testing::prepare(outage(), 1);
  wire::TurnaroundConfig config = with_shift("24x7");
  config.iterations = 100;
  config.emergent = wire::Emergent{wire::Scope{"all", {}, {}, {}, {}, {}}, 100, 50, 50, 50};
  std::vector<std::string> warnings;
  std::vector<wire::Edit> plan_edits;
  plan_shift_calendars(prepared.engine_schedule, 1, config.shift, plan_edits, warnings);
  ASSERT_FALSE(plan_edits.empty());
  const auto mc = turnaround_mc_config(prepared, 1, config, plan_edits, warnings);
  ASSERT_EQ(mc.risks.size(), 2u);
  for (const auto& risk : mc.risks) {
    EXPECT_DOUBLE_EQ(risk.ml_days, 0.5) << risk.code;
    EXPECT_DOUBLE_EQ(risk.max_days, 0.5) << risk.code;
  }
  // Without the plan's calendars the same work counts at 8 hours a day.
  EXPECT_DOUBLE_EQ(turnaround_mc_config(prepared, 1, config, {}, warnings).risks[0].ml_days, 1.5);

  // The plan with emergent work that always adds half of each activity's work: A1 and A2 in a row take
  // 48 + 24 = 72 hours round the clock, whatever the iteration.
  config.window_end = at(2025, 3, 10, 8);
  config.seed = 3;
  const auto plan = run_turnaround(prepared, 1, config, "Current");
  ASSERT_TRUE(plan.risked) << testing::PrintToString(plan.warnings);
  EXPECT_DOUBLE_EQ(plan.plan_hours, 48);
  EXPECT_DOUBLE_EQ(plan.risked->p50_hours, 72);
  EXPECT_EQ(plan.risked->percentiles.front(), plan.risked->percentiles.back());
}

TEST(TurnaroundRisk, SeededFiguresAreTheSameForAnyThreadCount) {
  const auto prepared = planning::testing::prepare(outage(), 1);
  wire::TurnaroundConfig config = with_shift("24x7");
  config.window_end = at(2025, 3, 5, 12);
  config.production_loss_per_hour = 100;
  config.iterations = 2000;
  config.seed = 7;
  config.uncertainty = std::array<double, 3>{-10, 0, 30};
  config.emergent = wire::Emergent{wire::Scope{"all", {}, {}, {}, {}, {}}, 50, 0, 20, 60};
  const auto plan = run_turnaround(prepared, 1, config, "Current");
  ASSERT_TRUE(plan.risked) << testing::PrintToString(plan.warnings);
  const auto& risk = *plan.risked;
  EXPECT_EQ(risk.iterations, 2000u);
  EXPECT_EQ(risk.emergent_activities, 2u);
  EXPECT_EQ(risk.percentiles.size(), 101u);
  EXPECT_EQ(risk.p80, risk.percentiles[80]);
  EXPECT_LE(risk.p10, risk.p50);
  EXPECT_LE(risk.p80, risk.p90);
  ASSERT_TRUE(risk.on_time_pct);
  double sum = 0;
  for (const auto& p : risk.percentiles) sum += std::max(hours_between(*config.window_end, p), 0.0);
  EXPECT_DOUBLE_EQ(risk.expected_overrun_hours, sum / 101);
  EXPECT_DOUBLE_EQ(risk.expected_loss, risk.expected_overrun_hours * 100);
  EXPECT_DOUBLE_EQ(risk.p80_loss, std::max(hours_between(*config.window_end, risk.p80), 0.0) * 100);
  EXPECT_DOUBLE_EQ(risk.p50_hours, hours_between(plan.window_start, risk.p50));
  for (const auto& w : plan.warnings) EXPECT_NE(w.rfind("Risk ", 0), 0u) << w;

  // The same engine input at 1 and at 8 threads gives the same figures as the plan's own run.
  std::vector<std::string> ignored;
  std::vector<wire::Edit> plan_edits = plan.edits;
  auto mc = turnaround_mc_config(prepared, 1, config, plan_edits, ignored);
  const wire::Json expected = wire::turnaround_risk_to_json(risk);
  for (uint64_t threads : {1u, 8u}) {
    mc.threads = threads;
    std::atomic<uint64_t> progress{0};
    const std::atomic<bool> cancel{false};
    auto result = run_monte_carlo(prepared, 1, mc, progress, cancel);
    ASSERT_TRUE(result) << result.error().text();
    EXPECT_EQ(result->threads, threads);
    const auto condensed =
        condense_turnaround_risk(*result, plan.window_start, config.window_end, 100, mc.risks.size(), ignored);
    EXPECT_EQ(wire::turnaround_risk_to_json(condensed), expected) << threads;
  }
}

TEST(TurnaroundRisk, RunsOnlyWhenAskedAndReportsFailure) {
  const auto prepared = planning::testing::prepare(outage(), 1);
  wire::TurnaroundConfig config;
  config.uncertainty = std::array<double, 3>{0, 0, 10};
  auto plan = run_turnaround(prepared, 1, config, "Current");  // iterations 0
  EXPECT_FALSE(plan.risked);
  EXPECT_TRUE(plan.warnings.empty());
  config.iterations = 100;
  config.uncertainty.reset();
  plan = run_turnaround(prepared, 1, config, "Current");  // nothing uncertain
  EXPECT_FALSE(plan.risked);
  // The engine fails on a project it cannot find: the warning, and the plan stands.
  config.uncertainty = std::array<double, 3>{0, 0, 10};
  plan = run_turnaround(prepared, 2, config, "Current");
  EXPECT_FALSE(plan.risked);
  ASSERT_FALSE(plan.warnings.empty());
  EXPECT_EQ(plan.warnings.back().rfind("Risk simulation failed: ", 0), 0u) << plan.warnings.back();
}

}  // namespace
}  // namespace norvo::risk
