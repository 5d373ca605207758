/*
 * Drives cpm_reconcile through the command layer and checks what it answers against what it
 * stores. One test imports an XER fixture, feeds the ids from the import reply into the
 * reconciliation, then compares the report with the run that list_runs returns and with the params
 * text read straight from the database. The other checks the refusal texts and that a refused call
 * leaves no run behind.
 */
#include <filesystem>

#include "command_support.hpp"

namespace norvo::commands {
namespace {

namespace fs = std::filesystem;
using testing::CommandTest;

TEST_F(CommandTest, ReconcileRecordsOneRun) {
  const fs::path fixture = fs::path(NORVO_FIXTURES_DIR) / "takt.xer";
  // Skips instead of failing when the fixture is absent, so a run without it proves nothing about
  // the successful path.
  if (!fs::exists(fixture)) GTEST_SKIP() << "the P6 fixtures are not here: " << fixture;
  Json imported = ok("import_xer_path", {{"path", fixture.string()}});
  ASSERT_EQ(imported["projects"].size(), 1u);
  const Json project_id = imported["projects"][0]["id"];
  const Json args = {{"datasetId", imported["datasetId"]}, {"projectId", project_id}};

  Json reply = ok("cpm_reconcile", args);
  ASSERT_TRUE(reply.is_object());
  EXPECT_EQ(reply.size(), 4u);
  EXPECT_TRUE(reply["runId"].is_number_integer());
  EXPECT_TRUE(reply["diagnostics"].is_array());
  EXPECT_TRUE(reply["elapsedMs"].is_number());

  const Json& report = reply["reconciliation"];
  EXPECT_EQ(report.size(), 15u);
  EXPECT_EQ(report["engineVersion"], "norvo-cpm 0.1.0");
  EXPECT_EQ(report["projectId"], project_id);
  for (const char* m : {"earlyStart", "earlyFinish", "lateFinish", "totalFloat", "criticalAgreement"}) {
    ASSERT_EQ(report[m].size(), 4u) << m;
    // Exact matches are counted among the compared activities, so exact may equal compared, and
    // both may be 0.
    EXPECT_LE(report[m]["exact"], report[m]["compared"]) << m;
  }
  EXPECT_GT(report["activitiesCompared"], 0);
  ASSERT_EQ(report["criteria"].size(), 6u);
  EXPECT_EQ(report["criteria"][0][0], "Project finish matches P6 exactly");
  EXPECT_TRUE(report["criteria"][0][1].is_boolean());
  EXPECT_TRUE(report["worst"].is_array());
  for (const Json& row : report["worst"]) EXPECT_EQ(row.size(), 9u);
  const std::string verdict = report["verdict"];
  EXPECT_TRUE(verdict == "pass" || verdict == "fail" || verdict == "inconclusive" || verdict == "not-applicable");

  Json runs = ok("list_runs");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0]["id"], reply["runId"]);
  EXPECT_EQ(runs[0]["runType"], "cpm-reconciliation");
  EXPECT_EQ(runs[0]["engineVersion"], "norvo-cpm 0.1.0");
  EXPECT_EQ(runs[0]["datasetId"], imported["datasetId"]);
  EXPECT_EQ(runs[0]["projectId"], project_id);
  const Json& summary = runs[0]["summary"];
  EXPECT_EQ(summary["verdict"], report["verdict"]);
  EXPECT_EQ(summary["activitiesCompared"], report["activitiesCompared"]);
  EXPECT_EQ(summary["staleP6Activities"], report["staleP6Activities"]);
  EXPECT_EQ(summary["norvoFinish"], report["norvoProjectFinish"]);
  EXPECT_EQ(summary["p6Finish"], report["p6ProjectFinish"]);
  const double compared = report["earlyFinish"]["compared"];
  const double exact = report["earlyFinish"]["exact"];
  // With nothing compared the percentage is 100, which avoids dividing by zero; 3 exact out of 4
  // compared would give 75.
  EXPECT_DOUBLE_EQ(summary["earlyFinishExactPct"].get<double>(), compared == 0 ? 100.0 : 100.0 * exact / compared);

  // Every success records a run of its own; the run's parameters name the engine options.
  ok("cpm_reconcile", args);
  EXPECT_EQ(ok("list_runs").size(), 2u);
  {
    // Declared before the statement, so at the end of the block the statement is destroyed first
    // and the store lock is released after it.
    auto store = service_->store.lock();
    ASSERT_TRUE(store.ok());
    auto stmt = (*store)->db.prepare("SELECT params FROM simulation_runs ORDER BY id LIMIT 1");
    ASSERT_TRUE(stmt.ok());
    ASSERT_TRUE(*stmt->step());
    const Json params = Json::parse(*stmt->get_text(0));
    const std::string options = params["options"];
    EXPECT_TRUE(options.starts_with("CpmOptions { data_date: ")) << options;
    EXPECT_NE(options.find(", ignore_calendar_exceptions: false }"), std::string::npos) << options;
  }
}

TEST_F(CommandTest, ReconcileRefusals) {
  const int64_t ds = import_two_projects();
  // The small schedule's projects have neither a data date nor a planned start.
  EXPECT_EQ(fails("cpm_reconcile", {{"datasetId", ds}, {"projectId", 1}}), "project has no data date");
  // An unknown project gets the same text as a known one without a data date; an unknown dataset,
  // below, is named in its own message.
  EXPECT_EQ(fails("cpm_reconcile", {{"datasetId", ds}, {"projectId", 99}}), "project has no data date");
  EXPECT_EQ(fails("cpm_reconcile", {{"datasetId", 9}, {"projectId", 1}}), "dataset 9 not found");
  EXPECT_EQ(fails("cpm_reconcile", {{"datasetId", ds}}), "missing argument 'projectId'");
  // None of the four refusals above may have recorded a run.
  EXPECT_EQ(ok("list_runs"), Json::array());
}

}  // namespace
}  // namespace norvo::commands
