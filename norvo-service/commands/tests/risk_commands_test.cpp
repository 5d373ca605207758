/*
 * Drives the risk register and the run history through the service's commands and checks replies
 * and refusals down to their exact texts. Each test imports its own two-project dataset and
 * addresses everything by dataset id and project id, so a second project can show that the filter
 * holds. Risks are written and read back by command, while runs are inserted straight into the
 * store and then read through the listing commands. Steps within a test build on each other:
 * codes, row counts and list positions depend on the saves and deletes before them.
 */
#include "command_support.hpp"
#include "norvo/core/runs.hpp"

namespace norvo::commands {
namespace {

using testing::CommandTest;

TEST_F(CommandTest, RiskSaveListDelete) {
  const int64_t ds = import_two_projects();
  const Json where = {{"datasetId", ds}, {"projectId", 1}};
  // Merges at the top level on a copy, so `where` stays as it is for the calls that use it alone.
  auto with = [&](Json extra) {
    Json a = where;
    a.update(extra);
    return a;
  };

  Json first = ok("risk_save", with({{"risk", {{"title", "Late steel"}, {"probability", 40}}}}));
  EXPECT_EQ(first.dump(), R"({"code":"R-001","id":1})");
  Json second = ok("risk_save", with({{"risk", {{"title", "Crane"}, {"code", "R-007"}}}}));
  EXPECT_EQ(second["code"], "R-007");
  // A blank code counts as none. The new number follows the highest one in use, not the row count:
  // after R-001 and R-007 comes R-008, where counting rows would give R-003.
  Json third = ok("risk_save", with({{"risk", {{"title", "Weather"}, {"code", "  "}}}}));
  EXPECT_EQ(third["code"], "R-008");

  // Keys the row owns are not taken from the page.
  ok("risk_save",
     with({{"risk", {{"id", first["id"]}, {"title", "Late steel"}, {"createdBy", "mallory"}, {"probability", 60}}}}));
  Json list = ok("risk_list", where);
  // Four saves but three rows, since the one carrying an id updated its row in place.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]["id"], first["id"]);
  EXPECT_EQ(list[0]["probability"], 60);
  EXPECT_EQ(list[0]["code"], "R-009");  // sent without a code, so a new one is given
  EXPECT_NE(list[0]["createdBy"], "mallory");
  EXPECT_TRUE(list[0].contains("createdAt"));
  // The other project of the dataset has a register of its own.
  EXPECT_EQ(ok("risk_list", {{"datasetId", ds}, {"projectId", 2}}), Json::array());

  EXPECT_EQ(ok("risk_delete", {{"id", second["id"]}}), Json({{"ok", true}}));
  // Deleting an id that no row has is answered like a real delete; the count below shows that only
  // the second risk went.
  EXPECT_EQ(ok("risk_delete", {{"id", 999}}), Json({{"ok", true}}));
  EXPECT_EQ(ok("risk_list", where).size(), 2u);
}

TEST_F(CommandTest, RiskSaveRefusals) {
  const int64_t ds = import_two_projects();
  const Json where = {{"datasetId", ds}, {"projectId", 1}};
  auto with = [&](Json extra) {
    Json a = where;
    a.update(extra);
    return a;
  };
  EXPECT_EQ(fails("risk_save", where), "missing risk");
  // A risk that is present but null, not an object, or without a usable text title gets the title
  // message; only an absent `risk` key is reported as missing.
  for (const Json& risk :
       {Json(nullptr), Json::array({1}), Json({{"title", "  "}}), Json({{"title", 5}}), Json::object()})
    EXPECT_EQ(fails("risk_save", with({{"risk", risk}})), "give the risk a title") << risk.dump();
  // A numeric id asks for an update, so an unknown one is refused instead of being inserted.
  EXPECT_EQ(fails("risk_save", with({{"risk", {{"id", 4}, {"title", "x"}}}})), "risk 4 not found");
  // An id given as text is no id: a new risk.
  EXPECT_EQ(ok("risk_save", with({{"risk", {{"id", "4"}, {"title", "x"}}}}))["code"], "R-001");
  EXPECT_EQ(fails("risk_save", {{"datasetId", 9}, {"projectId", 1}, {"risk", {{"title", "x"}}}}),
            "dataset 9 not found");
  EXPECT_EQ(fails("risk_delete", {{"id", "x"}}), "missing argument 'id'");
  // Only the save with the text id left a row.
  EXPECT_EQ(ok("risk_list", where).size(), 1u);
}

TEST_F(CommandTest, ListRunsNewestFirst) {
  EXPECT_EQ(ok("list_runs"), Json::array());
  const int64_t ds = import_two_projects();
  {
    // The inner block lets go of the locked store before list_runs has to read it.
    auto store = service_->store.lock();
    ASSERT_TRUE(store.ok());
    for (int i = 0; i < 205; ++i)
      ASSERT_TRUE(core::store_insert_run(**store, "scenario", ds, 1, std::nullopt, "norvo-cpm 0.1.0", 1.5,
                                         Json::object(), {{"n", i}})
                      .ok());
  }
  Json runs = ok("list_runs");
  // The list stops at 200 runs: of n = 0 to 204 the newest 200 remain, 204 down to 5, and the five
  // oldest drop out.
  ASSERT_EQ(runs.size(), 200u);
  EXPECT_EQ(runs[0]["summary"]["n"], 204);
  EXPECT_EQ(runs[199]["summary"]["n"], 5);
  EXPECT_EQ(runs[0]["runType"], "scenario");
  EXPECT_EQ(runs[0]["engineVersion"], "norvo-cpm 0.1.0");
}

// The recorded Monte Carlo runs of a project and the stored input and result of one run.
TEST_F(CommandTest, McRunsAndMcRunResult) {
  const int64_t ds = import_two_projects();
  int64_t mc = 0, plain = 0;
  {
    auto store = service_->store.lock();
    ASSERT_TRUE(store.ok());
    plain = *core::store_insert_run(**store, "scenario", ds, 1, std::nullopt, "norvo-cpm 0.1.0", 1.0, {{"p", 1}},
                                    Json::object());
    mc = *core::store_insert_mc_run(**store, "monte-carlo", ds, 1, "me", "norvo-cpm 0.1.0", 2.5, {{"iterations", 10}},
                                    {{"p80", 3}}, 7, 10, {{"seed", 7}});
    // A run of project 2, there so that the project filter below has something to leave out.
    ASSERT_TRUE(core::store_insert_mc_run(**store, "monte-carlo", ds, 2, "me", "norvo-cpm 0.1.0", 2.5, nullptr,
                                          Json::object(), 8, 10, Json::object())
                    .ok());
  }
  // A project id sent as text is accepted here, unlike a risk's id.
  Json runs = ok("mc_runs", {{"datasetId", ds}, {"projectId", "1"}});
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0]["id"], mc);
  EXPECT_EQ(runs[0]["runType"], "monte-carlo");
  EXPECT_EQ(runs[0]["seed"], 7);
  EXPECT_EQ(runs[0]["iterations"], 10);
  EXPECT_TRUE(runs[0]["elapsedMs"].is_number_float());
  EXPECT_EQ(ok("mc_runs", {{"datasetId", ds}, {"projectId", 3}}), Json::array());
  EXPECT_EQ(fails("mc_runs", {{"datasetId", ds}}), "missing argument 'projectId'");

  // The result is the last value handed to the insert, not the p80 object stored beside it.
  EXPECT_EQ(ok("mc_run_result", {{"runId", mc}}), Json({{"params", {{"iterations", 10}}}, {"result", {{"seed", 7}}}}));
  // A run stored without a result still answers, with null in its place.
  EXPECT_EQ(ok("mc_run_result", {{"runId", plain}}), Json({{"params", {{"p", 1}}}, {"result", nullptr}}));
  EXPECT_EQ(fails("mc_run_result", {{"runId", 99}}), "run 99 not found");
  EXPECT_EQ(fails("mc_run_result", Json::object()), "missing argument 'runId'");
}

}  // namespace
}  // namespace norvo::commands
