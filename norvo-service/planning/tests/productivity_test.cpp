// Productivity factor edits, hours per day, the productivity run and observed productivity, by hand.
#include <gtest/gtest.h>

#include "norvo/planning/optimise_helpers.hpp"
#include "norvo/planning/productivity_insights.hpp"
#include "norvo/planning/productivity_run.hpp"
#include "norvo/wire/json.hpp"
#include "planner_fixture.hpp"

namespace norvo::planning {
namespace {

using namespace testing;

wire::ProductivityFactor factor(std::string id, double pct, bool enabled = true) {
  wire::ProductivityFactor f;
  f.id = std::move(id);
  f.label = "Group " + f.id;
  f.scope.kind = "all";
  f.factor_pct = pct;
  f.enabled = enabled;
  return f;
}

TEST(ProductivityFactorEdit, AcceptedFactorsAndTheirPercent) {
  struct Case {
    double pct;
    bool enabled;
    std::optional<double> edit_pct;
  };
  const Case cases[] = {{80, true, 25.0},   {125, true, -20.0},     {110, true, -9.09}, {50, true, 100.0},
                        {200, true, -50.0}, {100.00001, true, 0.0}, {100, true, {}},    {100.0000000001, true, {}},
                        {0, true, {}},      {-5, true, {}},         {80, false, {}}};
  for (const Case& c : cases) {
    const auto edit = productivity_factor_edit(factor("g", c.pct, c.enabled));
    ASSERT_EQ(edit.has_value(), c.edit_pct.has_value()) << c.pct;
    if (!edit) continue;
    EXPECT_EQ(edit->id, "prod-g");
    EXPECT_EQ(std::get<wire::BulkDurationEdit>(edit->op).pct, *c.edit_pct) << c.pct;
  }
  EXPECT_EQ(productivity_factor_edit(factor("g", 80))->note, "Group g at 80% productivity");
  EXPECT_EQ(productivity_factor_edit(factor("g", 112.5))->note, "Group g at 112.5% productivity");
  const auto edits = collect_factor_edits({factor("a", 80), factor("b", 100), factor("c", 50)});
  ASSERT_EQ(edits.size(), 2u);
  EXPECT_EQ(edits[0].id, "prod-a");
  EXPECT_EQ(edits[1].id, "prod-c");
}

TEST(HoursPerDay, TheDefaultCalendarElseEight) {
  Schedule s = empty_project();
  s.calendars[0].hours_per_day = 10;
  EXPECT_EQ(hours_per_day_context(s, 1).default_hours_per_day, 10.0);
  s.calendars[0].hours_per_day = 0;
  EXPECT_EQ(hours_per_day_context(s, 1).default_hours_per_day, 8.0);
  s.calendars[0].hours_per_day = 10;
  EXPECT_EQ(hours_per_day_context(s, 99).default_hours_per_day, 8.0);
}

// Two 40-hour labour tasks of 500 each in a row, and three completed tasks planned at 400 hours in all
// that took 396 working hours.
Schedule labour_project() {
  Schedule s = empty_project();
  s.activities = {activity(1, "A", 40), activity(2, "B", 40)};
  link(s, 10, 1, 2);
  add_resource(s, 5, "LAB");
  assign(s, 1, 5, 40, 500);
  assign(s, 2, 5, 40, 500);
  const double planned[] = {80, 160, 160};
  for (int i = 0; i < 3; ++i) {
    Activity done =
        activity(20 + i, "D" + std::to_string(i), planned[i], ActivityKind::Task, ActivityStatus::Completed);
    done.remaining_duration_hrs = 0;
    s.activities.push_back(done);
  }
  // 76, 160 and 160 working hours from Monday 2025-01-06 08:00.
  s.activities[2].actual_start = at(2025, 1, 6, 8);
  s.activities[2].actual_finish = at(2025, 1, 17, 12);
  s.activities[3].actual_start = at(2025, 1, 6, 8);
  s.activities[3].actual_finish = at(2025, 2, 3, 8);  // 4 weeks: 160 hours
  s.activities[4].actual_start = at(2025, 1, 6, 8);
  s.activities[4].actual_finish = at(2025, 2, 3, 8);
  return s;
}

TEST(Productivity, GroupsTotalsEditsAndTheScenario) {
  Schedule s = labour_project();
  const wire::PreparedRun run = prepare(s, 1);
  wire::ProductivityFactor tasks = factor("t", 80);
  tasks.scope = wire::Scope{"activities", {}, {}, {"A", "B"}, {}, {}};
  auto result = run_productivity(run, 1, {tasks, factor("off", 90, false), factor("zero", 0)}, {}, "base");
  ASSERT_TRUE(result.ok()) << result.error().text();
  ASSERT_EQ(result->groups.size(), 1u);
  const auto& g = result->groups[0];
  EXPECT_EQ(g.activities, 2u);
  EXPECT_EQ(g.remaining_days_before, 10.0);
  EXPECT_EQ(g.remaining_days_after, 12.5);
  EXPECT_EQ(g.labour_cost_before, 1000.0);
  EXPECT_EQ(g.labour_cost_after, 1250.0);
  EXPECT_TRUE(result->cost_data);
  EXPECT_EQ(result->labour_cost_before, 1000.0);
  EXPECT_EQ(result->labour_cost_after, 1250.0);
  ASSERT_EQ(result->edits.size(), 1u);
  EXPECT_EQ(std::get<wire::BulkDurationEdit>(result->edits[0].op).pct, 25.0);
  // Ten days become twelve and a half: the finish moves from Friday 2025-03-14 17:00 to Wednesday 12:00.
  EXPECT_EQ(result->result.base_finish, at(2025, 3, 14, 17));
  EXPECT_EQ(result->result.scenario_finish, at(2025, 3, 19, 12));
  EXPECT_EQ(result->result.edits_applied, 1u);

  // Two groups over one activity: each row at its own ratio, the totals at the product.
  wire::ProductivityFactor a80 = tasks, a50 = tasks;
  a80.scope.activities = a50.scope.activities = {"A"};
  a50.factor_pct = 50;
  s.assignments[1].remaining_cost = 0;
  auto both = run_productivity(prepare(s, 1), 1, {a80, a50}, {}, "base");
  ASSERT_TRUE(both.ok());
  EXPECT_EQ(both->labour_cost_before, 500.0);
  EXPECT_EQ(both->labour_cost_after, 1250.0);
}

TEST(Productivity, ObservedNeedsThreeCompletedActivitiesWithWorkingTime) {
  Schedule s = labour_project();
  wire::ProductivityFactor done = factor("d", 100);
  done.scope = wire::Scope{"activities", {}, {}, {"D0", "D1", "D2"}, {}, {}};
  // D0: Monday 6 January 08:00 to Friday 17 January 12:00 is 9 days and a half day: 76 hours.
  const auto observed = observed_productivity(s, 1, done);
  ASSERT_TRUE(observed);
  EXPECT_EQ(observed->completed, 3u);
  EXPECT_EQ(observed->factor_pct, 101.01);  // 400 planned / (76 + 160 + 160) actual hours
  s.activities[2].actual_finish.reset();
  EXPECT_FALSE(observed_productivity(s, 1, done));
  s.activities[2].actual_finish = at(2025, 1, 11, 8);  // a Saturday: 40 working hours
  s.activities[3].actual_finish = at(2025, 1, 4, 10);  // before its start: nothing counted
  EXPECT_FALSE(observed_productivity(s, 1, done));
}

// Completed work is measured only where its planned duration is the working time of its planned span on
// its own calendar, as P6 holds it; a stray duration or a plan made on other working time would otherwise
// decide the whole ratio.
TEST(Productivity, ObservedCountsOnlyWorkPlannedOnItsOwnCalendar) {
  Schedule s = labour_project();
  // The three measured tasks carry the planned dates P6 gives them (D0 a minute off, as exports round).
  s.activities[2].planned_start = at(2025, 1, 6, 8);
  s.activities[2].planned_finish = at(2025, 1, 20, 8, 1);
  for (int i : {3, 4}) {
    s.activities[i].planned_start = at(2025, 1, 6, 8);
    s.activities[i].planned_finish = at(2025, 2, 3, 8);
  }
  auto stray = [&](int64_t id, double hours, LocalDateTime finish) {
    Activity a = activity(id, "X" + std::to_string(id), hours, ActivityKind::Task, ActivityStatus::Completed);
    a.remaining_duration_hrs = 0;
    a.planned_start = a.actual_start = at(2025, 1, 6, 8);
    a.planned_finish = finish;
    a.actual_finish = at(2025, 1, 7, 17);  // sixteen working hours
    s.activities.push_back(a);
  };
  stray(30, 80'000, at(2025, 1, 7, 17));  // a stray duration over two planned days
  stray(31, 48, at(2025, 1, 7, 17));      // planned round the clock, now on the 8-hour calendar
  Activity effort = activity(32, "LOE", 900, ActivityKind::LevelOfEffort, ActivityStatus::Completed);
  effort.actual_start = at(2025, 1, 6, 8);
  effort.actual_finish = at(2025, 1, 7, 17);
  s.activities.push_back(effort);
  stray(33, 16, at(2025, 1, 7, 17));  // planned as it went: counted
  const auto observed = observed_productivity(s, 1, factor("d", 100));
  ASSERT_TRUE(observed);
  EXPECT_EQ(observed->completed, 4u);
  EXPECT_EQ(observed->factor_pct, 100.97);  // (400 + 16) planned / (396 + 16) actual hours
}

TEST(ProductivityInsights, GroupsInOrderAndOnlyThoseThatCanBeMeasured) {
  Schedule s = labour_project();
  for (int64_t id : {20, 21, 22}) assign(s, id, 5, 10);
  add_resource(s, 6, "IDLE");
  assign(s, 1, 6, 10);  // open work only: nothing to measure
  s.wbs = {WbsNode{10, 1, std::nullopt, "P1", "Project", 0, true}, WbsNode{11, 1, 10, "AREA", "Area", 0, false},
           WbsNode{12, 1, 11, "DEEP", "Below", 0, false}};
  for (auto& a : s.activities) a.wbs_id = a.id >= 20 ? 12 : 11;
  s.code_types = {ActivityCodeType{1, "Phase", {}, {}, 0}};
  s.codes = {ActivityCode{3, 1, {}, "P1", "First", 0}, ActivityCode{4, 9, {}, "X", "No type", 0}};
  for (int64_t id : {20, 21, 22}) {
    s.code_assignments.push_back(ActivityCodeAssignment{id, 1, 3, 1});
    s.code_assignments.push_back(ActivityCodeAssignment{id, 9, 4, 1});
  }
  const auto insights = [&s] {
    wire::ReplyOut out;
    write_productivity_insights(out, s, 1);
    return std::move(out).take();
  };
  const std::string text = insights();
  const wire::Json report = wire::Json::parse(text);
  std::vector<std::string> labels;
  for (const auto& row : report)
    labels.push_back(row["group"].get<std::string>() + "|" + row["label"].get<std::string>());
  EXPECT_EQ(labels,
            (std::vector<std::string>{"Project|All completed work", "Resource|LAB Resource LAB",
                                      "Activity code|Phase: P1 First", "Activity code|: X No type", "WBS|AREA Area"}));
  EXPECT_EQ(report[0]["observed"], wire::Json::parse(R"({"completed":3,"factorPct":101.01})"));
  EXPECT_EQ(report[1]["scope"]["resourceId"], 5);
  EXPECT_EQ(
      text,
      R"([{"group":"Project","label":"All completed work","observed":{"completed":3,"factorPct":101.01},"scope":{)"
      R"("activities":[],"calendarId":null,"codeId":null,"kind":"all","resourceId":null,"wbsId":null}},{"group":")"
      R"(Resource","label":"LAB Resource LAB","observed":{"completed":3,"factorPct":101.01},"scope":{"activities")"
      R"(:[],"calendarId":null,"codeId":null,"kind":"resource","resourceId":5,"wbsId":null}},{"group":"Activity c)"
      R"(ode","label":"Phase: P1 First","observed":{"completed":3,"factorPct":101.01},"scope":{"activities":[],"c)"
      R"(alendarId":null,"codeId":3,"kind":"code","resourceId":null,"wbsId":null}},{"group":"Activity code","labe)"
      R"(l":": X No type","observed":{"completed":3,"factorPct":101.01},"scope":{"activities":[],"calendarId":nul)"
      R"(l,"codeId":4,"kind":"code","resourceId":null,"wbsId":null}},{"group":"WBS","label":"AREA Area","observed)"
      R"(":{"completed":3,"factorPct":101.01},"scope":{"activities":[],"calendarId":null,"codeId":null,"kind":"wb)"
      R"(s","resourceId":null,"wbsId":11}}])");

  s.activities[2].actual_finish.reset();  // two measurable activities are not enough
  EXPECT_EQ(insights(), "[]");
}

}  // namespace
}  // namespace norvo::planning
