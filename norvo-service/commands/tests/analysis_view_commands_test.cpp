/*
 * Drives compare_versions, schedule_view and activity_detail through the command entry and checks
 * the JSON they answer. Tests import XER text into the fixture's service, take the dataset id from
 * the reply and pass it on, either as an argument or inside a version reference such as ds:1:368
 * (dataset, then project). The comparison test makes its second version by editing the bytes of
 * the first, so each expected difference goes back to one known edit. Tests that need a P6 export
 * skip themselves when the file is absent.
 */
#include <filesystem>

#include "command_support.hpp"
#include "xer_copy.hpp"

namespace norvo::commands {
namespace {

namespace fs = std::filesystem;
using testing::CommandTest;

// Only joins the path under the compile-time folder; callers check that the file exists before
// importing it.
fs::path fixture(const char* name) { return fs::path(NORVO_FIXTURES_DIR) / name; }

// takt.xer with one duration longer, one relationship fewer, one activity renamed under its GUID and
// one activity more.
std::string takt_copy(const std::string& original) {
  // The edits are checked with EXPECT because gtest's ASSERT macros work only in functions
  // returning void. A failed edit is reported, yet the text is still returned.
  testing::XerCopy copy(original);
  // 64 hours shows up below as 8.0d, so the day is 8 hours long. Only the duration field changes;
  // the row's dates stay as they were.
  EXPECT_TRUE(copy.set("TASK", "37897", "target_drtn_hr_cnt", "64"));
  EXPECT_TRUE(copy.remove("TASKPRED", "4581"));
  // The GUID is left alone, so the activity still pairs with its original and the new code counts
  // as a change, not as one deletion plus one addition.
  EXPECT_TRUE(copy.set("TASK", "37920", "task_code", "A1255"));
  // The new row needs its own GUID as well as its own id; with the GUID of 37920 it would compete
  // for the same partner in the comparison.
  EXPECT_TRUE(copy.duplicate(
      "TASK", "37920",
      {{"task_id", "37999"}, {"task_code", "A1260"}, {"task_name", "Handover"}, {"guid", "NorvoTestAddedActivity"}}));
  return copy.text();
}

class AnalysisCommandTest : public CommandTest {
 protected:
  // Imports a file; its dataset id.
  int64_t import(const fs::path& path) {
    Json r = ok("import_xer_path", {{"path", path.string()}});
    return r.value("datasetId", int64_t{-1});
  }
};

TEST_F(AnalysisCommandTest, CompareTaktWithAnEditedCopy) {
  if (!fs::exists(fixture("takt.xer"))) GTEST_SKIP() << "the P6 fixtures are not here: " << fixture("takt.xer");
  const int64_t a = import(fixture("takt.xer"));
  // The copy is imported as a dataset of its own, which gives the two versions different dataset
  // ids.
  const int64_t b =
      import(write_file("takt-edited.xer", takt_copy(core::testing::read_file_bytes(fixture("takt.xer")))));
  // Both references name project 368, since takt_copy leaves the project id untouched.
  const std::string ref_a = "ds:" + std::to_string(a) + ":368", ref_b = "ds:" + std::to_string(b) + ":368";
  const Json r = ok("compare_versions", {{"a", ref_a}, {"b", ref_b}});

  const Json& s = r["summary"];
  // The counts must add up: 25 matched and 0 deleted make the 25 activities of a, 25 matched and 1
  // added the 26 of b.
  EXPECT_EQ(s["matched"], 25);
  EXPECT_EQ(s["added"], 1);
  EXPECT_EQ(s["deleted"], 0);
  EXPECT_EQ(s["matchedByGuid"], 25);
  EXPECT_EQ(s["durationChanged"], 1);
  // Zero although A1020 grows by two days, because the stored finish dates were not edited.
  EXPECT_EQ(s["finishLater"], 0);
  EXPECT_EQ(s["relationshipsDeleted"], 1);
  EXPECT_EQ(s["relationshipsAdded"], 0);
  EXPECT_EQ(s["relationshipsModified"], 0);
  EXPECT_EQ(s["projectFinishVarDays"], 0.0);
  // Compared whole, so a category without changes must be absent, not listed with a zero.
  EXPECT_EQ(s["changesByCategory"],
            Json({{"Added activity", 1}, {"Description", 1}, {"Duration", 1}, {"Relationship", 1}}));
  EXPECT_EQ(r["a"]["shortName"], "TAKT");
  EXPECT_EQ(r["a"]["activities"], 25);
  EXPECT_EQ(r["b"]["activities"], 26);
  EXPECT_EQ(r["dataDateB"], r["b"]["dataDate"]);

  struct Change {
    const char* category;
    const char* code;
    const char* field;
    const char* before;
    const char* after;
    const char* impact;
  };
  // The order is part of the check: changes of matched activities, then the added activity, then
  // the relationship.
  const Change expected[] = {
      {"Duration", "A1020", "Original duration", "6.0d", "8.0d", "medium"},
      {"Description", "A1255", "Activity ID", "A1250", "A1255", "low"},
      {"Added activity", "A1260", "Activity", "", "A1260 Handover", "medium"},
      {"Relationship", "A1020", "Predecessor A1010", "FS", "(deleted)", "medium"},
  };
  // Stops the test on a wrong size, because indexing a const Json array past its end is undefined.
  ASSERT_EQ(r["changes"].size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const Json& c = r["changes"][i];
    const Change& e = expected[i];
    EXPECT_EQ(c["category"], e.category) << i;
    EXPECT_EQ(c["activityCode"], e.code) << i;
    EXPECT_EQ(c["field"], e.field) << i;
    EXPECT_EQ(c["before"], e.before) << i;
    EXPECT_EQ(c["after"], e.after) << i;
    EXPECT_EQ(c["impact"], e.impact) << i;
    EXPECT_EQ(c["criticalInB"], true) << i;
  }

  // Rows: matched first by start, the added one last; the changed rows carry their counts.
  const Json& rows = r["activities"];
  ASSERT_EQ(rows.size(), 26u);
  EXPECT_EQ(rows[0]["code"], "A1010");
  EXPECT_EQ(rows[25]["code"], "A1260");
  EXPECT_EQ(rows[25]["state"], "added");
  EXPECT_TRUE(rows[25]["aId"].is_null());
  EXPECT_TRUE(rows[25]["aStatus"].is_null());
  for (const Json& row : rows) {
    const std::string code = row["code"];
    // A row counts the changes made while it was built; the link change comes later.
    const bool changed = code == "A1020" || code == "A1255" || code == "A1260";
    // A1020 has two entries in the change list, duration and relationship, but counts 1 here. The
    // rows therefore add up to 3 while the list holds 4.
    EXPECT_EQ(row["changes"], changed ? 1 : 0) << code;
    if (code == "A1020") {
      EXPECT_DOUBLE_EQ(row["durationVarDays"].get<double>(), 2.0);
      EXPECT_EQ(row["aDurationDays"], 6.0);
    }
    // The added row has no finish in a to measure against, so it is left out.
    if (row["state"] == "matched") {
      EXPECT_EQ(row["finishVarDays"], 0.0) << code;
      EXPECT_FALSE(row["key"].get<std::string>().empty());
    }
  }

  // A version against itself changes nothing.
  const Json same = ok("compare_versions", {{"a", ref_b}, {"b", ref_b}});
  EXPECT_TRUE(same["changes"].empty());
  // 26 and not 25, because the edited copy stands on both sides.
  EXPECT_EQ(same["summary"]["matched"], 26);
  EXPECT_TRUE(same["summary"]["changesByCategory"].empty());
}

TEST_F(AnalysisCommandTest, CompareVersionsFailures) {
  const int64_t d = import_two_projects();
  // No b is given, yet the error is about a: a is parsed before b is asked for.
  EXPECT_EQ(fails("compare_versions", {{"a", "x:1"}}), "invalid version reference 'x:1'");
  EXPECT_EQ(fails("compare_versions", {{"a", "ds:" + std::to_string(d) + ":1"}}), "missing argument 'b'");
  // Both references are well formed, so this gets past parsing and fails on looking up the
  // dataset.
  EXPECT_EQ(fails("compare_versions", {{"a", "ds:99:1"}, {"b", "ds:1:1"}}), "dataset 99 not found");
  EXPECT_EQ(fails("compare_versions", {{"a", "sc:7"}, {"b", "ds:1:1"}}), "scenario 7 not found");
  EXPECT_EQ(fails("compare_versions", {{"a", "p6b:1:1:2"}, {"b", "ds:1:1"}}),
            "P6 baselines can only be read for projects opened live from a P6 database");
  // The two projects of one dataset compare as two versions: nothing pairs.
  const Json r =
      ok("compare_versions", {{"a", "ds:" + std::to_string(d) + ":1"}, {"b", "ds:" + std::to_string(d) + ":2"}});
  // A1 exists only in project 1 and B1 only in project 2, and this XER text has no GUID column to
  // pair them by.
  EXPECT_EQ(r["summary"]["deleted"], 1);
  EXPECT_EQ(r["summary"]["added"], 1);
  // Counted in bytes: the letter, the space and the two UTF-8 bytes of the middle dot make 4.
  EXPECT_EQ(r["a"]["label"].get<std::string>().substr(0, 4), "A \u00B7");
}

TEST_F(AnalysisCommandTest, ScheduleViewOnWk2) {
  if (!fs::exists(fixture("wk2.xer"))) GTEST_SKIP() << "the P6 fixtures are not here: " << fixture("wk2.xer");
  const int64_t d = import(fixture("wk2.xer"));
  const Json v = ok("schedule_view", {{"datasetId", d}, {"projectId", 4680}});
  // The size checks fix the number of members, so a field added to the reply must be counted here
  // too.
  EXPECT_EQ(v.size(), 8u);
  EXPECT_EQ(v["project"]["shortName"], "TP");
  EXPECT_EQ(v["project"].size(), 13u);
  EXPECT_EQ(v["baselineSource"], "P6 planned dates");
  EXPECT_EQ(v["activities"].size(), 198u);
  EXPECT_EQ(v["relationships"].size(), 301u);
  ASSERT_EQ(v["calendars"].size(), 1u);
  EXPECT_EQ(v["calendars"][0]["hoursPerDay"], 10.0);
  EXPECT_EQ(v["calendars"][0]["name"], "test project");
  EXPECT_EQ(v["codeTypes"].size(), 4u);
  EXPECT_EQ(v["wbs"].size(), 1u);
  EXPECT_EQ(v["wbs"][0]["isProjectNode"], true);
  for (const Json& rel : v["relationships"]) {
    ASSERT_EQ(rel.size(), 4u);
    EXPECT_TRUE(rel[2].is_string());
  }
  const Json* slab = nullptr;
  for (const Json& a : v["activities"])
    if (a["id"] == 106234) slab = &a;
  ASSERT_NE(slab, nullptr);
  EXPECT_EQ((*slab).size(), 27u);
  EXPECT_EQ((*slab)["code"], "140");
  EXPECT_EQ((*slab)["name"], "GROUND SLAB");
  EXPECT_EQ((*slab)["originalDurationDays"], 11.0);  // 110 hours on a 10-hour calendar
  EXPECT_EQ((*slab)["totalFloatDays"], 0.0);
  EXPECT_EQ((*slab)["critical"], true);
  EXPECT_EQ((*slab)["start"], "2014-01-13T12:00:00");
  EXPECT_EQ((*slab)["finish"], "2014-01-29T10:00:00");
  EXPECT_EQ((*slab)["baselineStart"], "2014-01-13T12:00:00");
  EXPECT_EQ((*slab)["predecessorCount"], 2);
  EXPECT_EQ((*slab)["successorCount"], 3);
  EXPECT_TRUE((*slab)["constraint"].is_null());

  EXPECT_EQ(fails("schedule_view", {{"datasetId", d}, {"projectId", 1}}), "project not found");
  // The prefix is case-sensitive: DS is refused where ds is accepted below.
  EXPECT_EQ(fails("schedule_view", {{"datasetId", d}, {"projectId", 4680}, {"baselineRef", "DS:1:2"}}),
            "invalid version reference 'DS:1:2'");
  // An empty text or a number leaves the default baseline.
  for (const Json& ignored : {Json(""), Json(5)})
    EXPECT_EQ(ok("schedule_view", {{"datasetId", d}, {"projectId", 4680}, {"baselineRef", ignored}})["baselineSource"],
              "P6 planned dates");
  // The dataset as its own baseline, by reference.
  const Json overlaid = ok(
      "schedule_view", {{"datasetId", d}, {"projectId", 4680}, {"baselineRef", "ds:" + std::to_string(d) + ":4680"}});
  // Five bytes this time, as the short name TP has two letters.
  EXPECT_EQ(overlaid["baselineSource"].get<std::string>().substr(0, 5), "TP \u00B7");
}

TEST_F(AnalysisCommandTest, ActivityDetailOnWk2) {
  if (!fs::exists(fixture("wk2.xer"))) GTEST_SKIP() << "the P6 fixtures are not here: " << fixture("wk2.xer");
  const int64_t d = import(fixture("wk2.xer"));
  // The id is passed as text here and as a number in the failure case below; both forms are read.
  const Json r = ok("activity_detail", {{"datasetId", d}, {"activityId", "106234"}});
  EXPECT_EQ(r.size(), 8u);
  EXPECT_EQ(r["activity"].size(), 36u);
  EXPECT_EQ(r["activity"]["code"], "140");
  EXPECT_EQ(r["calendar"], "test project");
  EXPECT_EQ(r["wbsPath"], Json({"TP TRIAL PROJECT"}));
  // Agrees with the predecessorCount of 2 that schedule_view gives for this activity, as the 3
  // successors below agree with its successorCount.
  ASSERT_EQ(r["predecessors"].size(), 2u);
  EXPECT_EQ(r["predecessors"][0]["code"], "130");
  EXPECT_EQ(r["predecessors"][0]["name"], "GROUND COLUMN");
  EXPECT_EQ(r["predecessors"][0]["kind"], "FS");
  EXPECT_EQ(r["predecessors"][0]["external"], false);
  EXPECT_EQ(r["predecessors"][1]["code"], "1770");
  EXPECT_EQ(r["predecessors"][1]["totalFloatDays"], 80.0);  // 800 hours at 10 a day
  EXPECT_EQ(r["successors"].size(), 3u);
  EXPECT_EQ(r["successors"][0]["code"], "150");
  ASSERT_EQ(r["assignments"].size(), 11u);
  const Json& steel = r["assignments"][0];
  EXPECT_EQ(steel["resource"], "STEEL");
  EXPECT_EQ(steel["resourceCode"], "M01");
  EXPECT_EQ(steel["kind"], "RT_Mat");
  EXPECT_EQ(steel["budgetedUnits"], 100.0);
  EXPECT_EQ(steel["budgetedCost"], 500000.0);
  ASSERT_EQ(r["codes"].size(), 4u);
  // Each code is a triple compared whole, so the order inside it counts as well as its place in
  // the list.
  EXPECT_EQ(r["codes"][0], Json({"01 project", "project", "test project"}));
  EXPECT_EQ(r["codes"][3], Json({"04 floor", "03", "ground floor"}));
  // Only the shape is checked; an empty array passes.
  EXPECT_TRUE(r["udfs"].is_array());

  EXPECT_EQ(fails("activity_detail", {{"datasetId", d}, {"activityId", 1}}), "activity not found");
  EXPECT_EQ(fails("activity_detail", {{"datasetId", d}}), "missing argument 'activityId'");
}

}  // namespace
}  // namespace norvo::commands
