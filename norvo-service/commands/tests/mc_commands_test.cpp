/*
 * Runs Monte Carlo simulations on small generated task chains, both as background jobs and as
 * direct calls, and checks what they report and leave in the store. A chain is written straight
 * into the store, and its dataset id goes into every later command. Starting a job gives a job id
 * to poll; once the job has ended, its status carries a run id that leads to the recorded run. Job
 * ids belong to the open service, while runs and the saved setup are kept per dataset and project.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "command_support.hpp"
#include "mc_fixture.hpp"
#include "norvo/base/locked.hpp"
#include "norvo/core/datasets.hpp"
#include "norvo/core/service.hpp"

namespace norvo::commands::testing {
namespace {

// Job numbers are written out as 1, 2 and so on in the tests, which relies on each test having a
// service that has started no job before.
class McCommandTest : public CommandTest {
 protected:
  // The job's locks nest in the service's order; a violation ends the process.
  void SetUp() override {
    CommandTest::SetUp();
    // Switched on after the base set-up, so the checks cover the test's own commands and jobs and
    // not the opening of the service.
    base::lock_checks::set_enabled(true);
  }
  // The switch belongs to no object, so it is turned off here for whichever test runs next in the
  // process.
  void TearDown() override { base::lock_checks::set_enabled(false); }

  // A chain of `count` two-day tasks on a 24-hour calendar, stored as a dataset.
  int64_t store_chain(int count) {
    // Held until the function returns. The commands called next work on the same store, so the
    // lock must not outlive this helper.
    auto store = service_->store.lock();
    EXPECT_TRUE(store);
    auto id = core::store_insert_dataset(**store, "original", "chain.xer", risk::testing::chain_schedule(count),
                                         std::nullopt);
    // An EXPECT and not an ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. The failure text is read only when there is an error.
    EXPECT_TRUE(id) << (id ? "" : id.error().text());
    return id ? *id : -1;
  }
  // Returns the whole reply, so a caller takes "jobId" from it or compares its exact form.
  Json start(int64_t ds, Json config) {
    return ok("mc_start", {{"datasetId", ds}, {"projectId", 1}, {"config", std::move(config)}});
  }
  // Polls until the job has left "running".
  Json wait_done(int64_t job) {
    // Allows 6000 polls 10 ms apart, at least a minute. Whatever state follows "running" ends the
    // wait, failures included, so the caller has to check the state itself.
    for (int i = 0; i < 6000; ++i) {
      Json s = ok("mc_status", {{"jobId", job}});
      if (s.value("state", "") != "running") return s;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "job " << job << " did not end";
    return Json();
  }
  // Counts what the store lists and never asks for a job's status, so it can watch a job without
  // polling it.
  size_t recorded_runs(int64_t ds) { return ok("mc_runs", {{"datasetId", ds}, {"projectId", 1}}).size(); }
};

TEST_F(McCommandTest, StartPollRecordOnceAndListRuns) {
  const int64_t ds = store_chain(3);
  Json first = start(
      ds, {{"iterations", 5},
           {"seed", 7},
           {"estimates", {{{"activity", "A1"}, {"dist", "pert"}, {"minDays", 1}, {"mlDays", 2}, {"maxDays", 4}}}}});
  EXPECT_EQ(first.dump(), R"({"jobId":1})");
  Json done = wait_done(1);
  ASSERT_EQ(done["state"], "done") << done.dump();
  // Five iterations were asked for and ten are run: the count is raised to a minimum of ten.
  EXPECT_EQ(done["progress"]["total"], 10);
  EXPECT_EQ(done["progress"]["done"], 10);
  EXPECT_EQ(done["label"], "pre-mitigation");
  EXPECT_EQ(done["result"]["seed"], 7);
  const Json again = ok("mc_status", {{"jobId", 1}});
  // Asking again gives the same run id, and the count below stays at one, so reading a finished
  // status does not record the run a second time.
  EXPECT_EQ(again["runId"], done["runId"]);
  EXPECT_EQ(recorded_runs(ds), 1u);

  // A job nobody polls is recorded by the job itself.
  start(ds, {{"iterations", 10}, {"seed", 7}, {"name", "night"}});
  // Waits on the run list alone. A call to mc_status here would leave open whether the job or the
  // poll had recorded the run.
  for (int i = 0; i < 6000 && recorded_runs(ds) < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const Json runs = ok("mc_runs", {{"datasetId", ds}, {"projectId", 1}});
  ASSERT_EQ(runs.size(), 2u);
  // The newest run comes first, so index 0 is the second job. A given name is put before the
  // label.
  EXPECT_EQ(runs[0]["summary"]["label"], "night · pre-mitigation");
  EXPECT_EQ(runs[1]["summary"]["seed"], 7);
  // The run is in the store a moment before its job lets go of it and reads as done.
  EXPECT_EQ(wait_done(2)["runId"], runs[0]["id"]);
  EXPECT_EQ(ok("mc_runs", {{"datasetId", ds}, {"projectId", 2}}).size(), 0u);

  // The same seed gives the same result.
  const Json replay = ok("mc_run_result", {{"runId", done["runId"]}});
  EXPECT_EQ(replay["result"]["finish"], done["result"]["finish"]);
  EXPECT_EQ(replay.size(), 2u);
  // The parameters are kept as asked, with 5 iterations and not the 10 that were run. Keys come
  // out in alphabetical order, whatever order they were given in.
  EXPECT_EQ(
      replay["params"].dump(),
      R"({"estimates":[{"activity":"A1","dist":"pert","maxDays":4,"minDays":1,"mlDays":2}],"iterations":5,"seed":7})");
}

// The whole status of a finished job and the summary its run keeps; the result itself is the Monte
// Carlo result's own form, and the elapsed time changes from run to run.
TEST_F(McCommandTest, StatusAndRunSummaryForms) {
  const int64_t ds = store_chain(2);
  start(ds, {{"iterations", 4}, {"seed", 3}});
  Json done = wait_done(1);
  // The type is checked before the value is overwritten, since the fixed 0.0 would otherwise hide
  // a wrong one. The result is treated the same way below.
  ASSERT_TRUE(done["progress"]["elapsedMs"].is_number_float()) << done.dump();
  done["progress"]["elapsedMs"] = 0.0;
  ASSERT_TRUE(done["result"].is_object()) << done.dump();
  done["result"] = "<result>";
  EXPECT_EQ(
      done.dump(),
      R"json({"label":"pre-mitigation","progress":{"done":10,"elapsedMs":0.0,"jobId":1,"label":"pre-mitigation",)json"
      R"json("total":10},"result":"<result>","runId":1,"state":"done"})json");
  const Json runs = ok("mc_runs", {{"datasetId", ds}, {"projectId", 1}});
  ASSERT_EQ(runs.size(), 1u);
  // No estimate, rule or risk is given, so nothing varies: two two-day tasks take four days, and
  // the mean and every percentile equal the deterministic finish.
  EXPECT_EQ(
      runs[0]["summary"].dump(),
      R"json({"cancelled":false,"confidence":100.0,"converged":false,"deterministic":"2024-01-05T00:00:00",)json"
      R"json("iterations":10,"label":"pre-mitigation","mean":"2024-01-05T00:00:00","p50":"2024-01-05T00:00:00",)json"
      R"json("p80":"2024-01-05T00:00:00","p90":"2024-01-05T00:00:00","risks":0,"seed":3,"uncertain":0})json");
}

TEST_F(McCommandTest, UnknownIdsCancelAndErrors) {
  const int64_t ds = store_chain(2);
  EXPECT_EQ(fails("mc_status", {{"jobId", 99}}), "simulation 99 not found");
  // Cancelling an unknown job succeeds, unlike asking for its status, so a caller may cancel a job
  // that is already gone.
  EXPECT_EQ(ok("mc_cancel", {{"jobId", 99}}), (Json{{"ok", true}}));
  // A config left out altogether fails just as an empty object does, at the first required field.
  EXPECT_EQ(fails("mc_start", {{"datasetId", ds}, {"projectId", 1}}),
            "invalid simulation settings: missing field `iterations`");
  EXPECT_EQ(
      fails("mc_run", {{"datasetId", ds}, {"projectId", 1}, {"config", {{"iterations", 10}, {"rules", nullptr}}}}),
      "invalid simulation settings: invalid type: null, expected a sequence");
  EXPECT_EQ(fails("mc_status", Json::object()), "missing argument 'jobId'");
}

TEST_F(McCommandTest, CancelShortensAJobAndTwoJobsRunSideBySide) {
  const int64_t ds = store_chain(300);
  const Json rule = {
      {"scope", {{"kind", "all"}}}, {"dist", "triangular"}, {"minPct", -10}, {"mlPct", 0}, {"maxPct", 30}};
  // One thread and 100000 iterations over 300 sampled tasks keep this job busy long enough to be
  // cancelled midway.
  const int64_t long_job = start(ds, {{"iterations", 100000}, {"threads", 1}, {"seed", 3}, {"rules", {rule}}})["jobId"];
  const int64_t short_job = start(ds, {{"iterations", 50}, {"threads", 2}, {"seed", 4}, {"rules", {rule}}})["jobId"];
  EXPECT_NE(long_job, short_job);
  // The job started second is waited for first. If jobs ran one after another, the long one would
  // have completed all its iterations by now and the last check would fail.
  const Json short_done = wait_done(short_job);
  ASSERT_EQ(short_done["state"], "done");
  EXPECT_EQ(short_done["result"]["iterations"], 50);
  EXPECT_EQ(ok("mc_cancel", {{"jobId", long_job}}), (Json{{"ok", true}}));
  const Json long_done = wait_done(long_job);
  // Both endings are valid, depending on whether the cancel arrives after some results exist or
  // before there are any.
  if (long_done["state"] == "done") {
    EXPECT_TRUE(long_done["result"]["cancelled"].get<bool>());
    EXPECT_LT(long_done["result"]["iterations"].get<int>(), 100000);
  } else {
    EXPECT_EQ(long_done["error"], "simulation cancelled before any results");
  }
  EXPECT_LT(long_done["progress"]["done"].get<int>(), 100000);
}

TEST_F(McCommandTest, ShutdownCancelsAndJoinsRunningJobs) {
  const int64_t ds = store_chain(300);
  const Json rule = {{"scope", {{"kind", "all"}}}, {"dist", "uniform"}, {"minPct", 0}, {"mlPct", 0}, {"maxPct", 50}};
  start(ds, {{"iterations", 100000}, {"threads", 1}, {"rules", {rule}}});
  start(ds, {{"iterations", 100000}, {"threads", 2}, {"rules", {rule}}});
  // Gives the jobs a moment to get under way. The checks hold however far they come, as a job may
  // record a shortened run or none.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  service_.reset();  // waits for both job threads; they end cancelled
  // Both jobs have ended before the service is gone: what they recorded is all there is, and
  // neither ran to the end.
  service_ = core::testing::open_service(dir_.path() / "data");
  ASSERT_TRUE(service_);
  const Json runs = ok("mc_runs", {{"datasetId", ds}, {"projectId", 1}});
  ASSERT_TRUE(runs.is_array()) << runs.dump();
  EXPECT_LE(runs.size(), 2u);
  for (const Json& run : runs) EXPECT_LT(run["iterations"].get<int64_t>(), 100000) << run.dump();
}

// Seventeen jobs are each waited for, so all are finished when the eighteenth starts. By then job
// 1 has been dropped while job 17 can still be read, and numbering goes on from 17.
TEST_F(McCommandTest, FinishedJobsArePrunedAndIdsNotReused) {
  const int64_t ds = store_chain(1);
  for (int i = 1; i <= 17; ++i) {
    EXPECT_EQ(start(ds, {{"iterations", 10}, {"seed", i}})["jobId"], i);
    wait_done(i);
  }
  EXPECT_EQ(start(ds, {{"iterations", 10}})["jobId"], 18);
  EXPECT_EQ(fails("mc_status", {{"jobId", 1}}), "simulation 1 not found");
  EXPECT_EQ(ok("mc_status", {{"jobId", 17}})["state"], "done");
}

TEST_F(McCommandTest, SynchronousRunRegisterRisksAndSavedSetup) {
  const int64_t ds = store_chain(2);
  ok("risk_save", {{"datasetId", ds},
                   {"projectId", 1},
                   {"risk",
                    {{"title", "Late crane"},
                     {"probability", 40},
                     {"schedule", {{"min", 1}, {"ml", 2}, {"max", 3}}},
                     {"activities", {"A2"}},
                     {"post", {{"probability", 10}}}}}});
  Json r =
      ok("mc_run",
         {{"datasetId", ds}, {"projectId", 1}, {"config", {{"iterations", 20}, {"seed", 1}, {"mitigated", true}}}});
  EXPECT_TRUE(r.contains("runId"));
  ASSERT_EQ(r["risks"].size(), 1u);
  // The risk has 40 percent before mitigation and 10 after. The config asks for the mitigated
  // case, so 10 is expected; the register is used without being asked for.
  EXPECT_DOUBLE_EQ(r["risks"][0]["probabilityPct"].get<double>(), 10.0);
  EXPECT_EQ(r["cost"], nullptr);
  Json pre =
      ok("mc_run", {{"datasetId", ds}, {"projectId", 1}, {"config", {{"iterations", 20}, {"useRegister", false}}}});
  EXPECT_EQ(pre["risks"].size(), 0u);
  EXPECT_EQ(recorded_runs(ds), 2u);

  EXPECT_EQ(ok("mc_config_get", {{"datasetId", ds}, {"projectId", 1}}), nullptr);
  ok("mc_config_set", {{"datasetId", ds}, {"projectId", 1}, {"config", {{"iterations", 300}}}});
  EXPECT_EQ(ok("mc_config_get", {{"datasetId", ds}, {"projectId", 1}}), (Json{{"iterations", 300}}));

  // What a run would refuse is not saved, with the run's own message; the earlier setup stays.
  for (const Json& config : {Json(-1), Json(1e308), Json::parse("[[1],[2]]"), Json::object(),
                             Json{{"iterations", 10}, {"rules", nullptr}}}) {
    const std::string message = fails("mc_config_set", {{"datasetId", ds}, {"projectId", 1}, {"config", config}});
    // Both commands get the same config and must refuse it in the same words, so the page can show
    // the message on saving, before a run is tried.
    EXPECT_EQ(message, fails("mc_run", {{"datasetId", ds}, {"projectId", 1}, {"config", config}})) << config.dump();
    EXPECT_TRUE(message.starts_with("invalid simulation settings: ")) << message;
  }
  EXPECT_EQ(fails("mc_config_set", {{"datasetId", ds}, {"projectId", 1}, {"config", Json::object()}}),
            "invalid simulation settings: missing field `iterations`");
  EXPECT_EQ(ok("mc_config_get", {{"datasetId", ds}, {"projectId", 1}}), (Json{{"iterations", 300}}));

  // The setup as the page saves it (every rule, the target as a plain date, keys of its own) is kept.
  const Json saved = Json::parse(R"({"iterations": 1000, "seed": null, "useRegister": true, "mitigated": false,
      "riskIds": null, "scenarioId": null, "target": "2025-06-30", "estimates": [],
      "rules": [{"id": "rule-1", "enabled": false, "scope": {"kind": "all"}, "dist": "triangular",
                 "minPct": -10, "mlPct": 0, "maxPct": 25, "correlation": 0}],
      "cost": {"rules": [], "indirectPerDay": 0}})");
  ok("mc_config_set", {{"datasetId", ds}, {"projectId", 1}, {"config", saved}});
  EXPECT_EQ(ok("mc_config_get", {{"datasetId", ds}, {"projectId", 1}}), saved);
  // Leaving the config out clears the saved setup, while the empty object above is refused.
  ok("mc_config_set", {{"datasetId", ds}, {"projectId", 1}});
  EXPECT_EQ(ok("mc_config_get", {{"datasetId", ds}, {"projectId", 1}}), nullptr);
}

}  // namespace
}  // namespace norvo::commands::testing
