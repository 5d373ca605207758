// turnaround_run through the command entry: settings texts, the recorded run, and a plan on takt.xer.
#include <filesystem>

#include "command_support.hpp"
#include "norvo/commands/service_call.hpp"

namespace norvo::commands {
namespace {

namespace fs = std::filesystem;
using testing::CommandTest;

// Drives turnaround_run by its command name with JSON arguments and judges it by its reply and by
// the runs it leaves in list_runs. Refused calls come first and must leave that list empty. A full
// run on an imported export is then checked field by field and matched to its stored summary.
// Repeating it with the same seed must give equal risk figures, and a call made after a stop
// request must fail without adding a run.
TEST_F(CommandTest, TurnaroundRefusals) {
  const int64_t dataset = import_two_projects();
  const Json ids = {{"datasetId", dataset}, {"projectId", 1}};
  struct Case {
    const char* config;
    const char* message;
  };
  const Case cases[] = {
      {R"({"shift": null})", "invalid turnaround settings: invalid type: null, expected a string"},
      {R"({"uncertainty": [10, 20]})", "invalid turnaround settings: invalid length 2, expected an array of length 3"},
      {R"({"scenarioId": 99})", "scenario 99 not found"},
      {"{}", "project has no data date; it cannot be scheduled"},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy of the ids, so one case's config can't leak into the
    // next.
    Json args = ids;
    args["config"] = Json::parse(c.config);
    EXPECT_EQ(fails("turnaround_run", args), c.message) << c.config;
  }
  EXPECT_EQ(fails("turnaround_run", {{"datasetId", dataset}}), "missing argument 'projectId'");
  // None of the refused calls above may leave a run behind.
  EXPECT_EQ(ok("list_runs"), Json::array());
}

TEST_F(CommandTest, TurnaroundOnTakt) {
  const fs::path path = fs::path(NORVO_FIXTURES_DIR) / "takt.xer";
  if (!fs::exists(path)) GTEST_SKIP() << "the P6 fixtures are not here: " << NORVO_FIXTURES_DIR;
  const Json imported = ok("import_xer_path", {{"path", path.string()}});
  Json args = {{"datasetId", imported["datasetId"]}, {"projectId", imported["projects"][0]["id"]}};
  args["config"] = Json::parse(R"({"shift": "24x7", "iterations": 200, "seed": 11, "productionLossPerHour": 250,
      "uncertainty": [-5, 0, 15],
      "emergent": {"scope": {"kind": "all"}, "probabilityPct": 20, "minPct": 0, "mlPct": 10, "maxPct": 40},
      "edits": [{"id": "ignored", "op": "dataDate", "date": "2030-01-01T00:00:00"}]})");
  const Json plan = ok("turnaround_run", args);
  for (const char* key :
       {"windowStart",  "windowEnd",    "windowHours", "currentFinish", "currentHours", "planFinish", "planHours",
        "overrunHours", "downtimeCost", "overrunCost", "shiftLabel",    "levelling",    "risked",     "shifts",
        "phases",       "milestones",   "edits",       "result",        "warnings",     "elapsedMs",  "runId"})
    EXPECT_TRUE(plan.contains(key)) << key;
  EXPECT_EQ(plan["shiftLabel"], "2 × 12 h shifts, 7 days (round the clock)");
  EXPECT_TRUE(plan["levelling"].is_null());
  // The config names no window, so the values measured against one, such as the overrun and the
  // on-time percentage, come back null rather than zero.
  EXPECT_TRUE(plan["windowEnd"].is_null());
  EXPECT_TRUE(plan["overrunHours"].is_null());
  ASSERT_TRUE(plan["risked"].is_object());
  EXPECT_TRUE(plan["risked"]["onTimePct"].is_null());
  EXPECT_EQ(plan["risked"]["percentiles"].size(), 101u);
  EXPECT_GT(plan["risked"]["emergentActivities"].get<int64_t>(), 0);
  EXPECT_FALSE(plan["shifts"].empty());
  EXPECT_FALSE(plan["phases"].empty());
  // The edits inside config have no effect: only the generated calendar edits come back.
  ASSERT_FALSE(plan["edits"].empty());
  // The loop would pass on an empty list, hence the assertion before it. The edit sent in with the
  // id "ignored" would fail the prefix check.
  for (const Json& e : plan["edits"]) EXPECT_TRUE(e["id"].get<std::string>().starts_with("ta-shift-")) << e;
  EXPECT_EQ(plan["result"]["outcomes"].size(), plan["edits"].size());
  EXPECT_LT(plan["planHours"].get<double>(), plan["currentHours"].get<double>());
  // The rate is productionLossPerHour from the config: a plan of 100 hours would cost 25000.
  EXPECT_DOUBLE_EQ(plan["downtimeCost"].get<double>(), plan["planHours"].get<double>() * 250);

  const Json runs = ok("list_runs");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0]["id"], plan["runId"]);
  EXPECT_EQ(runs[0]["runType"], "turnaround");
  const Json summary = runs[0]["summary"];
  EXPECT_EQ(summary["planFinish"], plan["planFinish"]);
  EXPECT_EQ(summary["p80"], plan["risked"]["p80"]);
  EXPECT_TRUE(summary["onTimePct"].is_null());
  EXPECT_TRUE(summary["windowHours"].is_null());
  EXPECT_EQ(summary["shift"], plan["shiftLabel"]);

  // The same seed answers the same figures.
  const Json again = ok("turnaround_run", args);
  // The risk part is compared alone, since runId and elapsedMs belong to one call. This call is
  // recorded too.
  EXPECT_EQ(again["risked"], plan["risked"]);

  // A shutdown stops the simulation: the call answers so, and records nothing.
  std::stop_source stop;
  shell_.stop = stop.get_token();
  stop.request_stop();
  EXPECT_EQ(fails("turnaround_run", args), std::string(kStoppedMessage));
  // Two runs are the two successful calls; the stopped one added none.
  EXPECT_EQ(ok("list_runs").size(), 2u);
}

}  // namespace
}  // namespace norvo::commands
