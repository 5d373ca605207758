// The baseline commands: snapshots and registrations, version numbers, one approval per project key,
// and deletions that either go through whole or change nothing.
#include <gtest/gtest.h>

#include <regex>

#include "command_support.hpp"

namespace norvo::commands {
namespace {

using BaselineCommandTest = testing::CommandTest;

TEST_F(BaselineCommandTest, VersionsApprovalAndNames) {
  const int64_t d = import_two_projects();
  const Json first = ok("baseline_create", {{"datasetId", d}, {"projectId", 1}, {"name", "   "}});
  const Json second =
      ok("baseline_create", {{"datasetId", d}, {"projectId", 1}, {"name", " Tender "}, {"approved", true}});
  const Json third =
      ok("baseline_register", {{"datasetId", d}, {"projectId", 1}, {"sourceDatasetId", d}, {"sourceProjectId", 2}});
  const Json versions = ok("versions", {{"datasetId", d}, {"projectId", 1}});
  const Json& rows = versions["baselines"];
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]["baseline"]["version"], 3);
  EXPECT_EQ(rows[0]["baseline"]["origin"], "dataset");
  EXPECT_EQ(rows[1]["baseline"]["name"], " Tender ");
  EXPECT_TRUE(rows[1]["baseline"]["approved"].get<bool>());
  EXPECT_TRUE(std::regex_match(rows[2]["baseline"]["name"].get<std::string>(),
                               std::regex(R"(Snapshot \d{4}-\d{2}-\d{2} \d{2}:\d{2})")))
      << rows[2]["baseline"]["name"];
  EXPECT_EQ(rows[2]["baseline"]["version"], 1);
  EXPECT_EQ(rows[2]["baseline"]["datasetId"], first["datasetId"]);
  EXPECT_NE(first["datasetId"], d);

  // Approving another clears the first; a text "approved" changes nothing.
  ok("baseline_update", {{"id", third["id"]}, {"approved", true}});
  ok("baseline_update", {{"id", third["id"]}, {"approved", "false"}, {"name", ""}, {"notes", "n"}});
  const Json now = ok("versions", {{"datasetId", d}, {"projectId", 1}})["baselines"];
  int approved = 0;
  for (const Json& b : now) approved += b["baseline"]["approved"].get<bool>() ? 1 : 0;
  EXPECT_EQ(approved, 1);
  EXPECT_TRUE(now[0]["baseline"]["approved"].get<bool>());
  EXPECT_EQ(now[0]["baseline"]["name"], "");
  EXPECT_EQ(now[0]["baseline"]["notes"], "n");
  EXPECT_EQ(fails("baseline_update", {{"id", 999}, {"approved", true}}), "Query returned no rows");

  // Deleting the highest version frees its number.
  EXPECT_EQ(ok("baseline_delete", {{"id", third["id"]}})["deleted"], third["id"]);
  EXPECT_EQ(ok("versions", {{"datasetId", d}, {"projectId", 1}})["baselines"].size(), 2u);
  ok("baseline_register",
     {{"datasetId", d}, {"projectId", 1}, {"sourceDatasetId", d}, {"sourceProjectId", 2}, {"name", "again"}});
  EXPECT_EQ(ok("versions", {{"datasetId", d}, {"projectId", 1}})["baselines"][0]["baseline"]["version"], 3);
  EXPECT_EQ(fails("baseline_delete", {{"id", 999}}), "Query returned no rows");
  EXPECT_EQ(fails("baseline_import_p6", {{"datasetId", d}, {"projectId", 1}, {"baselineProjectId", 4}}),
            "P6 baselines can only be read for projects opened live from a P6 database");
  (void)second;
}

