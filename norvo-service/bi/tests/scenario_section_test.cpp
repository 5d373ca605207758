// Section 3 (saved scenarios re-run on the latest data) with schedules of the test's choosing and
// through a publish from a small store; section 7 measured against the registered baseline.
#include <gtest/gtest.h>

#include "bi_test_support.hpp"
#include "norvo/base/project_key.hpp"
#include "norvo/bi/bi_database.hpp"
#include "norvo/bi/publish.hpp"
#include "norvo/bi/section_scenarios.hpp"
#include "norvo/core/baselines.hpp"
#include "norvo/core/cache.hpp"
#include "norvo/core/import.hpp"
#include "norvo/core/prepare.hpp"
#include "norvo/core/scenarios.hpp"
#include "norvo/planning/scenario_run.hpp"
#include "norvo/test_support/small_schedule.hpp"
#include "norvo/wire/delay_event.hpp"
#include "test_support.hpp"

namespace norvo::bi {
namespace {

using nlohmann::json;
using Rows = std::vector<std::vector<std::string>>;
const BiValue null_cell = BiNull{};

// A task of project 1 coded "A<id>", of no duration, with its early dates and float, on `calendar` (none
// unless given).
Activity activity(int64_t id, std::optional<double> float_hrs, std::optional<LocalDateTime> start,
                  std::optional<LocalDateTime> finish, std::optional<int64_t> calendar = std::nullopt) {
  Activity a = test_support::activity(id, std::string("A").append(std::to_string(id)), 0.0);
  a.total_float_hrs = float_hrs;
  a.early_start = start;
  a.early_finish = finish;
  a.calendar_id = calendar;
  return a;
}

TEST(BiScenarioSection, RowsAgainstTheBaseByActivityId) {
  const LocalDateTime d1{2024, 3, 4, 8, 0, 0, 0}, d2{2024, 3, 6, 17, 0, 0, 0};
  Schedule base;
  base.activities = {activity(1, 25.0, d1, d2, 5),                      // 10 h a day: 2.5 days
                     activity(2, 0.0000005, d1, d1),                    // critical
                     activity(3, 0.01, d1, std::nullopt, 77),           // not critical; unknown calendar
                     activity(4, 0.0, d1, d2),                          // completed: never critical
                     activity(3, 25.0, d1, d1, 77),                     // a repeated id: the later one wins
                     activity(9, 0.0, d1, LocalDateTime{2030, 1, 1})};  // another project's
  base.activities[3].status = ActivityStatus::Completed;
  base.activities[3].actual_finish = LocalDateTime{2024, 3, 5};
  base.activities[5].project_id = 2;
  const ScenarioBase measured = scenario_base(base, 1);
  EXPECT_EQ(measured.index.size(), 4u);
  EXPECT_EQ(measured.critical, 1);
  EXPECT_EQ(measured.finish, d2);  // the other project's later finish does not count

  Schedule scenario = base;
  scenario.activities[0].early_finish = LocalDateTime{2024, 3, 8, 5, 0, 0, 0};  // 1 day 12 hours later
  scenario.activities[0].total_float_hrs = 0.0;
  scenario.activities[1].early_finish = LocalDateTime{2024, 3, 4, 8, 0, 30, 0};     // 30 s later
  scenario.activities.push_back(activity(50, 0.0, d1, LocalDateTime{2024, 3, 9}));  // added by a fragnet
  PublishLookups lookups;
  lookups.hours_per_day = {{5, 10.0}};

  wire::SavedScenario saved;
  saved.id = 7;
  saved.kind = "what-if";
  saved.description = "";
  saved.version = 3;
  saved.updated_at = "2024-05-01 10:00:00";
  ScenarioSectionRows rows;
  append_scenario_rows(rows, saved, 3, measured, scenario, 1, lookups);

  ASSERT_EQ(rows.activities.size(), 5u);  // base ids in scenario order; the added activity has no row
  EXPECT_EQ(rows.activities[0], (BiRow{int64_t{7}, int64_t{1}, d1, d2, d1, LocalDateTime{2024, 3, 8, 5, 0, 0, 0}, 0.0,
                                       1.5, 2.5, 0.0, true}));
  EXPECT_EQ(rows.activities[1][7], BiValue(0.0));  // 30 seconds is no day difference
  EXPECT_EQ(rows.activities[1][10], BiValue(true));
  // Both rows of id 3 measure against the later base activity: 25 h at 8 h a day is 3.13 days.
  EXPECT_EQ(rows.activities[2][3], BiValue(d1));
  EXPECT_EQ(rows.activities[2][5], null_cell);  // this scenario activity has no finish
  EXPECT_EQ(rows.activities[2][7], null_cell);
  EXPECT_EQ(rows.activities[2][8], BiValue(3.13));
  EXPECT_EQ(rows.activities[2][9], BiValue(0.0));
  EXPECT_EQ(rows.activities[2][10], BiValue(false));
  EXPECT_EQ(rows.activities[3][3], BiValue(LocalDateTime{2024, 3, 5}));  // the actual finish first
  EXPECT_EQ(rows.activities[3][10], BiValue(false));                     // completed
  ASSERT_EQ(rows.scenarios.size(), 1u);
  // No name and an empty description are null; critical counts only matched activities.
  EXPECT_EQ(rows.scenarios[0], (BiRow{int64_t{7}, null_cell, std::string("what-if"), null_cell, int64_t{3},
                                      std::string("2024-05-01 10:00:00"), d2, LocalDateTime{2024, 3, 9}, 2.29,
                                      int64_t{1}, int64_t{2}, int64_t{3}}));

  // An empty base index gives the scenario row only.
  ScenarioSectionRows none;
  append_scenario_rows(none, saved, 0, scenario_base(Schedule{}, 1), scenario, 1, lookups);
  EXPECT_TRUE(none.activities.empty());
  ASSERT_EQ(none.scenarios.size(), 1u);
  EXPECT_EQ(none.scenarios[0][6], null_cell);
  EXPECT_EQ(none.scenarios[0][8], null_cell);
  EXPECT_EQ(none.scenarios[0][11], BiValue(int64_t{0}));
}

// Two projects: P (A1 -> A2 on a 10-hour calendar, A3 alone) and Q, both with a data date.
std::string small_export(const std::string& data_date) {
  return "ERMHDR\t8.2\t2024-01-01\tProject\tadmin\tadmin\tdb\tProject Management\tUSD\n"
         "%T\tCALENDAR\n%F\tclndr_id\tclndr_name\tday_hr_cnt\n%R\t5\tTen hour\t10\n"
         "%T\tPROJECT\n%F\tproj_id\tproj_short_name\tlast_recalc_date\tplan_start_date\n"
         "%R\t1\tP\t" +
         data_date + "\t" + data_date + "\n%R\t2\tQ\t" + data_date + "\t" + data_date +
         "\n"
         "%T\tTASK\n%F\ttask_id\tproj_id\tclndr_id\ttask_code\ttask_name\ttask_type\tstatus_code\ttarget_drtn_hr_cnt"
         "\tremain_drtn_hr_cnt\tearly_start_date\tearly_end_date\n"
         "%R\t11\t1\t5\tA1\tPour\tTT_Task\tTK_NotStart\t40\t40\t2024-03-04 08:00\t2024-03-07 18:00\n"
         "%R\t12\t1\t5\tA2\tCure\tTT_Task\tTK_NotStart\t20\t20\t2024-03-08 08:00\t2024-03-11 18:00\n"
         "%R\t13\t1\t\tA3\tSurvey\tTT_Task\tTK_NotStart\t8\t8\t2024-03-04 08:00\t2024-03-04 16:00\n"
         "%R\t21\t2\t\tB1\tOther\tTT_Task\tTK_NotStart\t8\t8\t2024-03-04 08:00\t2024-03-04 16:00\n"
         "%T\tTASKPRED\n%F\ttask_pred_id\ttask_id\tpred_task_id\tpred_type\tlag_hr_cnt\n%R\t500\t12\t11\tPR_FS\t0\n%"
         "E\n";
}

json edits(std::initializer_list<const char*> list) {
  json out = json::array();
  for (const char* e : list) out.push_back(json::parse(e));
  return {{"edits", out}, {"events", json::array()}};
}

class BiStorePublishTest : public testing::PublishFixture {
 protected:
  std::string key_of(int64_t dataset, int64_t project) {
    auto s = core::load_dataset(*service_, dataset);
    EXPECT_TRUE(s.ok());
    return s ? base::make_project_key(**s, project) : "";
  }
  int64_t save(int64_t dataset, int64_t project, const std::string& name, const json& payload) {
    auto store = service_->store.lock();
    EXPECT_TRUE(store.ok());
    auto r = core::store_save_scenario(**store, std::nullopt, keys_[{dataset, project}], dataset, project, "what-if",
                                       name, std::nullopt, payload, std::nullopt);
    EXPECT_TRUE(r.ok()) << (r ? "" : r.error().text());
    return r ? r->first : 0;
  }

