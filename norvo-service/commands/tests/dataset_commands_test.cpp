/*
 * Runs the import, listing, deletion, settings, launch context, connection status and version
 * commands by name and compares their JSON answers or error texts with fixed values. The fixture's
 * ok returns the answer of a command that must succeed, and fails returns the error text of one
 * that must not. Dataset ids are written out as 1, 2 and so on, so a test depends on the order of
 * its imports into a store that starts without datasets. State set by one command, or put directly
 * on service_ or shell_, is what the later commands of the same test read back.
 */
#include "command_support.hpp"

namespace norvo::commands {
namespace {

using testing::CommandTest;

TEST_F(CommandTest, ImportListSummaryAndDuplicate) {
  const std::string path = write_file("two.xer", testing::kTwoProjectXer).string();
  Json first = ok("import_xer_path", {{"path", path}});
  EXPECT_EQ(first["datasetId"], 1);
  EXPECT_EQ(first["duplicate"], false);
  EXPECT_EQ(first["activities"], 2);
  EXPECT_EQ(first["projects"].size(), 2u);
  EXPECT_TRUE(first.contains("parseMs"));

  // The same bytes under another name: the first dataset, nothing else, nothing stored.
  Json again = ok("import_xer_path", {{"path", write_file("copy.xer", testing::kTwoProjectXer).string()}});
  // Comparing the whole object also proves that the counts, the projects and parseMs are left out
  // of a duplicate's answer.
  EXPECT_EQ(again, Json({{"datasetId", 1}, {"duplicate", true}}));

  Json list = ok("list_datasets");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["kind"], "original");
  EXPECT_EQ(list[0]["fileName"], "two.xer");
  EXPECT_EQ(list[0]["parentDatasetId"], nullptr);
  ASSERT_EQ(list[0]["projects"].size(), 2u);
  EXPECT_EQ(list[0]["projects"][0]["shortName"], "A");

