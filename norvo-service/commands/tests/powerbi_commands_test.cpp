// The Power BI commands through the command entry, with publishing bound as the program binds it, and
// the republish after a command that changes a published project's data.
#include <gtest/gtest.h>

#include "bi_test_support.hpp"
#include "command_support.hpp"
#include "norvo/bi/bi_database.hpp"
#include "norvo/bi/publish.hpp"
#include "norvo/bi/published.hpp"

namespace norvo::commands::testing {
namespace {

// The tests act through commands and then look at the result either in powerbi_status or directly
// in the BI database under the service's data folder. Rows are found by the key that
// bi_project_key builds from dataset and project. In the republish tests the project is synced
// first and the data changed afterwards, with no second sync, so new rows can come only from the
// automatic refresh.
class PowerBiCommandTest : public CommandTest {
 protected:
  void SetUp() override {
    // The base set-up goes first because the port assignments below need service_ to exist.
    CommandTest::SetUp();
    service_->ports.bi_published_list = bi::bi_published_port;
    service_->ports.bi_publish_project = bi::bi_publish_project;
    service_->ports.bi_unpublish_project = bi::bi_unpublish_project;
  }
  // Reads the database itself rather than a command reply, so it shows what was really stored.
  // Ordering by risk_id makes the list comparable as a whole, and a key without risks gives an
  // empty list.
  std::vector<std::string> risk_titles(const std::string& pk) {
    auto db = bi::bi_open_at(service_->data_dir);
    EXPECT_TRUE(db.ok());
    auto st = db->prepare("SELECT title FROM risks WHERE pk=?1 ORDER BY risk_id");
    EXPECT_TRUE(st->bind(1, std::string_view(pk)).ok());
    std::vector<std::string> out;
    while (*st->step()) out.push_back(bi::testing::cell_text(*st, 0));
    return out;
  }
};

TEST_F(PowerBiCommandTest, SyncStatusAndUnpublish) {
  Json status = ok("powerbi_status");
  EXPECT_EQ(status["published"], Json::array());
  EXPECT_TRUE(status["dbPath"].get<std::string>().ends_with("norvo-bi.db"));
  EXPECT_TRUE(status["root"].is_string());

  const int64_t ds = import_two_projects();
  // The failed call must publish nothing; the single entry expected after the real sync relies on
  // it.
  EXPECT_EQ(fails("powerbi_sync", {{"datasetId", ds}}), "missing argument 'projectId'");
  Json sync = ok("powerbi_sync", {{"datasetId", ds}, {"projectId", 1}});
  EXPECT_EQ(sync["pk"], bi::bi_project_key(ds, 1));
  EXPECT_EQ(sync["rows"].size(), 32u);  // every section ran
  EXPECT_TRUE(sync["warnings"].is_array());

  status = ok("powerbi_status");
  ASSERT_EQ(status["published"].size(), 1u);
  // The whole object is compared, so an extra or missing member fails as well as a wrong value.
  EXPECT_EQ(status["published"][0], (Json{{"datasetId", ds}, {"pk", bi::bi_project_key(ds, 1)}, {"projectId", 1}}));

  Json after = ok("powerbi_unpublish", {{"datasetId", ds}, {"projectId", 1}});
  // Unpublish replies with the new status, and this reply is the reference for the repeated calls
  // below.
  EXPECT_EQ(after["published"], Json::array());
  // A pair that was never published, stored or not, has nothing to remove: the answer is the status.
  EXPECT_EQ(ok("powerbi_unpublish", {{"datasetId", ds}, {"projectId", 1}}), after);
  EXPECT_EQ(ok("powerbi_unpublish", {{"datasetId", -1}, {"projectId", 1}}), after);
  EXPECT_EQ(ok("powerbi_unpublish", {{"datasetId", ds}, {"projectId", -1}}), after);
  // Unpublishing an absent pair is accepted, but leaving out an argument is still an error.
  EXPECT_EQ(fails("powerbi_unpublish", {{"datasetId", ds}}), "missing argument 'projectId'");
}

TEST_F(PowerBiCommandTest, ARiskSaveRepublishesTheRiskRegisterOfItsProjectOnly) {
  const int64_t ds = import_two_projects();
  ok("powerbi_sync", {{"datasetId", ds}, {"projectId", 1}});
  // Project 2 is published too, so that a refresh reaching the wrong project would have a place to
  // show up.
  ok("powerbi_sync", {{"datasetId", ds}, {"projectId", 2}});
  ok("risk_save", {{"datasetId", ds},
                   {"projectId", 1},
                   {"risk", {{"title", "Crane late"}, {"probability", 50}, {"schedule", {{"ml", 10}}}}}});
  EXPECT_EQ(risk_titles(bi::bi_project_key(ds, 1)), std::vector<std::string>{"Crane late"});
  EXPECT_TRUE(risk_titles(bi::bi_project_key(ds, 2)).empty());
}

TEST_F(PowerBiCommandTest, ARecordedMonteCarloRunIsPublishedWithItsProject) {
  const std::filesystem::path fixtures = NORVO_FIXTURES_DIR;
  // Both files are needed: takt gets the run and wk2 is the control that must stay without one.
  if (!std::filesystem::exists(fixtures / "takt.xer") || !std::filesystem::exists(fixtures / "wk2.xer"))
    GTEST_SKIP() << "P6 fixtures not found at " << fixtures.string();
  Json takt = ok("import_xer_path", {{"path", (fixtures / "takt.xer").string()}});
  Json wk2 = ok("import_xer_path", {{"path", (fixtures / "wk2.xer").string()}});
  const int64_t ds = takt["datasetId"], other_ds = wk2["datasetId"];
  const int64_t project = takt["projects"][0]["id"], other = wk2["projects"][0]["id"];
  ok("powerbi_sync", {{"datasetId", ds}, {"projectId", project}});
  ok("powerbi_sync", {{"datasetId", other_ds}, {"projectId", other}});
  // The iteration count is read back from the database as 50 further down, so the two numbers must
  // change together.
  Json run = ok("mc_run", {{"datasetId", ds}, {"projectId", project}, {"config", {{"iterations", 50}, {"seed", 7}}}});
  ASSERT_TRUE(run.contains("runId"));
  auto db = bi::bi_open_at(service_->data_dir);
  ASSERT_TRUE(db.ok());
  // Returns the first cell of the first row as text, which is why the expected numbers below are
  // strings. It serves any single-value query, not just counts.
  auto count = [&db](const std::string& sql) {
    auto st = db->prepare(sql);
    EXPECT_TRUE(st.ok());
    EXPECT_TRUE(*st->step());
    return bi::testing::cell_text(*st, 0);
  };
  // The keys become quoted SQL literals because count takes a finished statement and binds
  // nothing.
  const std::string a = "'" + bi::bi_project_key(ds, project) + "'",
                    b = "'" + bi::bi_project_key(other_ds, other) + "'";
  EXPECT_EQ(count("SELECT count(*) FROM runs WHERE pk=" + a), "1");
  EXPECT_EQ(count("SELECT count(*) FROM mc_runs WHERE pk=" + a), "1");
  // The exact number also catches a refresh that writes the percentiles of the one run twice.
  EXPECT_EQ(count("SELECT count(*) FROM mc_percentiles WHERE pk=" + a), "101");
  EXPECT_EQ(count("SELECT iterations FROM mc_runs WHERE pk=" + a), "50");
  // The other published project must gain no run from this refresh.
  EXPECT_EQ(count("SELECT count(*) FROM runs WHERE pk=" + b), "0");
}

// A scenario run answers with a reply written as text; recorded, it still refreshes its published project.
TEST_F(PowerBiCommandTest, ARecordedScenarioRunIsPublishedWithItsProject) {
  const std::filesystem::path takt = std::filesystem::path(NORVO_FIXTURES_DIR) / "takt.xer";
  if (!std::filesystem::exists(takt)) GTEST_SKIP() << "P6 fixtures not found at " << takt.string();
  const Json imported = ok("import_xer_path", {{"path", takt.string()}});
  const int64_t ds = imported["datasetId"], project = imported["projects"][0]["id"];
  // The sync precedes the run, so at this point there is no run to publish; the row counted at the
  // end has to come from the refresh.
  ok("powerbi_sync", {{"datasetId", ds}, {"projectId", project}});
  const Json run =
      ok("scenario_run", {{"datasetId", ds}, {"projectId", project}, {"edits", Json::array()}, {"record", true}});
  // Without a recorded run the count below would prove nothing, so the test stops here.
  ASSERT_TRUE(run.contains("runId"));
  auto db = bi::bi_open_at(service_->data_dir);
  ASSERT_TRUE(db.ok());
  auto st = db->prepare("SELECT count(*) FROM runs WHERE pk=?1");
  ASSERT_TRUE(st.ok());
  const std::string pk = bi::bi_project_key(ds, project);
  ASSERT_TRUE(st->bind(1, std::string_view(pk)).ok());
  ASSERT_TRUE(*st->step());
  EXPECT_EQ(bi::testing::cell_text(*st, 0), "1");
}

}  // namespace
}  // namespace norvo::commands::testing
