/*
 * Checks the prepared schedules that other features work from: prepare_run_schedule gives one
 * project with the engine's dates written in, and prepare_critical_schedule gives the whole
 * dataset with a report on one project. Both keep their last result as a memo, and the tests
 * compare pointers to tell a reused result from a rebuilt one. Further tests cover the health
 * thresholds merged from settings, and edited_project_schedule, which schedules, applies edits and
 * schedules again.
 */
#include "norvo/core/prepare.hpp"

#include <gtest/gtest.h>

#include "edit_fixture.hpp"
#include "norvo/core/cache.hpp"
#include "norvo/core/datasets.hpp"
#include "norvo/core/import.hpp"
#include "norvo/core/settings.hpp"
#include "norvo/model/extract.hpp"
#include "norvo/planning/apply_edits.hpp"
#include "schedule_fixture.hpp"
#include "test_support.hpp"

namespace norvo::core {
namespace {

using nlohmann::json;
using testing::TempDir;

class PrepareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    service = testing::open_service(tmp.path());
    ASSERT_TRUE(service);
    Schedule s = testing::two_project_schedule();
    // A second schedulable project so that the memo can move between projects.
    Project p3 = s.projects[0];
    p3.id = 30;
    p3.short_name = "P3";
    s.projects.push_back(p3);
    // Copied before the first activity is set in progress below, so project 30's activity does not
    // get those changes.
    Activity a = s.activities[0];
    a.id = 300;
    a.project_id = 30;
    s.activities.push_back(a);
    // An in-progress activity keeps its stored remaining dates.
    s.activities[0].status = ActivityStatus::InProgress;
    s.activities[0].actual_start = test_support::at(2024, 3, 4, 8);
    s.activities[0].remaining_duration_hrs = 8;
    // A date far from the 2024 start, so a test can tell whether the engine has overwritten it.
    s.activities[0].remaining_early_start = test_support::at(2030, 1, 1);
    // Tests change this copy and then call replace_payload() to store it under the same dataset
    // id.
    schedule = s;
    // The lock is held to the end of SetUp and released before the test body starts.
    auto store = service->store.lock();
    dataset = *store_insert_dataset(**store, "original", "plan", s, std::nullopt);
  }
  void replace_payload() { ASSERT_TRUE(replace_dataset(*service, dataset, schedule).ok()); }
  TempDir tmp;
  std::shared_ptr<Service> service;
  Schedule schedule;
  int64_t dataset = 0;
};

TEST_F(PrepareTest, WritesTheEngineDatesIntoACopyOfTheProject) {
  auto run = prepare_run_schedule(*service, dataset, 10);
  ASSERT_TRUE(run.ok()) << run.error().text();
  // The reference is valid as long as run is, since run owns the prepared result.
  const wire::PreparedRun& r = **run;
  // The dataset has three projects; the prepared copy is cut down to project 10 and its three
  // activities.
  EXPECT_EQ(r.stored_schedule.projects.size(), 1u);
  EXPECT_EQ(r.stored_schedule.activities.size(), 3u);
  EXPECT_FALSE(r.stored_schedule.activities[1].early_start.has_value());  // P6's dates as stored
  const Activity& started = r.engine_schedule.activities[0];
  const Activity& waiting = r.engine_schedule.activities[1];
  // Two empty optionals would compare equal, so the next checks mean something only once this date
  // is known to be set.
  ASSERT_TRUE(waiting.early_start.has_value());
  EXPECT_EQ(waiting.remaining_early_start, waiting.early_start);
  EXPECT_EQ(waiting.remaining_early_finish, waiting.early_finish);
  // A started activity keeps its stored remaining start, while the waiting one above had it
  // replaced by the engine's early start.
  EXPECT_EQ(started.remaining_early_start, test_support::at(2030, 1, 1));
  EXPECT_TRUE(waiting.total_float_hrs.has_value());
  EXPECT_EQ(r.engine_schedule.projects[0].scheduled_end, r.base_result.project_finish);
  // Makes sure the equality above was not between two missing dates.
  EXPECT_TRUE(r.base_result.project_finish.has_value());
  EXPECT_EQ(r.base_result.project_id, 10);
}

