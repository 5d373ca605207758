/*
 * Tests how calculation runs are stored, listed, loaded and removed with their dataset. The first
 * group works on a bare store in a temporary folder, inserting runs and reading them back as
 * records, and changes columns with SQL where it needs damaged data. The last test goes through
 * the service commands instead, which take JSON arguments and answer in JSON. Both use the same
 * two-project schedule, so runs can be told apart by project 10 or 20.
 */
#include "norvo/core/runs.hpp"

#include <gtest/gtest.h>

#include "norvo/core/datasets.hpp"
#include "schedule_fixture.hpp"
#include "test_support.hpp"

namespace norvo::core {
namespace {

using nlohmann::json;
using testing::TempDir;

class RunsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto s = store_open(tmp.path() / "norvo.db");
    ASSERT_TRUE(s.ok());
    store = std::move(s).value();
    dataset = *store_insert_dataset(store, "original", "plan", testing::two_project_schedule(), std::nullopt);
  }
  // Stores a plain run with fixed parameters, summary and elapsed time, which the tests read back
  // by value. Returns 0 after recording a failure, since ASSERT cannot be used in a function with
  // a result.
  int64_t run(const char* type, int64_t project = 10, std::optional<std::string> user = std::nullopt) {
    auto id = store_insert_run(store, type, dataset, project, user, kEngineVersion, 12.5, json{{"options", 1}},
                               json{{"finish", "x"}});
    EXPECT_TRUE(id.ok()) << (id.ok() ? "" : id.error().text());
    return id.ok() ? *id : 0;
  }
  TempDir tmp;
  Store store;
  int64_t dataset = 0;
};

TEST_F(RunsTest, PlainRunListsWithoutSeedAndLoadsWithNullResult) {
  int64_t id = run("cpm-reconciliation", 10, "planner");
  auto rows = store_run_rows(store, 200);
  ASSERT_TRUE(rows.ok()) << rows.error().text();
  ASSERT_EQ(rows->size(), 1u);
  const RunRecord& r = rows->front();
  EXPECT_EQ(r.id, id);
  EXPECT_EQ(r.run_type, "cpm-reconciliation");
  EXPECT_EQ(r.dataset_id, dataset);
  EXPECT_EQ(r.project_id, 10);
  EXPECT_FALSE(r.scenario_id.has_value());
  EXPECT_EQ(r.user, std::optional<std::string>("planner"));
  // The text is spelled out instead of using kEngineVersion, so a change of that constant shows up
  // here.
  EXPECT_EQ(r.engine_version, "norvo-cpm 0.1.0");
  EXPECT_FALSE(r.seed.has_value());
  EXPECT_FALSE(r.iterations.has_value());
  EXPECT_EQ(r.elapsed_ms, 12.5);
  EXPECT_EQ(r.summary, (json{{"finish", "x"}}));
  // Only the length is checked, as the time differs on each test run: 19 characters fit a date and
  // time to the second, such as "2024-03-04 08:00:00".
  EXPECT_EQ(r.created_at.size(), 19u);
  auto loaded = store_load_run(store, id);
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded->first, (json{{"options", 1}}));
  // A run stored without a result still loads; its second part is JSON null, not an error.
  EXPECT_TRUE(loaded->second.is_null());
  EXPECT_EQ(store_load_run(store, 999).error().message, "run 999 not found");
}

TEST_F(RunsTest, MonteCarloRunKeepsSeedIterationsAndCompressedResult) {
  json result = {{"iterations", 500}, {"finish", {{"percentiles", json::array({1, 2, 3})}}}};
  // The largest unsigned 64-bit value lies above the signed range, so it comes back equal only if
  // all 64 bits survive storage.
  uint64_t big_seed = 18446744073709551615ULL;
  auto id = store_insert_mc_run(store, "monte-carlo", dataset, 10, std::nullopt, kEngineVersion, 3.0, nullptr,
                                json{{"p50", 1}}, big_seed, 500, result);
  ASSERT_TRUE(id.ok()) << id.error().text();
  auto rows = *store_run_rows(store, 10);
  EXPECT_EQ(rows[0].seed, std::optional<uint64_t>(big_seed));
  EXPECT_EQ(rows[0].iterations, std::optional<uint64_t>(500));
  EXPECT_FALSE(rows[0].user.has_value());
  auto loaded = *store_load_run(store, *id);
  EXPECT_TRUE(loaded.first.is_null());
  EXPECT_EQ(loaded.second, result);

  // A damaged result blob is an error of the load.
  ASSERT_TRUE(store.db.exec("UPDATE simulation_runs SET results=x'1f8b0800' WHERE id=" + std::to_string(*id)).ok());
  // The load must fail here and not answer null, which would look like a run that never had a
  // result.
  EXPECT_FALSE(store_load_run(store, *id).ok());
}

