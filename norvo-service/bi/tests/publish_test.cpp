// Publishing a project: the frame, sections 0 and 1 on real exports, the registry and the CSV copies.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "bi_test_support.hpp"
#include "norvo/bi/bi_database.hpp"
#include "norvo/bi/csv_copies.hpp"
#include "norvo/bi/publish.hpp"
#include "norvo/bi/published.hpp"
#include "norvo/core/import.hpp"
#include "test_support.hpp"

namespace norvo::bi {
namespace {

using nlohmann::json;
using test_support::read_file_bytes;

// The macro has to be defined when this is compiled. Only the takt and wk2 test reads from the
// folder, and it skips itself when either file is absent.
const std::filesystem::path kFixtures = NORVO_FIXTURES_DIR;

// Two projects: A (activities 11 and 12, a link 11->12, a resource) and B (one activity).
constexpr const char* kTwoProjects =
    "ERMHDR\t8.2\t2024-01-01\tProject\tadmin\tadmin\tdb\tProject Management\tUSD\n"
    "%T\tCALENDAR\n%F\tclndr_id\tclndr_name\tday_hr_cnt\n%R\t5\tTen hour\t10\n"
    "%T\tPROJECT\n%F\tproj_id\tproj_short_name\n%R\t1\tA\n%R\t2\tB\n"
    "%T\tPROJWBS\n%F\twbs_id\tproj_id\tparent_wbs_id\twbs_short_name\twbs_name\tproj_node_flag\n"
    "%R\t100\t1\t\tA\tAlpha project\tY\n%R\t101\t1\t100\tCIV\tCivil\tN\n%R\t102\t1\t101\tFDN\tFoundations\tN\n"
    "%T\tRSRC\n%F\trsrc_id\trsrc_short_name\trsrc_name\trsrc_type\n%R\t9\tCR\tCrane\tRT_Equip\n%R\t8\tNO\tUnused\tRT_"
    "Labor\n"
    "%T\tTASK\n%F\ttask_id\tproj_id\twbs_id\tclndr_id\ttask_code\ttask_name\ttask_type\tstatus_code\ttarget_drtn_hr_cnt"
    "\tremain_drtn_hr_cnt\ttotal_float_hr_cnt\tearly_start_date\tearly_end_date\n"
    "%R\t11\t1\t102\t5\tA1\tPour\tTT_Task\tTK_NotStart\t40\t40\t0\t2024-03-04 08:00\t2024-03-07 17:00\n"
    "%R\t12\t1\t100\t\tA2\tDone\tTT_FinMile\tTK_NotStart\t37\t37\t80.5\t\t\n"
    "%R\t21\t2\t\t\tB1\ttwo\tTT_Task\tTK_NotStart\t8\t8\t\t\t\n"
    "%T\tTASKPRED\n%F\ttask_pred_id\ttask_id\tpred_task_id\tpred_type\tlag_hr_cnt\n%R\t500\t12\t11\tPR_FS\t12\n"
    "%T\tTASKRSRC\n%F\ttaskrsrc_id\ttask_id\tproj_id\trsrc_id\ttarget_qty\tremain_qty\ttarget_cost\tremain_cost\n"
    "%R\t700\t11\t1\t9\t16\t16\t1000\t1000\n%E\n";

// Gives the suite its own name. GoogleTest builds a new fixture for each test, so every test
// starts with an empty data folder and its own service.
class PublishTest : public testing::PublishFixture {};

// Follows one small export through to the database rows. Only project 1 is published, so the
// queries need no filter on pk: a row of project B showing up in a compared result would be a
// failure.
TEST_F(PublishTest, SectionZeroWritesTheScheduleTablesByTheirRules) {
  const int64_t ds = import_text(kTwoProjects, "two.xer");
  const json answer = publish(ds, 1, {0});
  const std::string pk = bi_project_key(ds, 1);
  EXPECT_EQ(answer["pk"], pk);
  EXPECT_EQ(answer["rows"]["activities"], 2);
  // The export has two resources, but number 8 has no assignment in the project, so only the crane
  // counts.
  EXPECT_EQ(answer["rows"]["resources"], 1);
  // A table of a section that was not asked for is missing from the answer altogether, not listed
  // with 0 rows.
  EXPECT_FALSE(answer["rows"].contains("health_checks"));
  EXPECT_TRUE(answer["elapsedMs"].is_number_float());

  // The source and the health score are checked only for being there, as their values are not this
  // test's concern. The IS NOT NULL columns come back as the integers 0 or 1, hence the comparison
  // with "1".
  auto project = rows(
      "SELECT dataset_id, project_id, project_code, project_label, source IS NOT NULL, "
      "health_score IS NOT NULL FROM projects");
  ASSERT_EQ(project.size(), 1u);
  EXPECT_EQ(project[0][1], "1");
  EXPECT_EQ(project[0][2], "A");
  EXPECT_EQ(project[0][4], "1");
  EXPECT_EQ(project[0][5], "1");  // the health score of the schedule_health run

  // The project's own node 100 gets no row. Level and path start below it: Civil is level 1 with
  // path CIV, Foundations level 2 with path CIV.FDN. The top_wbs of both is the level 1 node's
  // short name and name, although the parent of 101 still says 100.
  EXPECT_EQ(rows("SELECT wbs_id, parent_wbs_id, wbs_path, top_wbs, level FROM wbs ORDER BY wbs_id"),
            (std::vector<std::vector<std::string>>{{"101", "100", "CIV", "CIV Civil", "1"},
                                                   {"102", "101", "CIV.FDN", "CIV Civil", "2"}}));
  // 40 h on a 10-hour calendar is 4 days; 37 h with no calendar is 4.63; float 80.5 h is beyond 10 days.
  EXPECT_EQ(rows("SELECT activity_code, wbs_path, top_wbs, calendar, orig_dur_d, total_float_d, is_critical, "
                 "is_near_critical, is_milestone, activity_type, status, start, budget_cost FROM activities "
                 "ORDER BY activity_id"),
            (std::vector<std::vector<std::string>>{{"A1", "CIV.FDN", "CIV Civil", "Ten hour", "4", "0", "1", "0", "0",
                                                    "Task Dependent", "Not Started", "2024-03-04 08:00:00", "1000"},
                                                   {"A2", "NULL", "NULL", "NULL", "4.63", "10.06", "0", "0", "1",
                                                    "Finish Milestone", "Not Started", "NULL", "NULL"}}));
  // The lag of 12 h becomes 1.5 days, which is an eight-hour day. The predecessor's ten-hour
  // calendar would have given 1.2.
  EXPECT_EQ(rows("SELECT pred_code, succ_code, rel_type, lag_d FROM relationships"),
            (std::vector<std::vector<std::string>>{{"A1", "A2", "FS", "1.5"}}));
  // The export's RT_Equip is written under the name Nonlabor.
  EXPECT_EQ(rows("SELECT resource_id, resource_code, resource_type FROM resources"),
            (std::vector<std::vector<std::string>>{{"9", "CR", "Nonlabor"}}));
  // Units stay as the export has them: the target quantity of 16 is not turned into days.
  EXPECT_EQ(rows("SELECT assignment_id, activity_id, resource_id, budget_units FROM assignments"),
            (std::vector<std::vector<std::string>>{{"700", "11", "9", "16"}}));
}

// The order of the publishes matters here: each check relies on what the calls above it have left
// in the database.
TEST_F(PublishTest, TheSectionListIsNormalisedAndARepublishTouchesOnlyItsProject) {
  const int64_t ds = import_text(kTwoProjects, "two.xer");
  json empty = publish(ds, 1, {9});
  // Only the overview's six tables, its sixteen headline figures among them.
  EXPECT_EQ(empty["rows"].size(), 6u);
  EXPECT_EQ(empty["rows"]["kpis"], 16);
  EXPECT_EQ(empty["warnings"], json::array());
  // The chip is the project's short name, an em dash in UTF-8 and the name of its top WBS node.
  EXPECT_EQ(rows("SELECT value FROM kpis WHERE key='project_chip'"),
            (std::vector<std::vector<std::string>>{{"A \xE2\x80\x94 Alpha project"}}));
  // The projects table is filled by section 0, which has not been published yet at this point.
  EXPECT_TRUE(rows("SELECT * FROM projects").empty());

  publish(ds, 1, {0, 0, 1});
  publish(ds, 2, {0});
  // Taken before project A is published again. Whole rows are compared later, so a changed cell of
  // B is noticed as well as a lost row.
  const auto before_b = rows("SELECT * FROM activities WHERE pk='" + bi_project_key(ds, 2) + "'");
  publish(ds, 1, {0});
  // A publish replaces the project's rows. Appending to the two already there would give four.
  EXPECT_EQ(rows("SELECT count(*) FROM activities WHERE pk='" + bi_project_key(ds, 1) + "'")[0][0], "2");
  EXPECT_EQ(rows("SELECT * FROM activities WHERE pk='" + bi_project_key(ds, 2) + "'"), before_b);
  // The health flags got their Activity ID from activities.
  auto flags = rows("SELECT count(*), count(activity_code) FROM health_flags");
  // count(activity_code) skips nulls while count(*) does not, so equal counts mean that no flag is
  // left without its code.
  EXPECT_EQ(flags[0][0], flags[0][1]);
  // The registry holds one entry for each project, however often it is published: three times for
  // A, once for B.
  EXPECT_EQ(rows("SELECT pk, sections FROM bi_published ORDER BY pk").size(), 2u);

  auto missing = bi_publish_project(*service_, ds, 99, {BiSection::Schedule});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().text(), "project 99 is not in dataset " + std::to_string(ds));
}

TEST_F(PublishTest, CsvCopiesFollowTheCatalogueAndTheAllProjectsCopyKeepsKeysUnique) {
  const int64_t ds = import_text(kTwoProjects, "two.xer");
  publish(ds, 1, {0});
  const auto folder = bi_data_path(service_->data_dir, bi_project_key(ds, 1));
  const std::string resources = read_file_bytes(folder / "resources.csv");
  // A project's own copy has no pk column, since its folder already stands for the project. Lines
  // end in CR LF, the last one included.
  EXPECT_EQ(resources, "resource_id,resource_code,resource_name,resource_type\r\n9,CR,Crane,Nonlabor\r\n");
  // Searching backwards from position 0 can only match at the very start, so a result of 0 means
  // that the text begins with this header.
  EXPECT_EQ(read_file_bytes(folder / "activities.csv").rfind("activity_id,activity_code,", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(folder / "health_checks.csv"));

  auto all = bi_publish_all(*service_);
  ASSERT_TRUE(all.ok()) << all.error().text();
  // Project A was published above, so only B is new, while the total counts both.
  EXPECT_EQ((*all)["newlySynced"], 1);
  EXPECT_EQ((*all)["projects"], 2);
  const auto all_folder = bi_data_path(service_->data_dir, kBiAllFolder);
  const std::string activities = read_file_bytes(all_folder / "activities.csv");
  // Unlike a project's own copy, this one begins with pk, because it holds the rows of several
  // projects.
  EXPECT_EQ(activities.rfind("pk,activity_id,", 0), 0u);
  // Both projects once; B (short name order second) is position 2.
  EXPECT_NE(activities.find("," + std::to_string(1'000'000'000'011) + ",A1,"), std::string::npos);
  // The id is the project's position times 10^12 plus the id in the export: activity 21 at
  // position 2 becomes 2000000000021. Equal ids from two projects, as two imports of one schedule
  // would bring, therefore stay distinct.
  EXPECT_NE(activities.find("," + std::to_string(2'000'000'000'021) + ",B1,"), std::string::npos);
  // Link 500 runs from activity 11 to activity 12. The successor carries the offset of position 1
  // and so matches the id column of the activities copy.
  const std::string rels = read_file_bytes(all_folder / "relationships.csv");
  EXPECT_NE(rels.find(",500,11,1000000000012,"), std::string::npos);  // the predecessor keeps its id
  // Flags are written to the copies as words, while the database stores them as 0 and 1.
  EXPECT_NE(read_file_bytes(all_folder / "activities.csv").find(",true,"), std::string::npos);

  // Unpublish removes rows, folder and entry, and rebuilds the existing all-projects copies.
  ASSERT_TRUE(bi_unpublish_project(*service_, ds, 1).ok());
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_TRUE(rows("SELECT * FROM activities WHERE pk='" + bi_project_key(ds, 1) + "'").empty());
  // No second bi_publish_all is called: the unpublish itself has to take A's rows out of the
  // shared copy.
  EXPECT_EQ(read_file_bytes(all_folder / "activities.csv").find(",A1,"), std::string::npos);
  auto list = bi_published_list(service_->data_dir);
  ASSERT_TRUE(list.ok());
  ASSERT_EQ(list->size(), 1u);
  // B was published only through bi_publish_all, and still has its own entry in the registry.
  EXPECT_EQ((*list)[0].project_id, 2);
}

// Copies that cannot be written at all fail the publish at once with their own cause; waiting would not
// help, and a success would leave Power BI on old data.
TEST_F(PublishTest, CopiesThatCannotBeWrittenFailThePublishAtOnce) {
  const int64_t ds = import_text(kTwoProjects, "two.xer");
  // Only the parent folder is created. A plain file then takes the name of the project's folder,
  // so opening a copy below it fails with ENOTDIR.
  const std::filesystem::path folder = bi_data_path(service_->data_dir, bi_project_key(ds, 1));
  std::filesystem::create_directories(folder.parent_path());
  { std::ofstream(folder) << "a file where the copies go"; }
  // A steady clock cannot be moved by a change of the system time. The limit of two seconds tells
  // an immediate failure from one that came after waiting for a held file.
  const auto started = std::chrono::steady_clock::now();
  auto r = bi_publish_project(*service_, ds, 1, {BiSection::Schedule});
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "the data files that Power BI reads could not be written: Not a directory");
  std::filesystem::remove(folder);
  // With the obstacle gone the same publish succeeds without a warning, so the failed attempt
  // leaves nothing behind that blocks the next one.
  EXPECT_EQ(publish(ds, 1, {0})["warnings"], json::array());
}

TEST_F(PublishTest, TheListDoesNotCreateTheDatabaseAndLabelsTellTwinsApart) {
  auto list = bi_published_list(service_->data_dir);
  ASSERT_TRUE(list.ok());
  EXPECT_TRUE(list->empty());
  // Asking for the list must not have side effects: no database file and not even its folder may
  // appear.
  EXPECT_FALSE(std::filesystem::exists(service_->data_dir / "powerbi"));

  const int64_t first = import_text(kTwoProjects, "two.xer");
  // The extra newline makes the bytes differ from the first import but leaves the schedule the
  // same, so two datasets each hold a project B.
  const int64_t second = import_text(std::string(kTwoProjects) + "\n", "again.xer");
  publish(first, 2, {0});
  // The twin is already imported but not published, and so does not count: the label is the bare
  // short name.
  auto alone = bi_project_label(*service_, bi_project_key(first, 2));
  ASSERT_TRUE(alone.ok());
  EXPECT_EQ(*alone, "B");
  publish(second, 2, {0});
  // The first project was not published again, yet its label now carries its dataset number. A
  // label depends on what is published when it is asked for, so one kept from earlier can be out
  // of date.
  EXPECT_EQ(*bi_project_label(*service_, bi_project_key(first, 2)), "B (#" + std::to_string(first) + ")");
  EXPECT_EQ(*bi_project_label(*service_, bi_project_key(second, 2)), "B (#" + std::to_string(second) + ")");
}

TEST_F(PublishTest, TaktAndWk2PublishEveryScheduleRowOfTheirProjects) {
  if (!std::filesystem::exists(kFixtures / "takt.xer") || !std::filesystem::exists(kFixtures / "wk2.xer"))
    GTEST_SKIP() << "P6 fixtures not found at " << kFixtures.string();
  for (const char* name : {"takt.xer", "wk2.xer"}) {
    auto imported = core::import_file_path(*service_, (kFixtures / name).string());
    ASSERT_TRUE(imported.ok()) << imported.error().text();
    const int64_t ds = (*imported)["datasetId"].get<int64_t>();
    for (const auto& p : (*imported)["projects"]) {
      const int64_t project = p["id"].get<int64_t>();
      const json answer = publish(ds, project, {0, 1, 5, 6});
      const std::string pk = bi_project_key(ds, project);
      // The count in the answer is compared with the rows actually stored, read back through a
      // connection of its own.
      EXPECT_EQ(answer["rows"]["activities"].get<uint64_t>(),
                std::stoull(rows("SELECT count(*) FROM activities WHERE pk='" + pk + "'")[0][0]))
          << name;
      EXPECT_GT(answer["rows"]["activities"].get<uint64_t>(), 0u) << name;
      EXPECT_GT(answer["rows"]["health_checks"].get<uint64_t>(), 0u) << name;
      EXPECT_TRUE(answer["rows"].contains("resource_loading")) << name;
      // Every date reads back in the storage form and every flag is 0 or 1.
      for (const auto& row : rows("SELECT start, finish, is_critical FROM activities WHERE pk='" + pk + "'")) {
        // Columns 0 and 1 are the dates. An activity may lack one, so NULL passes.
        for (int i = 0; i < 2; ++i)
          if (row[i] != "NULL") {
            // The storage form has 19 characters, as in 2024-03-04 08:00:00.
            EXPECT_EQ(row[i].size(), 19u) << row[i];
          }
        // A null flag would read "NULL" and fail here: unlike the dates, is_critical must have a
        // value in every row.
        EXPECT_TRUE(row[2] == "0" || row[2] == "1");
      }
    }
  }
}

}  // namespace
}  // namespace norvo::bi