TEST_F(PrepareTest, MemoIsReusedAndMovesBetweenProjects) {
  // Holding this pointer keeps the first result alive, so a rebuilt one cannot get the same
  // address and look reused.
  auto a = *prepare_run_schedule(*service, dataset, 10);
  EXPECT_EQ((*prepare_run_schedule(*service, dataset, 10)).get(), a.get());
  auto b = *prepare_run_schedule(*service, dataset, 30);
  EXPECT_NE(b.get(), a.get());
  auto a2 = *prepare_run_schedule(*service, dataset, 10);
  // The run memo has room for one project: asking for 30 replaced 10, so 10 is computed again,
  // with the same finish.
  EXPECT_NE(a2.get(), a.get());
  EXPECT_EQ(a2->base_result.project_finish, a->base_result.project_finish);
}

TEST_F(PrepareTest, ARefreshWithinTheSameSecondIsNotServedFromTheMemo) {
  auto before = *prepare_run_schedule(*service, dataset, 10);
  auto crit_before = *prepare_critical_schedule(*service, dataset, 10);
  // A longer remaining duration moves the project finish, so a stale memo would show in the dates
  // as well as in the pointer.
  schedule.activities[1].remaining_duration_hrs = 40;
  replace_payload();  // imported_at most likely stays the same second
  auto after = *prepare_run_schedule(*service, dataset, 10);
  // The dataset id, project and probably the import time are unchanged here, so the memo must
  // notice the refresh by something other than the time.
  EXPECT_NE(after.get(), before.get());
  EXPECT_NE(after->base_result.project_finish, before->base_result.project_finish);
  auto crit_after = *prepare_critical_schedule(*service, dataset, 10);
  EXPECT_NE(crit_after.second.get(), crit_before.second.get());
  // Rebuilt once: the next calls reuse the new memos.
  EXPECT_EQ(prepare_run_schedule(*service, dataset, 10)->get(), after.get());
  EXPECT_EQ(prepare_critical_schedule(*service, dataset, 10)->second.get(), crit_after.second.get());
}

TEST_F(PrepareTest, Failures) {
  // Project 20 exists without a data date and 999 does not exist at all; both give the same
  // message. An unknown dataset has its own.
  EXPECT_EQ(prepare_run_schedule(*service, dataset, 20).error().message,
            "project has no data date; it cannot be scheduled");
  EXPECT_EQ(prepare_run_schedule(*service, dataset, 999).error().message,
            "project has no data date; it cannot be scheduled");
  EXPECT_EQ(prepare_run_schedule(*service, 4242, 10).error().message, "dataset 4242 not found");
  EXPECT_EQ(prepare_critical_schedule(*service, dataset, 20).error().message, "project has no data date");
  EXPECT_EQ(prepare_critical_schedule(*service, 4242, 10).error().message, "dataset 4242 not found");
}

TEST_F(PrepareTest, CriticalMemoKeepsTheWholeDataset) {
  auto a = prepare_critical_schedule(*service, dataset, 10);
  ASSERT_TRUE(a.ok()) << a.error().text();
  // All three projects are kept here, unlike the run schedule, which is cut to one; only the
  // report is about project 10.
  EXPECT_EQ(a->first->projects.size(), 3u);
  EXPECT_EQ(a->second->report.project_id, 10);
  auto b = *prepare_critical_schedule(*service, dataset, 10);
  // Both halves of the pair are reused, the report and the schedule it was made from.
  EXPECT_EQ(b.second.get(), a->second.get());
  EXPECT_EQ(b.first.get(), a->first.get());
}

