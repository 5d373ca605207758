// The planner commands through the command entry, on wk2.xer (resources, rates and labour costs).
#include <filesystem>

#include "command_support.hpp"

namespace norvo::commands {
namespace {

namespace fs = std::filesystem;

// The fixture adds a single import helper to CommandTest. Tests call commands by name, through ok
// for the reply or fails for the error text. The first test chains five planning commands on one
// imported project, and the finish that compression achieves becomes the target of recovery. The
// second sends malformed configs on a small two-project dataset and compares whole messages.
class PlannerCommands : public testing::CommandTest {
 protected:
  // The dataset and project of wk2.xer; none when the fixtures are not here.
  std::optional<std::pair<int64_t, int64_t>> import_wk2() {
    const fs::path path = fs::path(NORVO_FIXTURES_DIR) / "wk2.xer";
    if (!fs::exists(path)) return std::nullopt;
    Json r = ok("import_xer_path", {{"path", path.string()}});
    // A reply without datasetId gives -1 here, while a reply without projects throws at the next
    // line.
    const int64_t dataset = r.value("datasetId", int64_t{-1});
    const Json projects = r.at("projects");
    return std::pair{dataset, projects.at(0).at("id").get<int64_t>()};
  }
};

TEST_F(PlannerCommands, LoadingLevellingAndProductivityOnWk2) {
  const auto wk2 = import_wk2();
  // The skip has to happen here because GTEST_SKIP returns from a void function, which the
  // value-returning helper is not.
  if (!wk2) GTEST_SKIP() << "the P6 fixtures are not here: " << NORVO_FIXTURES_DIR;
  const auto [dataset, project] = *wk2;
  const Json ids = {{"datasetId", dataset}, {"projectId", project}};

  const Json loading = ok("resource_loading", ids);
  ASSERT_TRUE(loading.contains("resources"));
  ASSERT_FALSE(loading["resources"].empty());
  // A runId marks a recorded run. Loading answers without one, unlike levelling, compression and
  // recovery below.
  EXPECT_FALSE(loading.contains("runId"));
  const Json first = loading["resources"][0];
  // Demand and capacity run parallel to periods, so an index into one is valid in the others.
  EXPECT_EQ(first["demand"].size(), loading["periods"].size());
  EXPECT_EQ(first["capacity"].size(), loading["periods"].size());

  // Against the resources' own P6 rates (their sequential chains cannot be levelled against a limit below
  // one activity's own demand): levelling moves work and records its run.
  Json args = ids;
  args["config"] = {{"maxIterations", 300}};
  const Json levelled = ok("resource_level", args);
  EXPECT_TRUE(levelled.contains("runId"));
  EXPECT_FALSE(levelled["delays"].empty()) << levelled["unresolved"].dump();
  EXPECT_EQ(levelled["edits"].size(), levelled["delays"].size());
  EXPECT_LE(levelled["iterations"].get<int64_t>(), 300);
  // The start value lies above any real delay, so the first comparison passes. After that no delay
  // may exceed the one before it: 5, 5, 3 passes and 3, 5 fails.
  double last = 1e300;
  for (const Json& d : levelled["delays"]) {
    EXPECT_LE(d["delayDays"].get<double>(), last);
    last = d["delayDays"].get<double>();
  }

  Json prod = ids;
  prod["config"] = {
      {"factors", Json::parse(R"([{"id":"all","label":"All work","scope":{"kind":"all"},"factorPct":80}])")}};
  const Json unrecorded = ok("productivity_run", prod);
  EXPECT_FALSE(unrecorded.contains("runId"));
  EXPECT_TRUE(unrecorded["costData"].get<bool>());
  // Lowering productivity to 80 percent on all work must raise the labour cost, so swapped before
  // and after values would fail here.
  EXPECT_GT(unrecorded["labourCostAfter"].get<double>(), unrecorded["labourCostBefore"].get<double>());
  // Productivity records only on request: the same config gave no runId above.
  prod["record"] = true;
  EXPECT_TRUE(ok("productivity_run", prod).contains("runId"));

  Json compress = ids;
  compress["config"] = {{"daysToSave", 10}, {"crashCostPerDay", 50}};
  const Json compressed = ok("compression_run", compress);
  EXPECT_TRUE(compressed.contains("runId"));
  EXPECT_FALSE(compressed["steps"].empty());
  // The reported finish must be the one the last step reached, so the step list and the summary
  // cannot drift apart.
  EXPECT_EQ(compressed["result"]["scenarioFinish"], compressed["steps"].back()["finish"]);

  Json recover = ids;
  // The target comes from the compression reply, so this call has to stay after that one.
  recover["config"] = {{"target", compressed["achievedFinish"]}, {"productivityGainPct", 10}, {"maxSteps", 20}};
  const Json recovery = ok("recovery_run", recover);
  EXPECT_TRUE(recovery.contains("runId"));
  ASSERT_FALSE(recovery["strategies"].empty());
  EXPECT_EQ(recovery["strategies"][0]["rank"], 1);
}

TEST_F(PlannerCommands, ConfigurationErrors) {
  const int64_t dataset = import_two_projects();
  const Json ids = {{"datasetId", dataset}, {"projectId", 1}};
  struct Case {
    const char* cmd;
    const char* config;
    const char* message;
  };
  // Configs stay as JSON text so that each value keeps its exact type: 10.0 parses as a floating
  // point number and is refused where a whole number is expected. The last case gives the settings
  // by position, as an array of 16 elements, one of the lengths that is too long.
  const Case cases[] = {
      {"resource_loading", R"({"limits":{"12":"6"}})",
       "invalid levelling settings: invalid type: string \"6\", expected f64"},
      {"resource_level", "null", "invalid levelling settings: invalid type: null, expected struct LevelConfig"},
      {"productivity_run", R"({"factors":{}})", "invalid productivity factor: invalid type: map, expected a sequence"},
      {"productivity_run", R"({"factors":[{"factorPct":80}]})", "invalid productivity factor: missing field `scope`"},
      {"resource_loading", R"({"scenarioId":999})", "scenario 999 not found"},
      {"recovery_run", "{}", "invalid recovery settings: missing field `target`"},
      {"compression_run", R"({"maxCrashPct":"25"})",
       "invalid compression settings: invalid type: string \"25\", expected f64"},
      {"compression_run", R"({"maxSteps":10.0})",
       "invalid compression settings: invalid type: floating point `10.0`, expected usize"},
      {"compression_run", R"([null,5,false,{"kind":"all"},1,1,1,true,1,1,[],null,1,[],1,2])",
       "invalid compression settings: invalid length 16, expected fewer elements in array"},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy of the ids, so no config carries over to the next.
    Json args = ids;
    args["config"] = Json::parse(c.config);
    EXPECT_EQ(fails(c.cmd, args), c.message) << c.cmd << " " << c.config;
  }
  EXPECT_EQ(fails("resource_loading", {{"projectId", 1}}), "missing argument 'datasetId'");
}

}  // namespace
}  // namespace norvo::commands