  std::map<std::pair<int64_t, int64_t>, std::string> keys_;  // (dataset, project) -> project key
};

TEST_F(BiStorePublishTest, SavedScenariosAreReRunOnTheLatestData) {
  const int64_t ds = import_text(small_export("2024-03-04 08:00"), "p.xer");
  const int64_t other = import_text(small_export("2024-03-11 08:00"), "p-later.xer");
  for (int64_t d : {ds, other})
    for (int64_t p : {1, 2}) keys_[{d, p}] = key_of(d, p);
  ASSERT_EQ((keys_[{ds, 1}]), (keys_[{other, 1}]));

  // Two more days on A1 (20 hours on its calendar), a disabled edit and one whose activity is gone.
  const int64_t late = save(ds, 1, "Late pour",
                            edits({R"({"op":"duration","activity":"A1","mode":"delta","value":2})",
                                   R"({"op":"duration","activity":"A3","mode":"delta","value":9,"enabled":false})",
                                   R"({"op":"duration","activity":"GONE","mode":"delta","value":1})"}));
  const int64_t same = save(ds, 1, "As is", json::object());
  const int64_t fragnet =
      save(ds, 1, "Extra", edits({R"({"op":"fragnet","code":"N1","name":"New","durationDays":1,"preds":[["A2"]]})"}));
  save(ds, 1, "Unreadable", edits({R"({"op":"nonsense"})"}));
  save(ds, 1, "Endless", edits({R"({"op":"duration","activity":"A1","mode":"set","value":1e17})"}));
  save(other, 1, "Of the later update", json::object());  // same project key, another dataset
  save(ds, 2, "Of project Q", json::object());

  const json answer = publish(ds, 1, {0, 3});
  EXPECT_EQ(answer["warnings"], json::array({"scenario Endless could not be calculated"}));  // beyond any date
  EXPECT_EQ(answer["rows"]["scenarios"], 3);
  EXPECT_EQ(answer["rows"]["scenario_activities"], 9);

  // The engine's base: A1 (four days of ten hours from Monday 08:00) and A2 (two more) end on the
  // next Monday at 18:00; A3, on no calendar, runs in continuous time.
  const std::string finish_text = "2024-03-11 18:00:00";

  // The unreadable, the endless one and those of another dataset or project are left out. The fragnet adds a day
  // after A2, but its new activity is not counted as critical.
  EXPECT_EQ(rows("SELECT scenario_id, scenario_name, kind, description, version, base_finish, finish_delta_d, "
                 "base_critical, scenario_critical, edits FROM scenarios ORDER BY scenario_id"),
            (Rows{{std::to_string(late), "Late pour", "what-if", "NULL", "1", finish_text, "2", "2", "2", "3"},
                  {std::to_string(same), "As is", "what-if", "NULL", "1", finish_text, "0", "2", "2", "0"},
                  {std::to_string(fragnet), "Extra", "what-if", "NULL", "1", finish_text, "1", "2", "2", "1"}}));
  // Two more working days of A1 end it on Monday instead of Thursday; A2 follows over Tuesday and
  // Wednesday. A3 keeps its dates (its edit is disabled) and gains the two calendar days as float
  // (48 hours at 8 hours a day).
  EXPECT_EQ(rows("SELECT activity_id, activity_code, start_delta_d, finish_delta_d, base_float_d, sc_float_d, "
                 "sc_critical FROM scenario_activities WHERE scenario_id=" +
                 std::to_string(late) + " ORDER BY activity_id"),
            (Rows{{"11", "A1", "0", "4", "0", "0", "1"},
                  {"12", "A2", "4", "2", "0", "0", "1"},
                  {"13", "A3", "0", "0", "21.25", "27.25", "0"}}));
  // The fragnet's new activity has no row.
  EXPECT_EQ(rows("SELECT count(*) FROM scenario_activities WHERE scenario_id=" + std::to_string(fragnet)),
            (Rows{{"3"}}));

  // A republish after the scenarios are gone clears the tables; another project's rows stay.
  publish(ds, 2, {3});
  {
    auto store = service_->store.lock();
    ASSERT_TRUE(store.ok());
    for (int64_t id : {late, same, fragnet}) ASSERT_TRUE(core::store_delete_scenario(**store, id).ok());
  }
  EXPECT_EQ(publish(ds, 1, {3})["rows"]["scenarios"], 0);
  EXPECT_EQ(rows("SELECT pk, scenario_name FROM scenarios"), (Rows{{bi_project_key(ds, 2), "Of project Q"}}));
}

TEST_F(BiStorePublishTest, AProjectThatCannotBeScheduledWarnsOnceAndWritesNoScenario) {
  const int64_t ds = import_text(small_export(""), "undated.xer");
  keys_[{ds, 1}] = key_of(ds, 1);
  // Without a saved scenario nothing is prepared and nothing is said.
  EXPECT_EQ(publish(ds, 1, {3})["warnings"], json::array());
  save(ds, 1, "A", json::object());
  save(ds, 1, "B", json::object());
  const json answer = publish(ds, 1, {3});
  EXPECT_EQ(answer["warnings"], json::array({"scenarios: project has no data date; it cannot be scheduled"}));
  EXPECT_EQ(answer["rows"]["scenarios"], 0);
  EXPECT_EQ(answer["rows"]["scenario_activities"], 0);
}

TEST_F(BiStorePublishTest, TaktScenarioAgreesWithTheScenarioRunner) {
  const std::filesystem::path file = std::filesystem::path(NORVO_FIXTURES_DIR) / "takt.xer";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "the P6 fixtures are not here: " << file;
  auto imported = core::import_file_path(*service_, file.string());
  ASSERT_TRUE(imported.ok()) << imported.error().text();
  const int64_t ds = (*imported)["datasetId"].get<int64_t>();
  const int64_t project = (*imported)["projects"][0]["id"].get<int64_t>();
  keys_[{ds, project}] = key_of(ds, project);
  const json payload = edits({R"({"op":"duration","activity":"A1010","mode":"delta","value":5})"});
  const int64_t id = save(ds, project, "Late start", payload);

  const json answer = publish(ds, project, {0, 3});
  EXPECT_EQ(answer["warnings"], json::array());
  auto prepared = core::prepare_run_schedule(*service_, ds, project);
  ASSERT_TRUE(prepared.ok()) << prepared.error().text();
  auto lists = wire::deserialize_edits_and_events(payload);
  ASSERT_TRUE(lists.ok());
  auto run = planning::run_scenario(**prepared, project, lists->edits, "base", "late");
  ASSERT_TRUE(run.ok()) << run.error().text();
  ASSERT_TRUE(run->finish_delta_days);
  EXPECT_GE(*run->finish_delta_days, 7.0);

  const Rows scenario = rows("SELECT finish_delta_d, base_critical, scenario_critical FROM scenarios");
  ASSERT_EQ(scenario.size(), 1u);
  EXPECT_EQ(scenario[0][0], fixed_number_text(*run->finish_delta_days));
  // Every activity of the project is measured, and named from the published activities rows.
  EXPECT_EQ(
      rows("SELECT count(*), count(activity_code) FROM scenario_activities WHERE scenario_id=" + std::to_string(id)),
      (Rows{{std::to_string((*prepared)->engine_schedule.activities.size()),
             std::to_string((*prepared)->engine_schedule.activities.size())}}));
  EXPECT_FALSE(rows("SELECT sc_finish FROM scenario_activities WHERE finish_delta_d > 0").empty());
}

TEST_F(BiStorePublishTest, ProgressIsMeasuredAgainstTheRegisteredBaseline) {
  const int64_t first = import_text(small_export("2024-03-04 08:00"), "p.xer");
  const int64_t update = import_text(small_export("2024-03-11 08:00"), "p-later.xer");
  EXPECT_EQ(publish(update, 1, {7})["warnings"],
            json::array({"progress: no baseline registered in Baseline Manager, so earned value tables are empty"}));
  const std::string key = key_of(first, 1);
  {
    auto store = service_->store.lock();
    ASSERT_TRUE(store.ok());
    auto id =
        core::store_insert_baseline(**store, key, first, 1, "Contract", "dataset", std::nullopt, std::nullopt, "p.xer");
    ASSERT_TRUE(id.ok()) << id.error().text();
  }
  const json answer = publish(update, 1, {7});
  EXPECT_EQ(answer["warnings"], json::array());
  EXPECT_EQ(answer["rows"]["progress_updates"], 2);  // the first import and the update
  EXPECT_GT(answer["rows"]["progress_curve"].get<int>(), 0);
  EXPECT_EQ(rows("SELECT DISTINCT baseline FROM progress_updates").size(), 1u);
  EXPECT_EQ(rows("SELECT count(*) FROM progress_updates WHERE is_current=1"), (Rows{{"1"}}));
}

}  // namespace
}  // namespace norvo::bi