TEST(PrepareFixtures, RealExportIsPreparedAndReconciled) {
  const std::filesystem::path file = std::filesystem::path(NORVO_FIXTURES_DIR) / "takt.xer";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "P6 fixtures not found at " << file;
  TempDir tmp;
  auto service = testing::open_service(tmp.path());
  auto imported = import_file_path(*service, file.string());
  ASSERT_TRUE(imported.ok()) << imported.error().text();
  int64_t d = (*imported)["datasetId"];
  // The project is addressed by the id from the import answer, not by its position in the list.
  int64_t p = (*imported)["projects"][0]["id"];
  auto run = prepare_run_schedule(*service, d, p);
  ASSERT_TRUE(run.ok()) << run.error().text();
  EXPECT_EQ((*run)->engine_schedule.activities.size(), 25u);
  auto crit = prepare_critical_schedule(*service, d, p);
  ASSERT_TRUE(crit.ok()) << crit.error().text();
  EXPECT_FALSE(crit->second->report.verdict.empty());
}

TEST(HealthThresholds, SavedSectionMergesOverTheDefaults) {
  TempDir tmp;
  auto service = testing::open_service(tmp.path());
  // With nothing saved, the thresholds are the defaults.
  EXPECT_EQ(*health_thresholds_from_settings(*service), wire::Thresholds{});
  ASSERT_TRUE(settings_set(*service, json{{"settings", {{"health", {{"logicPct", 7.5}}}}}}).ok());
  auto t = *health_thresholds_from_settings(*service);
  EXPECT_EQ(t.logic_pct, 7.5);
  // Only logicPct was saved, so this one still has its default of 90.
  EXPECT_EQ(t.fs_pct, 90.0);
  ASSERT_TRUE(settings_set(*service, json{{"settings", {{"health", {{"resourcesScored", "yes"}}}}}}).ok());
  // Saving "yes" for resourcesScored succeeds, but reading then gives the plain defaults: not even
  // the 7.5 saved before shows.
  EXPECT_EQ(*health_thresholds_from_settings(*service), wire::Thresholds{});
}

}  // namespace
}  // namespace norvo::core

namespace norvo::core {
namespace {

TEST(EditedProjectSchedule, EmptyEditListGivesTheRescheduledProject) {
  Schedule s = testing::two_project_schedule();
  // With no edits the result must equal a single direct scheduling of the extracted project.
  auto edited = edited_project_schedule(s, 10, {});
  ASSERT_TRUE(edited.ok()) << edited.error().text();
  auto direct = wire::schedule_dataset_project(extract_project_schedule(s, 10), 10);
  // Two layers are checked: the call can fail, or succeed with an empty optional that holds no
  // scheduled project.
  ASSERT_TRUE(direct.ok() && direct->has_value());
  EXPECT_EQ(*edited, (*direct)->first);
  // A project without engine options comes back as extracted.
  EXPECT_EQ(*edited_project_schedule(s, 20, {}), extract_project_schedule(s, 20));
}

// The edits land between the two passes: the project is the scheduled project with the edits
// applied, scheduled again; an edit that fails changes nothing and does not stop the others.
TEST(EditedProjectSchedule, AppliesTheEditsAndSchedulesAgain) {
  Schedule s = testing::two_project_schedule();
  // The first edit names an activity that exists and the second one that does not, so one success
  // and one failure travel in the same list.
  const std::vector<wire::Edit> edits = {
      planning::testing::edit(R"({"op":"duration","activity":"A2","mode":"set","value":5})"),
      planning::testing::edit(R"({"op":"duration","activity":"NOPE","mode":"set","value":1})"),
  };
  auto edited = edited_project_schedule(s, 10, edits);
  ASSERT_TRUE(edited.ok()) << edited.error().text();
  auto first = wire::schedule_dataset_project(extract_project_schedule(s, 10), 10);
  ASSERT_TRUE(first.ok() && first->has_value());
  // apply_edits changes the schedule in place, so it works on a copy and the first pass stays
  // available for the last check.
  Schedule expected = (*first)->first;
  const auto outcomes = planning::apply_edits(expected, 10, edits);
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_TRUE(outcomes[0].ok);
  EXPECT_FALSE(outcomes[1].ok);
  auto second = wire::schedule_dataset_project(expected, 10);
  ASSERT_TRUE(second.ok() && second->has_value());
  EXPECT_EQ(*edited, (*second)->first);
  // Shows that the duration edit really changes the schedule; without this, the test would also
  // pass if both sides ignored the edits.
  EXPECT_NE(*edited, (*first)->first);
}

}  // namespace
}  // namespace norvo::core
