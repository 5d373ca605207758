// Schedule compression on small projects worked out by hand, and the fast path against the replayed
// edits on the real exports.
#include <gtest/gtest.h>

#include "norvo/planning/compression_run.hpp"
#include "planner_fixture.hpp"

namespace norvo::planning {
namespace {

using namespace testing;

// A (5 days, labour 500) then B (5 days, labour 1000), FS; C (3 days) beside them with float.
// The base finish is Friday 2025-03-14 17:00.
Schedule chain() {
  // Forty hours are five 8-hour days, so A's labour comes to 100 a day and B's to 200; the crash
  // costs expected below, 50 and 100 a day, are half of these. A and B together take ten working
  // days against C's three, so shortening C cannot bring the finish forward.
  Schedule s = empty_project();
  s.activities = {activity(1, "A", 40), activity(2, "B", 40), activity(3, "C", 24)};
  link(s, 10, 1, 2);
  add_resource(s, 5, "LAB");
  assign(s, 1, 5, 40, 500);
  assign(s, 2, 5, 40, 1000);
  return s;
}

// Edits are compared as JSON, so one comparison covers the id, note, operation and values
// together.
wire::Json edit_json(const wire::Edit& e) { return wire::edit_to_json(e); }

// Three changes could save the day, at 50 (crash A), 80 (overlap the link) and 100 (crash B). The
// test follows the cheapest one through the step, the action, the edit and the replayed result.
TEST(Compression, CrashesTheCheapestLongestPathActivityFirst) {
  const wire::PreparedRun run = prepare(chain(), 1);
  wire::CompressionConfig config;
  config.days_to_save = 1;
  config.fast_track_cost_per_day = 80;  // crash A costs 50 a day, B 100, the link 80
  auto r = run_compression(run, 1, config, "base");
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(r->base_finish, at(2025, 3, 14, 17));
  // Days to save are counted back from the base finish: Friday 17:00 less one day is Thursday
  // 17:00.
  EXPECT_EQ(r->target, at(2025, 3, 13, 17));
  EXPECT_EQ(r->stop_reason, "target reached");
  ASSERT_EQ(r->steps.size(), 1u);
  EXPECT_EQ(r->steps[0].kind, "crash");
  EXPECT_EQ(r->steps[0].detail, "A Task A \u22121.0d");
  EXPECT_EQ(r->steps[0].gain_days, 1.0);
  EXPECT_EQ(r->steps[0].cost, 50.0);
  ASSERT_EQ(r->actions.size(), 1u);
  EXPECT_EQ(r->actions[0].detail, "remaining 5.0d \u2192 4.0d");
  EXPECT_EQ(r->actions[0].cost, 50.0);
  ASSERT_EQ(r->edits.size(), 1u);
  EXPECT_EQ(edit_json(r->edits[0]), wire::Json::parse(R"({"id":"crash-A","enabled":true,"event":null,
      "note":"Schedule Compression: crash","op":"duration","activity":"A","mode":"set","value":4.0})"));
  EXPECT_TRUE(r->met);
  EXPECT_EQ(r->achieved_finish, at(2025, 3, 13, 17));
  EXPECT_EQ(r->days_saved, 1.0);
  EXPECT_EQ(r->direct_cost, 50.0);
  EXPECT_TRUE(r->cost_data);
  // The curve holds the base point and one point per step, so index 1 is the state after crashing
  // A.
  ASSERT_EQ(r->curve.size(), 2u);
  EXPECT_EQ(r->curve[1].direct_cost, 50.0);
  // The base and the crash of A; the dearer crash of B and the overlap are not evaluated.
  EXPECT_EQ(r->evaluations, 2u);

  config.indirect_cost_per_day = 120;
  auto saving = run_compression(run, 1, config, "base");
  ASSERT_TRUE(saving.ok());
  // One day saved at 120 a day; the net cost is then 50 - 120 = -70, and a negative net cost means
  // the compression pays for itself.
  EXPECT_EQ(saving->indirect_saving, 120.0);
  EXPECT_EQ(saving->net_cost, -70.0);
}

// Overlapping by 10% moves B forward by half a day, 4 working hours. The finish goes from Friday
// 17:00 to 12:00, five clock hours because the hour from 12:00 to 13:00 is not worked. That passes
// the target of 0.2 days, or 4.8 hours, in one step.
TEST(Compression, FastTracksWhenTheLinkIsCheaper) {
  const wire::PreparedRun run = prepare(chain(), 1);
  wire::CompressionConfig config;
  config.days_to_save = 0.2;
  config.fast_track_cost_per_day = 10;
  auto r = run_compression(run, 1, config, "base");
  ASSERT_TRUE(r.ok()) << r.error().text();
  ASSERT_EQ(r->steps.size(), 1u);
  EXPECT_EQ(r->steps[0].kind, "fast-track");
  EXPECT_EQ(r->steps[0].detail, "A \u2192 B overlap 10%");
  EXPECT_EQ(r->steps[0].finish, at(2025, 3, 14, 12));
  // Gains are elapsed days rounded to two decimals: 5 / 24 = 0.208 gives 0.21. The cost below
  // follows from the rounded gain, 0.21 x 10 = 2.1.
  EXPECT_EQ(r->steps[0].gain_days, 0.21);
  EXPECT_EQ(r->steps[0].cost, 2.1);
  ASSERT_EQ(r->actions.size(), 1u);
  EXPECT_EQ(r->actions[0].code, "A \u2192 B");
  EXPECT_EQ(r->actions[0].name, "Task A \u2192 Task B");
  EXPECT_EQ(r->actions[0].detail, "FS \u2192 SS, start 4.5d after predecessor starts (10% overlap)");
  // The FS link becomes SS, so the lag now counts from A's start: 90% of A's 5 days is 4.5.
  EXPECT_EQ(r->actions[0].after_days, 4.5);
  ASSERT_EQ(r->edits.size(), 1u);
  EXPECT_EQ(edit_json(r->edits[0]), wire::Json::parse(R"({"id":"ft-A-B","enabled":true,"event":null,
      "note":"Schedule Compression: fast-track 10%","op":"modifyRelationship","pred":"A","succ":"B",
      "kind":"SS","lagDays":4.5})"));
  // The replayed edit gives the evaluated schedule.
  EXPECT_EQ(r->result.scenario_finish, r->steps.back().finish);
  EXPECT_TRUE(r->met);
}

// A one-day predecessor whose finish-to-start link waits 261 working days: overlapping it by 10 %
// may bring the successor forward by a tenth of that day, never by part of the waiting time.
TEST(Compression, FastTrackKeepsTheLinksOwnLag) {
  Schedule s = empty_project();
  s.activities = {activity(1, "A", 8), activity(2, "B", 40)};
  // The lag is given in hours, hence 261 days times 8.
  link(s, 10, 1, 2, RelationshipKind::FS, 261 * 8.0);
  const wire::PreparedRun run = prepare(s, 1);
  wire::CompressionConfig config;
  config.days_to_save = 0.01;
  // With crashing off, the step has to be an overlap, and a single step keeps the gain to one 10%
  // share.
  config.crash = false;
  config.max_steps = 1;
  auto r = run_compression(run, 1, config, "base");
  ASSERT_TRUE(r.ok()) << r.error().text();
  ASSERT_EQ(r->steps.size(), 1u);
  EXPECT_EQ(r->steps[0].kind, "fast-track");
  EXPECT_GT(r->steps[0].gain_days, 0.0);
  // A tenth of an 8-hour day is 0.8 hours, or 0.033 elapsed days; the added 0.005 allows for
  // rounding to two decimals.
  EXPECT_LE(r->steps[0].gain_days, 0.1 * 8.0 / 24.0 + 0.005);  // 0.8 working hours
  EXPECT_LE(r->days_saved, 0.1 * 8.0 / 24.0 + 0.005);
  ASSERT_EQ(r->edits.size(), 1u);
  // The link's own 261 days stay whole and 0.9 of A's one day is added. Taking 10% off the full
  // 262 days would give 235.8 and pull B forward by weeks.
  EXPECT_EQ(edit_json(r->edits[0])["lagDays"], 261.9);
  EXPECT_EQ(r->result.scenario_finish, r->steps.back().finish);
}

// The cases share one prepared run and differ in their config, so a changed stop reason or warning
// comes from the settings alone.
TEST(Compression, StopReasonsAndWarnings) {
  const wire::PreparedRun run = prepare(chain(), 1);
  struct Case {
    const char* what;
    std::function<void(wire::CompressionConfig&)> set;
    const char* stop;
    size_t steps;
    std::vector<std::string> warnings;
  };
  // A negative number of days puts the target after the base finish, which therefore already meets
  // it: no step is taken, yet the curve keeps its base point. The untouched config has no target
  // at all and ends with a warning and an empty curve.
  const Case cases[] = {
      {"target after the base", [](auto& c) { c.days_to_save = -2; }, "target reached", 0, {}},
      {"no target", [](auto&) {}, "no target", 0, {"Set a target date or the number of days to save"}},
      {"one step allowed",
       [](auto& c) {
         c.days_to_save = 1;
         // A limit of zero still allows one step, as the expected count of 1 shows.
         c.max_steps = 0;
         c.crash_premium_pct = 0;
       },
       "step limit reached",
       1,
       {}},
      {"nothing may change",
       [](auto& c) {
         c.days_to_save = 1;
         c.crash = false;
         c.fast_track = false;
       },
       "no more changes available on the critical path within the limits",
       0,
       {}},
      {"protected, with a code the project lacks",
       [](auto& c) {
         c.days_to_save = 1;
         // Codes are matched without the white space around them, so " A " protects A. The warning
         // quotes the code as it was given, which is why its text has double spaces around Z. With
         // A and B protected, neither a crash nor their link remains.
         c.protected_codes = {" A ", "B", " Z "};
       },
       "no more changes available on the critical path within the limits",
       0,
       {"Protected activity  Z  not found"}},
  };
  for (const Case& c : cases) {
    wire::CompressionConfig config;
    c.set(config);
    auto r = run_compression(run, 1, config, "base");
    ASSERT_TRUE(r.ok()) << c.what;
    EXPECT_EQ(r->stop_reason, c.stop) << c.what;
    EXPECT_EQ(r->steps.size(), c.steps) << c.what;
    EXPECT_EQ(r->warnings, c.warnings) << c.what;
    // An early exit has no curve; otherwise the base point comes first.
    EXPECT_EQ(r->curve.size(), std::string(c.stop) == "no target" ? 0 : c.steps + 1) << c.what;
  }
}

// Saving 60 days is out of reach for a chain of ten working days, so the run goes on until no
// change is left and would show a duration pushed below zero.
TEST(Compression, NeverCrashesBelowZeroAndWarnsWithoutLabourCost) {
  Schedule s = chain();
  // Without assignments there is no labour to derive a crash cost from, which brings the warning,
  // the false cost_data and the zero direct cost.
  s.assignments.clear();
  const wire::PreparedRun run = prepare(s, 1);
  wire::CompressionConfig config;
  config.days_to_save = 60;
  config.fast_track = false;
  // 150% of 5 days would be 7.5 days off, leaving -2.5 if nothing stopped it.
  config.max_crash_pct = 150;  // no range check: durations still stop at zero
  auto r = run_compression(run, 1, config, "base");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->warnings, (std::vector<std::string>{"No labour cost in this project and no crash cost per day set: "
                                                   "crashing is ranked by duration only and shown at zero cost"}));
  EXPECT_FALSE(r->cost_data);
  EXPECT_FALSE(r->met);
  // std::get throws on an edit of another kind; with fast-tracking off, the edits here are all
  // durations.
  for (const auto& e : r->edits) EXPECT_GE(std::get<wire::DurationEdit>(e.op).value, 0.0) << e.id;
  EXPECT_EQ(r->direct_cost, 0.0);
}

// X and Y have equal lengths and no link, so both set the finish. Shortening one alone gains
// nothing because the other still holds it; the pair has to be crashed in one step.
TEST(Compression, ParallelPathsCrashTogether) {
  Schedule s = empty_project();
  s.activities = {activity(1, "X", 40), activity(2, "Y", 40)};
  const wire::PreparedRun run = prepare(s, 1);
  wire::CompressionConfig config;
  config.days_to_save = 1;
  auto r = run_compression(run, 1, config, "base");
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r->steps.size(), 1u);
  EXPECT_EQ(r->steps[0].kind, "crash-parallel");
  EXPECT_EQ(r->steps[0].detail, "2 activities on parallel critical paths");
  // One step can write several edits, here one for each of X and Y.
  EXPECT_EQ(r->edits.size(), 2u);
  EXPECT_EQ(r->evaluations, 4u);  // the base, two single crashes, the combined one
  EXPECT_EQ(r->result.scenario_finish, r->steps[0].finish);
}

