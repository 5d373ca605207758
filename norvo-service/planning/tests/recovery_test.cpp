// Overtime calendar copies and recovery strategies on small projects worked out by hand.
#include <gtest/gtest.h>

#include "norvo/cpm/lib.hpp"
#include "norvo/planning/overtime_calendars.hpp"
#include "norvo/planning/recovery_run.hpp"
#include "norvo/planning/scenario_run.hpp"
#include "planner_fixture.hpp"

namespace norvo::planning {
namespace {

using namespace testing;

// A (5 days, labour 500) then B (5 days, labour 1000) on the 40-hour Standard week; C (3 days) with float.
Schedule chain() {
  // Work starts on Monday 3 March at 08:00, so A fills the first week and B the second, and the
  // chain ends on Friday 14 March at 17:00. C ends on Wednesday 5 March and has no assignment, so
  // the labour total of 1,500 lies wholly on the critical path.
  Schedule s = empty_project();
  s.activities = {activity(1, "A", 40), activity(2, "B", 40), activity(3, "C", 24)};
  link(s, 10, 1, 2);
  add_resource(s, 5, "LAB");
  assign(s, 1, 5, 40, 500);
  assign(s, 2, 5, 40, 1000);
  return s;
}

// Each transform returns a whole week, or nothing when it has no time to add. Day 0 is Sunday and
// day 6 Saturday, with periods in minutes from midnight.
TEST(OvertimeCalendars, WeekTransforms) {
  Calendar c = empty_project().calendars[0];
  const auto saturday = add_saturday_week(c);
  ASSERT_TRUE(saturday);
  EXPECT_EQ((*saturday)[6], c.week[5]);
  const auto longer = extend_days_week(c);
  ASSERT_TRUE(longer);
  // Two hours go on the end of the day's last period, 1020 to 1140, and the lunch break stays. A
  // day off stays off.
  EXPECT_EQ((*longer)[1], (std::vector<WorkPeriod>{{480, 720}, {780, 1140}}));
  EXPECT_TRUE((*longer)[0].empty());

  Calendar mon_thu = c;
  // With Friday off, Saturday is copied from Thursday, the last weekday worked, here 07:00 to
  // 15:00.
  mon_thu.week[5].clear();
  mon_thu.week[4] = {WorkPeriod{420, 900}};
  EXPECT_EQ((*add_saturday_week(mon_thu))[6], (std::vector<WorkPeriod>{{420, 900}}));
  Calendar works_saturday = c;
  works_saturday.week[6] = c.week[1];
  EXPECT_FALSE(add_saturday_week(works_saturday));
  Calendar late = c;
  for (auto& day : late.week)
    if (!day.empty()) day.back().end_min = 1380;
  EXPECT_EQ((*extend_days_week(late))[1].back().end_min, 1440);  // 23:00 to 24:00 only
  // The week above could still gain one hour; with each working day ending at midnight there is
  // none left, so no week comes back.
  for (auto& day : late.week)
    if (!day.empty()) day.back().end_min = 1440;
  EXPECT_FALSE(extend_days_week(late));
}

TEST(OvertimeCalendars, CopiesMoveCriticalWorkAndPriceTheExtraHours) {
  const wire::PreparedRun run = prepare(chain(), 1);
  // All three edits carry the copy's negative id: create the calendar, set its week, move the
  // critical activities onto it. The order matters, since the last two need the calendar that the
  // first creates.
  const OvertimePlan six = overtime_calendar_edits(run.engine_schedule, 1, 50, add_saturday_week, "+ Saturday");
  ASSERT_EQ(six.edits.size(), 3u);
  EXPECT_EQ(six.edits[0].id, "cal--2001");
  EXPECT_EQ(six.edits[1].id, "wk--2001");
  EXPECT_EQ(six.edits[2].id, "mv--2001");
  EXPECT_EQ(std::get<wire::CreateCalendarEdit>(six.edits[0].op).name, "Standard + Saturday");
  EXPECT_EQ(std::get<wire::CalendarWeekEdit>(six.edits[1].op).hours_per_day, 8.0);
  EXPECT_EQ(std::get<wire::BulkCalendarEdit>(six.edits[2].op).scope.activities, (std::vector<std::string>{"A", "B"}));
  // The week grows from 40 to 48 hours, so 8/48 of the labour, 250, counts as overtime, and only
  // the 50% premium on it is charged.
  EXPECT_EQ(six.cost, 125.0);  // 1,500 x 8/48 x 50%
  EXPECT_TRUE(six.cost_known);
  const OvertimePlan ten = overtime_calendar_edits(run.engine_schedule, 1, 50, extend_days_week, "10h days");
  EXPECT_EQ(ten.cost, 150.0);  // 1,500 x 10/50 x 50%

  Schedule saturdays = chain();
  saturdays.calendars[0].week[6] = saturdays.calendars[0].week[1];
  const wire::PreparedRun sat_run = prepare(saturdays, 1);
  const OvertimePlan none = overtime_calendar_edits(sat_run.engine_schedule, 1, 50, add_saturday_week, "+ Saturday");
  EXPECT_TRUE(none.edits.empty());
  EXPECT_EQ(none.notes, (std::vector<std::string>{"Standard already works Saturdays"}));

  // A copy never reuses an id in use: a scenario that already holds -2001 gets -2002.
  Schedule in_use = run.engine_schedule;
  in_use.calendars.push_back(in_use.calendars[0]);
  in_use.calendars.back().id = -2001;
  // Calendars that earlier edits would create count as in use too, so -3000 in the edit below
  // leads to -3001 although the schedule itself does not hold it.
  EXPECT_EQ(first_overtime_calendar_id(in_use, {}), -2002);
  const std::vector<wire::Edit> base = {
      edit(R"({"id":"c","op":"createCalendar","newCalendarId":-3000,"name":"X","fromCalendarId":1})")};
  EXPECT_EQ(first_overtime_calendar_id(run.engine_schedule, base), -3001);
}

TEST(Recovery, EveryStrategyMeasuredAndRanked) {
  const wire::PreparedRun run = prepare(chain(), 1);
  wire::RecoveryConfig config;
  config.target = at(2025, 3, 13, 17);  // one day before the base finish
  config.productivity_gain_pct = 25;
  config.compression.fast_track_cost_per_day = 80;
  auto r = run_recovery(run, 1, config, "base");
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(r->base_finish, at(2025, 3, 14, 17));
  EXPECT_EQ(r->days_needed, 1.0);
  std::vector<std::string> ids;
  for (const auto& s : r->strategies) ids.push_back(s.id);
  // All meet the target, so the cheapest first: productivity (0), crash (50), crash + fast-track (the same
  // crash), fast-track (three overlaps at 80 a day gained), Saturday working (125), ten-hour days (150).
  // Saturday working meets the target, so no compression is added to it.
  EXPECT_EQ(ids, (std::vector<std::string>{"productivity", "crash", "crash-fast-track", "fast-track", "six-day",
                                           "ten-hour"}));
  EXPECT_EQ(r->strategies[3].notes.back(),
            "Fast-tracking adds rework and coordination risk \u2014 review each overlap");
  // The overlaps all fall on the one link from A to B, so they count as one changed relationship.
  EXPECT_EQ(r->strategies[3].logic_changes, 1u);
  EXPECT_EQ(r->strategies[4].cost, 125.0);
  for (size_t i = 0; i < r->strategies.size(); ++i) EXPECT_EQ(r->strategies[i].rank, i + 1);
  const auto& productivity = r->strategies[0];
  EXPECT_EQ(productivity.name, "Productivity +25% on critical work");
  EXPECT_EQ(productivity.notes, (std::vector<std::string>{"Cost of achieving the productivity gain is not estimated"}));
  // A 25% gain divides durations by 1.25, which takes off 20%, not 25%: five days become four.
  EXPECT_EQ(std::get<wire::BulkDurationEdit>(productivity.edits.at(0).op).pct, -20.0);
  const auto& crash = r->strategies[1];
  EXPECT_EQ(crash.description, "Shorten critical activities by up to 25% (overtime / extra crew at +50% labour cost)");
  EXPECT_EQ(crash.notes, (std::vector<std::string>{"Stopped: target reached"}));
  // A costs 100 a day and B 200, so a day off A at the 50% premium is the cheaper way to the
  // target: 500 / 5 x 0.5 = 50, against 100 for a day off B.
  EXPECT_EQ(crash.cost, 50.0);
  EXPECT_TRUE(crash.met);
  // This config sets no budget, and the flag is then false even for a plan that meets the target.
  EXPECT_FALSE(crash.within_budget);

  // With each strategy switched off, a gain of 0 included, the run still succeeds and returns an
  // empty list.
  config.budget = 0;
  config.compression.crash = config.compression.fast_track = false;
  config.six_day = config.ten_hour = false;
  config.productivity_gain_pct = 0;
  auto none = run_recovery(run, 1, config, "base");
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->strategies.empty());
}

// On the real exports every plan, saved and replayed as a scenario, finishes where the planner said.
TEST(Recovery, RealExportPlansReplayToTheirMeasuredFinish) {
  for (const char* name : {"takt.xer", "wk2.xer"}) {
    auto s = read_fixture(name);
    // The skip ends the whole test, not just this pass of the loop.
    if (!s) GTEST_SKIP() << "the P6 fixtures are not here: " << NORVO_FIXTURES_DIR;
    const int64_t project = s->projects.at(0).id;
    const wire::PreparedRun run = prepare(*s, project);
    ASSERT_TRUE(run.base_result.project_finish) << name;
    wire::RecoveryConfig config;
    // The target is 14 calendar days before the base finish, 14 x 1440 = 20,160 minutes. The
    // finish is asserted first because it is dereferenced here.
    config.target = cpm::minutes_to_datetime(cpm::datetime_to_minutes(*run.base_result.project_finish) - 14 * 1440);
    config.productivity_gain_pct = 10;
    auto r = run_recovery(run, project, config, "base");
    ASSERT_TRUE(r.ok()) << name << ": " << r.error().text();
    EXPECT_GE(r->strategies.size(), 5u) << name;
    for (size_t i = 0; i < r->strategies.size(); ++i) {
      const wire::RecoveryStrategy& plan = r->strategies[i];
      EXPECT_EQ(plan.rank, i + 1) << name;
      // The replay starts from the same prepared run and gets nothing but the plan's edits, so a
      // finish that rested on anything else in the planner would differ.
      auto replay = run_scenario(run, project, plan.edits, "base", "plan");
      ASSERT_TRUE(replay.ok()) << name << " " << plan.id;
      EXPECT_EQ(replay->scenario_finish, plan.finish) << name << " " << plan.id;
      // An edit that failed without moving the finish would pass the check above, so failures are
      // counted apart.
      EXPECT_EQ(replay->edits_failed, 0u) << name << " " << plan.id;
      // A finish exactly on the target meets it; a plan without a finish does not.
      EXPECT_EQ(plan.met, plan.finish && *plan.finish <= config.target) << name << " " << plan.id;
    }
  }
}

TEST(RecoveryConfigReading, TargetRequiredAndCompressionKeysAlongside) {
  // The crash and maxSteps keys sit beside the target in the JSON but are read into the nested
  // compression settings. A null budget reads as no budget, which is not the same as a budget of
  // 0.
  auto read = wire::deserialize_recovery_config(
      wire::Json::parse(R"({"target":"2025-03-13T17:00:00","crash":false,"budget":null,"maxSteps":3})"));
  ASSERT_TRUE(read.ok()) << read.error().text();
  EXPECT_FALSE(read->compression.crash);
  EXPECT_EQ(read->compression.max_steps, 3u);
  EXPECT_FALSE(read->budget);
  // An empty object gets as far as the field check, which names the missing key; an array is
  // refused for its type.
  EXPECT_EQ(wire::deserialize_recovery_config(wire::Json::object()).error().text(), "missing field `target`");
  EXPECT_EQ(wire::deserialize_recovery_config(wire::Json::array()).error().text(),
            "invalid type: sequence, expected struct RecoveryConfig");
}

}  // namespace
}  // namespace norvo::planning
