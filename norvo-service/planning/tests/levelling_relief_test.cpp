// Levelling keeps only the moves that relieve their resource: an over-allocation that travels along a
// chain with every move is given up on, not pushed out to the end of the day grid, on a small project
// and on wk2.xer with its own rates; and no activity is moved by an edit that would name another one.
#include <gtest/gtest.h>

#include "norvo/planning/resources_loading.hpp"
#include "norvo/planning/scenario_run.hpp"
#include "norvo/wire/levelling_result.hpp"
#include "norvo/wire/resource_loading.hpp"
#include "planner_fixture.hpp"

namespace norvo::planning {
namespace {

using namespace testing;

const wire::ResourceProfile* profile(const wire::ResourceLoading& loading, const std::string& code) {
  for (const wire::ResourceProfile& r : loading.resources)
    if (r.code == code) return &r;
  return nullptr;
}

// What every levelling must give: no more excess in all than before, less on every resource a move was
// made for, all the work still on the grid, and the levelled dates those of its own edits.
void expect_sound(const wire::PreparedRun& run, int64_t project, const wire::LevelConfig& config,
                  const wire::LevellingResult& levelled) {
  double before = 0.0, after = 0.0;
  for (const wire::ResourceProfile& r : levelled.before.resources) before += r.excess_units;
  for (const wire::ResourceProfile& r : levelled.after.resources) after += r.excess_units;
  EXPECT_LE(after, before + 1e-6);
  for (const wire::LevellingDelay& d : levelled.delays) {
    const wire::ResourceProfile* was = profile(levelled.before, d.resource);
    const wire::ResourceProfile* is = profile(levelled.after, d.resource);
    ASSERT_TRUE(was && is) << d.resource;
    EXPECT_LT(is->excess_units, was->excess_units) << d.code << " moved for " << d.resource;
  }
  ASSERT_EQ(levelled.after.resources.size(), levelled.before.resources.size());
  for (const wire::ResourceProfile& r : levelled.before.resources) {
    const wire::ResourceProfile* is = profile(levelled.after, r.code);
    ASSERT_TRUE(is) << r.code;
    EXPECT_NEAR(is->remaining_units, r.remaining_units, 1e-6 * std::max(1.0, r.remaining_units)) << r.code;
  }
  wire::LevelConfig edited = config;
  edited.edits.insert(edited.edits.end(), levelled.edits.begin(), levelled.edits.end());
  EXPECT_EQ(wire::resource_loading_to_json(run_resource_loading(run, project, edited)).dump(),
            wire::resource_loading_to_json(levelled.after).dump());
}

// Crew M (8 a day) works the chain A → B → C → D. A (12 hours, 1 unit an hour) hands over to B at noon
// on Tuesday; B, C and D (3 days each, 1.5 units an hour) each need 12 a day on their whole days, more
// than M has, so none of them fits anywhere. The hand-over days are over-allocated though no activity
// alone over-allocates them: A fits only past the whole chain, and the chain follows it there, with its
// hand-over days. X and Y, side by side on crew V (8 a day), are the over-allocation a move relieves.
Schedule travelling_chain(bool with_crew_v) {
  Schedule s = empty_project();
  add_resource(s, 1, "M");
  s.activities = {activity(1, "A", 12), activity(2, "B", 24), activity(3, "C", 24), activity(4, "D", 24)};
  assign(s, 1, 1, 12);
  for (int64_t id = 2; id <= 4; ++id) assign(s, id, 1, 36);
  link(s, 501, 1, 2);
  link(s, 502, 2, 3);
  link(s, 503, 3, 4);
  if (with_crew_v) {
    add_resource(s, 2, "V");
    s.activities.push_back(activity(11, "X", 8));
    s.activities.push_back(activity(12, "Y", 8));
    assign(s, 11, 2, 8);
    assign(s, 12, 2, 8);
  }
  return s;
}

TEST(LevellingRelief, AnOverAllocationThatTravelsWithTheChainIsGivenUpOn) {
  const wire::PreparedRun run = prepare(travelling_chain(true), 1);
  wire::LevelConfig config;
  config.limits = {{"1", 8.0}, {"2", 8.0}};
  auto levelled = run_levelling(run, 1, config, "base");
  ASSERT_TRUE(levelled.ok()) << levelled.error().text();
  // Moving A past the chain only carries its hand-over day along: it is taken back, and the day given up on.
  ASSERT_EQ(levelled->delays.size(), 1u);
  EXPECT_TRUE(levelled->delays[0].code == "X" || levelled->delays[0].code == "Y") << levelled->delays[0].code;
  EXPECT_EQ(levelled->delays[0].resource, "V");
  EXPECT_EQ(levelled->after.finish, levelled->before.finish);
  ASSERT_FALSE(levelled->unresolved.empty());
  EXPECT_EQ(levelled->unresolved[0], "M over-allocated on 04-Mar-25 \u2014 no activity can move");
  EXPECT_EQ(profile(levelled->after, "M")->excess_units, profile(levelled->before, "M")->excess_units);
  EXPECT_EQ(profile(levelled->after, "V")->overloaded_days, 0u);
  expect_sound(run, 1, config, *levelled);

  // Without V nothing stands: the reply is the one of a run where nothing may move at all.
  const wire::PreparedRun chain = prepare(travelling_chain(false), 1);
  config.limits = {{"1", 8.0}};
  auto none = run_levelling(chain, 1, config, "base");
  config.protected_codes = {"A", "B", "C", "D"};
  auto held = run_levelling(chain, 1, config, "base");
  ASSERT_TRUE(none.ok() && held.ok());
  EXPECT_TRUE(none->delays.empty());
  none->elapsed_ms = held->elapsed_ms = none->result.elapsed_ms = held->result.elapsed_ms = 0.0;
  EXPECT_EQ(wire::levelling_result_to_json(*none).dump(), wire::levelling_result_to_json(*held).dump());
}

// The real export with every resource at its own maximum units: its concrete crew's chain is the one
// above, and so are others. Moves that relieve stay; none pushes work decades out or off the grid.
TEST(LevellingRelief, Wk2AtItsOwnRatesIsLevelledWithinItsWorkLaidEndToEnd) {
  auto s = read_fixture("wk2.xer");
  if (!s) GTEST_SKIP() << "the P6 fixtures are not here: " << NORVO_FIXTURES_DIR;
  const int64_t project = s->projects.at(0).id;
  const wire::PreparedRun run = prepare(*s, project);
  // All the project's remaining work one activity after another: its hours in days of 8 hours, five
  // working days to a calendar week (3,068 calendar days).
  double hours = 0.0;
  for (const Activity& a : run.engine_schedule.activities)
    if (a.project_id == project && a.status != ActivityStatus::Completed) hours += a.remaining_duration_hrs;
  const double end_to_end_days = hours / 8.0 * 7.0 / 5.0;
  ASSERT_GT(end_to_end_days, 3000.0);

  const wire::LevelConfig config;
  auto levelled = run_levelling(run, project, config, "base");
  ASSERT_TRUE(levelled.ok()) << levelled.error().text();
  EXPECT_FALSE(levelled->delays.empty());
  for (const wire::LevellingDelay& d : levelled->delays) EXPECT_LT(d.delay_days, end_to_end_days) << d.code;
  ASSERT_TRUE(levelled->before.finish && levelled->after.finish);
  const auto grown = days_between(levelled->before.finish, levelled->after.finish);
  ASSERT_TRUE(grown);
  EXPECT_GE(*grown, 0.0);
  EXPECT_LT(*grown, end_to_end_days);
  EXPECT_LT(levelled->iterations, 400u);
  expect_sound(run, project, config, *levelled);
}

// Edits name activities by Activity ID, trimmed of white space, and the later of two equal IDs takes
// the edit: A1060 twice, and " C" with a blank before it, cannot be told apart by an edit, so they stay
// where they are and B alone moves. All four run side by side on R (8 a day), each needing 8 a day.
TEST(LevellingRelief, ActivitiesAnEditCannotNameAreKeptInPlace) {
  Schedule s = empty_project();
  add_resource(s, 1, "R");
  s.activities = {activity(1, "A1060", 16), activity(2, "A1060", 16), activity(3, "B", 16), activity(4, " C", 16)};
  for (int64_t id = 1; id <= 4; ++id) assign(s, id, 1, 16);
  const wire::PreparedRun run = prepare(s, 1);
  wire::LevelConfig config;
  config.limits = {{"1", 8.0}};
  auto levelled = run_levelling(run, 1, config, "base");
  ASSERT_TRUE(levelled.ok()) << levelled.error().text();
  ASSERT_EQ(levelled->delays.size(), 1u);
  EXPECT_EQ(levelled->delays[0].code, "B");
  ASSERT_EQ(levelled->edits.size(), 1u);
  EXPECT_EQ(levelled->edits[0].id, "lvl-B");
  EXPECT_EQ(levelled->warnings, (std::vector<std::string>{"3 activities are kept in place, as their Activity ID does "
                                                          "not name one activity of the project: \" C\", \"A1060\""}));
  EXPECT_EQ(levelled->unresolved,
            (std::vector<std::string>{"R over-allocated on 03-Mar-25 \u2014 no activity can move",
                                      "R over-allocated on 04-Mar-25 \u2014 no activity can move"}));
  expect_sound(run, 1, config, *levelled);

  // Protected or started, they are kept in place for that, and no warning is given.
  config.protected_codes = {"A1060"};
  s.activities[3].actual_start = at(2025, 3, 3, 8);
  s.activities[3].status = ActivityStatus::InProgress;
  auto held = run_levelling(prepare(s, 1), 1, config, "base");
  ASSERT_TRUE(held.ok());
  EXPECT_TRUE(held->warnings.empty());
}

}  // namespace
}  // namespace norvo::planning