  Json summary = ok("import_summary", {{"datasetId", 1}});
  EXPECT_EQ(summary["source"]["kind"], "xer");
  EXPECT_EQ(summary["source"]["p6Version"], "8.2");
  // The hash is compared between two commands, not with a literal, so the test data can change
  // without touching this line.
  EXPECT_EQ(summary["source"]["sha256"], list[0]["sha256"]);
  EXPECT_TRUE(summary["tables"].is_array());
  EXPECT_TRUE(summary["warnings"].is_array());
}

TEST_F(CommandTest, ImportOfAMissingFileOrAFolder) {
  const std::string missing = (dir_.path() / "nope.xer").string();
  // rfind(prefix, 0) gives 0 only when the text starts with the prefix. The reason after the colon
  // is left open.
  EXPECT_EQ(fails("import_xer_path", {{"path", missing}}).rfind("reading " + missing + ": ", 0), 0u);
  const std::string folder = dir_.path().string();
  EXPECT_EQ(fails("import_xer_path", {{"path", folder}}).rfind("reading " + folder, 0), 0u);
  // Neither failure may leave a dataset behind.
  EXPECT_TRUE(ok("list_datasets").empty());
}

// The shell's stop reaches the import: a stopped import stores nothing.
TEST_F(CommandTest, AnImportAfterTheStopStoresNothing) {
  // The token shares its state with the source, so the import sees the stop although it is
  // requested after the token was handed over.
  std::stop_source stop;
  shell_.stop = stop.get_token();
  stop.request_stop();
  const std::string path = write_file("plan.xer", testing::kTwoProjectXer).string();
  EXPECT_EQ(fails("import_xer_path", {{"path", path}}), "reading " + path + ": " + std::string(kStoppedMessage));
  // Comparing with an empty array also rules out a null answer, for which empty() would be true as
  // well.
  EXPECT_EQ(ok("list_datasets"), Json::array());
}

TEST_F(CommandTest, DeleteDropsTheDatasetAndItsCacheEntry) {
  const int64_t id = import_two_projects();
  ok("import_summary", {{"datasetId", id}});  // now cached
  EXPECT_EQ(ok("delete_dataset", {{"datasetId", id}}), Json({{"deleted", id}}));
  // The summary was cached before the deletion, so an entry left in the cache would still answer
  // here instead of failing.
  EXPECT_EQ(fails("import_summary", {{"datasetId", id}}), "dataset 1 not found");
  EXPECT_TRUE(ok("list_datasets").empty());
  // An id that names nothing is deleted without complaint.
  EXPECT_EQ(ok("delete_dataset", {{"datasetId", "77"}}), Json({{"deleted", 77}}));
  // The text "77" above is read as the number 77, but 1.5 is no integer and counts as a missing
  // argument, not as an unknown dataset.
  EXPECT_EQ(fails("delete_dataset", {{"datasetId", 1.5}}), "missing argument 'datasetId'");
}

TEST_F(CommandTest, SettingsRoundTrip) {
  Json before = ok("settings_get");
  ASSERT_TRUE(before.is_object());
  // Sections are merged key by key: only defaultIterations changes inside simulation, and the
  // unknown section "mine" is kept as given.
  Json after = ok("settings_set", {{"settings", {{"simulation", {{"defaultIterations", 777}}}, {"mine", {1, 2}}}}});
  EXPECT_EQ(after["simulation"]["defaultIterations"], 777);
  EXPECT_EQ(after["mine"], Json::array({1, 2}));
  // Everything else keeps its default.
  for (auto& [k, v] : before.items()) {
    // The changed section is skipped here because its other members are compared one by one in the
    // next loop.
    if (k != "simulation") {
      EXPECT_EQ(after[k], v) << k;
    }
  }
  for (auto& [k, v] : before["simulation"].items()) {
    if (k != "defaultIterations") {
      EXPECT_EQ(after["simulation"][k], v) << k;
    }
  }
  // The answer of settings_set must be what was stored, not just an echo of the merge.
  EXPECT_EQ(ok("settings_get"), after);

  // A non-object value replaces its section whole.
  Json replaced = ok("settings_set", {{"settings", {{"schedule", 5}}}});
  EXPECT_EQ(replaced["schedule"], 5);
  // The 777 from the earlier call survives, so a change is merged into the saved settings and not
  // into the defaults.
  EXPECT_EQ(replaced["simulation"]["defaultIterations"], 777);
  EXPECT_EQ(fails("settings_set", Json::object()), "missing argument 'settings'");
}

TEST_F(CommandTest, AppInfoAndLaunchContext) {
  Json info = ok("app_info");
  EXPECT_EQ(info["version"], "0.2.0");
  EXPECT_EQ(info["engineVersion"], "norvo-cpm 0.1.0");
  EXPECT_EQ(info["dataDir"], (dir_.path() / "data").string());
  EXPECT_TRUE(info["platform"].is_string());
  EXPECT_TRUE(info.contains("exePath"));

  Json launch = ok("launch_context");
  // The size is taken before members are read, because operator[] on a non-const Json adds a
  // missing key and would change the count.
  EXPECT_EQ(launch.size(), 18u);
  EXPECT_EQ(launch["launchedFromP6"], false);
  EXPECT_EQ(launch["module"], nullptr);
  EXPECT_EQ(launch["projectIds"], Json::array());

  p6::LaunchContext ctx;
  ctx.launchedFromP6 = true;
  ctx.user = "planner1";
  ctx.projectIds = {"4711"};
  // The context is replaced on the running service, so launch_context has to read it on each call.
  ASSERT_TRUE(core::set_launch_context(*service_, ctx).ok());
  launch = ok("launch_context");
  EXPECT_EQ(launch.size(), 18u);
  EXPECT_EQ(launch["launchedFromP6"], true);
  EXPECT_EQ(launch["user"], "planner1");
  EXPECT_EQ(launch["projectIds"], Json::array({"4711"}));
}

TEST_F(CommandTest, AppInfoDoesNotWaitForTheStore) {
  // The lock is held until the end of the test, so an app_info that needed the store could not
  // return while held exists.
  auto held = service_->store.lock();
  ASSERT_TRUE(held.ok());
  EXPECT_EQ(ok("app_info")["version"], "0.2.0");
}

TEST_F(CommandTest, ConnectionStatusWithoutP6) {
  import_two_projects();
  Json status = ok("connection_status");
  EXPECT_EQ(status["state"], "standalone");
  EXPECT_EQ(status["launch"].size(), 18u);
  EXPECT_EQ(status["p6Versions"], Json::array());
  EXPECT_EQ(status["installations"], Json::array());
  ASSERT_EQ(status["diagnostics"].size(), 1u);
  EXPECT_EQ(status["diagnostics"][0]["level"], "warning");
  EXPECT_EQ(status["integrationMethod"], "XER / XML file import");
  EXPECT_EQ(status["standaloneDbPath"], nullptr);
  EXPECT_TRUE(status["lastSuccessfulSync"].is_string());
  ASSERT_EQ(status["methods"].size(), 6u);
  EXPECT_EQ(status["methods"][1]["status"], "not-detected");
  EXPECT_EQ(status["eppm"], Json({{"connected", false}}));
  EXPECT_EQ(status["javaApi"], Json({{"connected", false}}));

  // A standalone database named in the settings, and what P6 passed on the command line.
  const std::string db = write_file("p6.db", "x").string();
  ok("settings_set", {{"settings", {{"p6", {{"dbPath", db}}}}}});
  p6::LaunchContext ctx;
  ctx.launchedFromP6 = true;
  ctx.aliasName = "PMDB";
  ctx.unresolvedTokens = {"$PROJECT_IDS", "$USER"};
  ctx.discardedSecretParameter = true;
  ASSERT_TRUE(core::set_launch_context(*service_, ctx).ok());
  status = ok("connection_status");
  // Being launched from P6 decides the state, while the database named in the settings decides the
  // integration method below.
  EXPECT_EQ(status["state"], "launched-from-p6");
  EXPECT_EQ(status["standaloneDbPath"], db);
  EXPECT_EQ(status["integrationMethod"], "P6 Standalone database (live, read-only)");
  // The file holds the single byte "x", so "available" does not depend on its content being a
  // database.
  EXPECT_EQ(status["methods"][1]["status"], "available");
  ASSERT_EQ(status["diagnostics"].size(), 4u);
  // The unresolved tokens are joined with a comma and a space, in the order in which they were
  // set.
  EXPECT_EQ(status["diagnostics"][1]["message"], "P6 did not substitute: $PROJECT_IDS, $USER");
}

TEST_F(CommandTest, VersionsOfAProject) {
  // The first import gets id 1. The second differs by one newline, which is enough to escape
  // duplicate detection and get id 2.
  const int64_t first = import_two_projects("v1.xer");
  std::string v2 = testing::kTwoProjectXer;
  v2 += "\n";  // other bytes, same projects
  const int64_t second = ok("import_xer_path", {{"path", write_file("v2.xer", v2).string()}})["datasetId"];
  Json versions = ok("versions", {{"datasetId", second}, {"projectId", 1}});
  EXPECT_EQ(versions["projectKey"], "code:a");
  // A ref is made of a prefix, the dataset id and the project id: project 1 of dataset 2 gives
  // ds:2:1, and eng:2:1 for the engine.
  EXPECT_EQ(versions["current"]["ref"], "ds:2:1");
  EXPECT_EQ(versions["engine"]["ref"], "eng:2:1");
  EXPECT_EQ(versions["baselines"], Json::array());
  EXPECT_EQ(versions["scenarios"], Json::array());
  EXPECT_EQ(versions["p6Baselines"], Json::array());
  EXPECT_TRUE(versions["p6Note"].get<std::string>().starts_with("P6 baselines are listed for projects opened live"));
  // Project B of this dataset and both projects of the first; the same project (A) first.
  ASSERT_EQ(versions["others"].size(), 3u);
  EXPECT_EQ(versions["others"][0]["ref"], "ds:" + std::to_string(first) + ":1");
  EXPECT_EQ(versions["others"][0]["sameProject"], true);
  EXPECT_EQ(versions["others"][1]["sameProject"], false);
  EXPECT_EQ(fails("versions", {{"datasetId", 9}, {"projectId", 1}}), "dataset 9 not found");
}

}  // namespace
}  // namespace norvo::commands