TEST_F(RunsTest, ListingLimitOrderAndUnreadableSummaries) {
  // Ids run from 1 to 250. Every third run, starting with the first, belongs to project 10 and the
  // others to project 20.
  for (int i = 0; i < 250; ++i) run(i % 2 ? "monte-carlo" : "compression", i % 3 == 0 ? 10 : 20);
  ASSERT_TRUE(store.db.exec("UPDATE simulation_runs SET summary='{oops' WHERE id=250").ok());
  auto rows = *store_run_rows(store, 200);
  ASSERT_EQ(rows.size(), 200u);
  EXPECT_EQ(rows.front().id, 250);
  // Newest first with a limit of 200: ids 250 down to 250 - 200 + 1 = 51.
  EXPECT_EQ(rows.back().id, 51);
  // An unreadable summary becomes null and its row stays, so one bad text does not hide the other
  // runs.
  EXPECT_TRUE(rows.front().summary.is_null());
  EXPECT_FALSE(rows[1].summary.is_null());

  // The filter sees only the rows already fetched, so runs cut off by the listing limit cannot
  // appear in its answer.
  auto project = filter_project_runs(rows, dataset, 20);
  for (const RunRecord& r : project) EXPECT_EQ(r.project_id, 20);
}

TEST_F(RunsTest, ScenarioLinkAndCascade) {
  int64_t id = run("scenario");
  // The test creates no scenario 7, so the link is accepted without one.
  ASSERT_TRUE(store_set_run_scenario(store, id, 7).ok());
  ASSERT_TRUE(store_set_run_scenario(store, 12345, 7).ok());  // unknown run: no error
  EXPECT_EQ(store_run_rows(store, 5)->front().scenario_id, std::optional<int64_t>(7));
  ASSERT_TRUE(store_delete_dataset(store, dataset).ok());
  // Deleting the dataset takes its runs along.
  EXPECT_TRUE(store_run_rows(store, 5)->empty());
}

// Unlike an unreadable summary, a seed column holding text makes the whole listing fail; the row
// is neither skipped nor given an empty seed.
TEST_F(RunsTest, ColumnOfUnexpectedTypeFailsTheListing) {
  run("compression");
  ASSERT_TRUE(store.db.exec("UPDATE simulation_runs SET seed='abc'").ok());
  EXPECT_FALSE(store_run_rows(store, 5).ok());
}

}  // namespace
}  // namespace norvo::core

namespace norvo::core {
namespace {

TEST(RunCommands, ListingsAndResultAnswers) {
  TempDir tmp;
  auto service = testing::open_service(tmp.path());
  int64_t d = 0, mc = 0;
  {
    // The guard must be gone before the commands below run, as they use the same store; the block
    // ends its life.
    auto store = service->store.lock();
    d = *store_insert_dataset(**store, "original", "plan", testing::two_project_schedule(), std::nullopt);
    for (int i = 0; i < 3; ++i)
      ASSERT_TRUE(store_insert_run(**store, "compression", d, 10, std::nullopt, kEngineVersion, 1, json::object(),
                                   json::object())
                      .ok());
    mc = *store_insert_mc_run(**store, "monte-carlo", d, 10, "me", kEngineVersion, 2.5, json{{"iterations", 10}},
                              json{{"p80", 3}}, 7, 10, json{{"seed", 7}});
    ASSERT_TRUE(store_insert_mc_run(**store, "monte-carlo", d, 20, "me", kEngineVersion, 2.5, nullptr, json::object(),
                                    7, 10, json::object())
                    .ok());
  }
  auto all = list_runs(*service);
  ASSERT_TRUE(all.ok());
  EXPECT_EQ(all->size(), 5u);
  auto mine = mc_runs(*service, json{{"datasetId", d}, {"projectId", 10}});
  ASSERT_TRUE(mine.ok());
  // Of the five runs, three are of another type and one belongs to project 20, which leaves the
  // run kept in mc.
  ASSERT_EQ(mine->size(), 1u);
  EXPECT_EQ((*mine)[0]["id"], mc);
  EXPECT_EQ((*mine)[0]["seed"], 7);
  EXPECT_EQ((*mine)[0]["user"], "me");
  EXPECT_EQ((*mine)[0]["summary"], (json{{"p80", 3}}));
  // The parameters and the result are stored apart and answered together in one object.
  EXPECT_EQ(*mc_run_result(*service, json{{"runId", mc}}),
            (json{{"params", {{"iterations", 10}}}, {"result", {{"seed", 7}}}}));
  EXPECT_EQ(mc_run_result(*service, json{{"runId", 99}}).error().message, "run 99 not found");
  EXPECT_EQ(mc_runs(*service, json{{"datasetId", d}}).error().message, "missing argument 'projectId'");
}

}  // namespace
}  // namespace norvo::core