// The fast path's last finish equals the engine's one-shot pass over the schedule with the edits replayed.
TEST(Compression, FastPathEqualsTheReplayedEditsOnRealExports) {
  for (const char* name : {"takt.xer", "wk2.xer"}) {
    const auto whole = read_fixture(name);
    // The skip leaves the whole test, so a missing first export means the second is not tried
    // either.
    if (!whole) GTEST_SKIP() << "the P6 fixtures are not here: " << NORVO_FIXTURES_DIR;
    const int64_t project = whole->projects.at(0).id;
    const wire::PreparedRun run = prepare(*whole, project);
    // Crashing costs 100 a day throughout. At 0 an overlap is the cheaper change and at 1e6 a
    // crash is, so both kinds of edit get replayed.
    for (double fast_track_cost : {0.0, 1e6}) {
      wire::CompressionConfig config;
      config.days_to_save = 20;
      config.crash_cost_per_day = 100;
      config.fast_track_cost_per_day = fast_track_cost;
      auto r = run_compression(run, project, config, "base");
      ASSERT_TRUE(r.ok()) << name;
      // This has to hold before steps.back() is read below, which is undefined on an empty list.
      ASSERT_FALSE(r->steps.empty()) << name << " " << r->stop_reason;
      EXPECT_EQ(r->result.scenario_finish, r->steps.back().finish) << name << " " << fast_track_cost;
      // An edit that fails in the replay changes nothing, so the finishes could agree by chance
      // without this check.
      EXPECT_EQ(r->result.edits_failed, 0u) << name;
    }
  }
}

}  // namespace
}  // namespace norvo::planning
