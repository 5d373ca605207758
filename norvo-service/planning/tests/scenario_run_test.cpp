// run_scenario on a real P6 export and on edge cases of the finish measures.
#include "norvo/planning/scenario_run.hpp"

#include <gtest/gtest.h>

#include "norvo/cpm/calendar.hpp"
#include "planner_fixture.hpp"

namespace norvo::planning {
namespace {

using testing::at;
using testing::edit;

using testing::prepare;
using testing::read_fixture;

TEST(RunScenario, FiveMoreDaysOnACriticalTaktActivityMoveTheFinishByFiveWorkingDays) {
  const auto takt = read_fixture("takt.xer");
  if (!takt) GTEST_SKIP() << "the P6 fixtures are not here: " << NORVO_FIXTURES_DIR;
  const int64_t project = takt->projects.at(0).id;
  const wire::PreparedRun run = prepare(*takt, project);

  // Nothing edited: the scenario is the base.
  auto same = run_scenario(run, project, {}, "base", "none");
  ASSERT_TRUE(same.ok()) << same.error().text();
  EXPECT_EQ(same->finish_delta_days, 0.0);
  EXPECT_EQ(same->scenario_finish, same->base_finish);
  EXPECT_TRUE(same->outcomes.empty());
  EXPECT_TRUE(same->engine_matches_p6);  // the engine agrees with P6's own finish on this export

  const std::vector<wire::Edit> edits = {
      edit(R"({"id":"e1","op":"duration","activity":"a1010","mode":"delta","value":5})"),
      edit(R"({"id":"e2","op":"duration","activity":"A1010","mode":"delta","value":5})")};
  auto result = run_scenario(run, project, edits, "base", "late start");
  ASSERT_TRUE(result.ok()) << result.error().text();
  ASSERT_EQ(result->outcomes.size(), 2u);
  EXPECT_EQ(result->outcomes[0].message, "activity 'a1010' not found");
  EXPECT_EQ(result->outcomes[1].message, "A1010 remaining 5d → 10d");
  EXPECT_EQ(result->edits_applied, 1u);
  EXPECT_EQ(result->edits_failed, 1u);

  // A1010 starts the critical path: the finish moves by 40 working hours of the last activity's
  // calendar, counted from the base finish.
  const Activity* last = nullptr;
  for (const Activity& a : run.engine_schedule.activities)
    if (a.code == "A1250") last = &a;
  ASSERT_NE(last, nullptr);
  const Calendar* cal = nullptr;
  for (const Calendar& c : run.engine_schedule.calendars)
    if (c.id == last->calendar_id) cal = &c;
  ASSERT_NE(cal, nullptr);
  const cpm::WorkCalendar work = cpm::work_calendar_from(*cal, false);
  const int64_t moved =
      cpm::add_working_minutes(work, cpm::datetime_to_minutes(*run.base_result.project_finish), 40 * 60);
  const LocalDateTime expected = cpm::minutes_to_datetime(moved);
  EXPECT_EQ(result->scenario_finish, expected);
  EXPECT_EQ(result->finish_delta_days, days_between(run.base_result.project_finish, expected));
  EXPECT_GE(*result->finish_delta_days, 7.0);
  EXPECT_GT(result->comparison.summary.finish_later, 0u);
  EXPECT_EQ(result->comparison.a.label, "base");
  EXPECT_EQ(result->comparison.b.label, "late start");
}

TEST(RunScenario, FinishMeasuresAndMilestones) {
  EXPECT_EQ(days_between(at(2025, 1, 1), LocalDateTime{2025, 1, 3, 7, 0, 0, 0}), 2.29);  // 3300 minutes
  EXPECT_EQ(days_between(at(2025, 1, 1), LocalDateTime{2025, 1, 1, 0, 1, 30, 0}), 0.0);  // 90 seconds
  EXPECT_EQ(days_between(LocalDateTime{2025, 1, 1, 0, 0, 30, 0}, at(2025, 1, 1)), 0.0);  // -0 is 0
  EXPECT_EQ(days_between(at(2025, 1, 2), at(2025, 1, 1)), -1.0);
  EXPECT_FALSE(days_between(std::nullopt, at(2025, 1, 1)));

  // A small project whose P6 finish sits 1 minute 59 seconds after the engine's.
  Schedule s = testing::edit_fixture();
  for (Activity& a : s.activities) a.total_float_hrs.reset();
  s.activities[3].calendar_id = 2;  // the milestone's floats are days of its own calendar
  Activity undated = testing::activity(106, "M0", 0, ActivityKind::StartMilestone);
  s.activities.push_back(undated);
  wire::PreparedRun run = prepare(s, 1);
  ASSERT_TRUE(run.base_result.project_finish);
  LocalDateTime p6 = *run.base_result.project_finish;
  p6.minute += 1;
  p6.second = 59;
  run.stored_schedule.projects[0].scheduled_end = p6;
  const wire::Edit longer = edit(R"({"op":"duration","activity":"A1020","mode":"delta","value":1})");
  auto r = run_scenario(run, 1, std::span<const wire::Edit>(&longer, 1), "a", "b");
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_TRUE(r->engine_matches_p6);
  EXPECT_EQ(r->finish_delta_days, days_between(r->base_finish, r->scenario_finish));
  EXPECT_GT(*r->finish_delta_days, 0.0);
  ASSERT_EQ(r->milestones.size(), 2u);
  EXPECT_EQ(r->milestones[0].code, "M0");  // without logic it sits at the data date, before M1
  EXPECT_EQ(r->milestones[1].code, "M1");
  const Activity& m1 = run.engine_schedule.activities[3];
  ASSERT_TRUE(m1.total_float_hrs);
  EXPECT_EQ(r->milestones[1].base_float_days, *m1.total_float_hrs / 10.0);
  EXPECT_EQ(r->milestones[1].delta_days, r->finish_delta_days);
  run.stored_schedule.projects[0].scheduled_end->minute += 1;
  run.stored_schedule.projects[0].scheduled_end->second = 0;
  EXPECT_FALSE(run_scenario(run, 1, {}, "a", "b")->engine_matches_p6);  // exactly 2 minutes
  run.stored_schedule.projects[0].scheduled_end.reset();
  EXPECT_FALSE(run_scenario(run, 1, {}, "a", "b")->engine_matches_p6);

  // A data date edit shows the new data date; the base finish stays the base run's.
  const wire::Edit dd = edit(R"({"op":"dataDate","date":"2025-03-10T08:00:00"})");
  auto moved = run_scenario(run, 1, std::span<const wire::Edit>(&dd, 1), "a", "b");
  ASSERT_TRUE(moved.ok());
  EXPECT_EQ(moved->data_date, at(2025, 3, 10, 8));
  EXPECT_EQ(moved->base_finish, run.base_result.project_finish);
  EXPECT_GT(*moved->finish_delta_days, 0.0);
}

TEST(RunScenario, AnEngineFailureOnTheEditedCopyFailsTheRun) {
  wire::PreparedRun run = prepare(testing::edit_fixture(), 1);
  const wire::Edit huge = edit(R"({"op":"duration","activity":"A1000","mode":"set","value":1e300})");
  auto r = run_scenario(run, 1, std::span<const wire::Edit>(&huge, 1), "a", "b");
  ASSERT_FALSE(r.ok());
  EXPECT_FALSE(r.error().text().empty());
}

}  // namespace
}  // namespace norvo::planning