TEST_F(BaselineCommandTest, DeletingTheLastBaselineOfASnapshotDeletesItOrNothing) {
  const int64_t d = import_two_projects();
  const Json kept = ok("baseline_create", {{"datasetId", d}, {"projectId", 1}, {"name", "Kept"}});
  const int64_t snapshot = kept["datasetId"];
  // A saved scenario based on the snapshot dataset keeps it: the delete is refused whole.
  ok("scenario_save", {{"datasetId", snapshot}, {"projectId", 1}, {"name", "On the snapshot"}});
  EXPECT_EQ(fails("baseline_delete", {{"id", kept["id"]}}),
            "this schedule is the base of 1 saved scenario(s); delete them in Scenario Manager first");
  EXPECT_EQ(ok("versions", {{"datasetId", d}, {"projectId", 1}})["baselines"].size(), 1u);
  bool listed = false;
  for (const Json& ds : ok("list_datasets")) listed = listed || ds["id"] == snapshot;
  EXPECT_TRUE(listed);

  const Json gone = ok("baseline_create", {{"datasetId", d}, {"projectId", 1}, {"name", "Gone"}});
  ok("baseline_delete", {{"id", gone["id"]}});
  for (const Json& ds : ok("list_datasets")) EXPECT_NE(ds["id"], gone["datasetId"]);
  EXPECT_EQ(fails("scenario_list", {{"datasetId", gone["datasetId"]}, {"projectId", 1}}),
            "dataset " + std::to_string(gone["datasetId"].get<int64_t>()) + " not found");
  // A registered dataset is never deleted with its baseline.
  const Json reg =
      ok("baseline_register", {{"datasetId", d}, {"projectId", 1}, {"sourceDatasetId", d}, {"sourceProjectId", 2}});
  ok("baseline_delete", {{"id", reg["id"]}});
  listed = false;
  for (const Json& ds : ok("list_datasets")) listed = listed || ds["id"] == d;
  EXPECT_TRUE(listed);
}

// A snapshot of a project the dataset does not hold, or a registration for one, fails as the other commands
// on one project do, and stores nothing.
TEST_F(BaselineCommandTest, ASnapshotOfAProjectNotInTheDatasetIsNotFound) {
  const int64_t d = import_two_projects();
  const size_t datasets = ok("list_datasets").size();
  EXPECT_EQ(fails("baseline_create", {{"datasetId", d}, {"projectId", 7}, {"name", "Nothing"}}), "project not found");
  EXPECT_EQ(
      fails("baseline_register", {{"datasetId", d}, {"projectId", 7}, {"sourceDatasetId", d}, {"sourceProjectId", 2}}),
      "project not found");
  EXPECT_EQ(fails("baseline_create", {{"datasetId", d + 5}, {"projectId", 1}}),
            "dataset " + std::to_string(d + 5) + " not found");
  EXPECT_EQ(ok("list_datasets").size(), datasets);
  EXPECT_EQ(ok("versions", {{"datasetId", d}, {"projectId", 1}})["baselines"], Json::array());
}

// A registration reads its four ids before it loads anything: a missing one is named whatever the others
// hold, then an unknown dataset of either side, and only then a project the dataset does not hold.
TEST_F(BaselineCommandTest, ARegistrationReadsItsArgumentsFirst) {
  const int64_t d = import_two_projects();
  const std::string unknown = "dataset " + std::to_string(d + 9) + " not found";
  const struct {
    Json args;
    std::string error;
  } cases[] = {
      {{{"projectId", 7}, {"sourceDatasetId", d}, {"sourceProjectId", 2}}, "missing argument 'datasetId'"},
      {{{"datasetId", d}, {"sourceDatasetId", d}, {"sourceProjectId", 2}}, "missing argument 'projectId'"},
      {{{"datasetId", d}, {"projectId", 7}, {"sourceProjectId", 2}}, "missing argument 'sourceDatasetId'"},
      {{{"datasetId", d}, {"projectId", 1}, {"sourceDatasetId", "two"}, {"sourceProjectId", 2}},
       "missing argument 'sourceDatasetId'"},
      {{{"datasetId", d + 9}, {"projectId", 7}, {"sourceDatasetId", d}}, "missing argument 'sourceProjectId'"},
      {{{"datasetId", d + 9}, {"projectId", 1}, {"sourceDatasetId", d}, {"sourceProjectId", 2}}, unknown},
      {{{"datasetId", d}, {"projectId", 1}, {"sourceDatasetId", d + 9}, {"sourceProjectId", 2}}, unknown},
      {{{"datasetId", d}, {"projectId", 7}, {"sourceDatasetId", d + 9}, {"sourceProjectId", 2}}, unknown},
      {{{"datasetId", d}, {"projectId", 7}, {"sourceDatasetId", d}, {"sourceProjectId", 2}}, "project not found"},
  };
  for (const auto& c : cases) EXPECT_EQ(fails("baseline_register", c.args), c.error) << c.args.dump();
  EXPECT_EQ(ok("versions", {{"datasetId", d}, {"projectId", 1}})["baselines"], Json::array());
}

}  // namespace
}  // namespace norvo::commands
