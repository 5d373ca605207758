// project_overview through the command entry, on the real P6 exports.
#include <filesystem>

#include "command_support.hpp"

namespace norvo::commands {
namespace {

using testing::ExportCommandTest;

class OverviewCommandTest : public ExportCommandTest {
 protected:
  // Keyed by label so that tests need not know the order. They read it with at(), which throws on
  // a label that was not reported, so a lost band fails instead of counting as 0.
  static std::map<std::string, int64_t> buckets(const Json& overview) {
    std::map<std::string, int64_t> out;
    for (const Json& b : overview["floatDistribution"]) out[b["label"]] = b["count"];
    return out;
  }
  // Holds for any project, so both exports share it. An ASSERT here leaves this helper only and
  // the calling test goes on; its job is to protect the indexing that follows it.
  static void expect_shape(const Json& o) {
    EXPECT_EQ(o.size(), 29u);
    ASSERT_EQ(o["floatDistribution"].size(), 7u);
    // The order matters, since labels are compared by position. The ranges use an en dash, written
    // as an escape, and a plain hyphen would not match.
    const char* labels[] = {"< 0", "0", "1\u20135", "6\u201310", "11\u201320", "21\u201344", "> 44"};
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(o["floatDistribution"][i]["label"], labels[i]);
    ASSERT_EQ(o["riskIndicators"].size(), 5u);
    for (const Json& r : o["riskIndicators"]) {
      ASSERT_TRUE(r.is_array());
      EXPECT_EQ(r.size(), 3u);
    }
    EXPECT_EQ(o["riskIndicators"][1][0], "Missing logic");
    EXPECT_LE(o["upcomingMilestones"].size(), 12u);
    EXPECT_LE(o["sCurve"].size(), 600u);
    EXPECT_EQ(o["project"].size(), 13u);
    // The health report is embedded in reduced form: the checks keep their counts, but the
    // activity lists and details that schedule_health fills are empty.
    for (const Json& c : o["health"]["checks"]) {
      EXPECT_TRUE(c["activityIds"].empty());
      EXPECT_TRUE(c["details"].empty());
    }
    EXPECT_TRUE(o["health"]["activities"].empty());
  }
};

TEST_F(OverviewCommandTest, OverviewOfTheTaktExport) {
  if (!import_fixture("takt.xer")) GTEST_SKIP() << skip_;
  const Json o = ok("project_overview", args_);
  expect_shape(o);
  // Worked out from the file: 25 tasks not started, 40 relationships, one assignment, no milestones;
  // floats of 9 activities at 0, 12 within 1-5 days and 4 within 6-10.
  EXPECT_EQ(o["totalActivities"], 25);
  EXPECT_EQ(o["notStarted"], 25);
  EXPECT_EQ(o["completed"], 0);
  EXPECT_EQ(o["milestones"], 0);
  EXPECT_EQ(o["relationshipCount"], 40);
  EXPECT_EQ(o["resourceAssignmentCount"], 1);
  EXPECT_EQ(o["hasCostData"], false);
  const auto b = buckets(o);
  // The three bands add up to all 25 activities, 9 + 12 + 4, and the nine at zero float are the
  // same number that is reported as critical below.
  EXPECT_EQ(b.at("0"), 9);
  EXPECT_EQ(b.at("1\u20135"), 12);
  EXPECT_EQ(b.at("6\u201310"), 4);
  EXPECT_EQ(o["critical"], 9);
  EXPECT_EQ(o["forecastFinish"]["value"], "2022-02-21T17:00:00");
  EXPECT_EQ(o["forecastFinish"]["note"], "P6 scheduled finish at last calculation");
  EXPECT_EQ(o["baselineSource"], "P6 planned dates (no baseline project included in this dataset)");
  EXPECT_TRUE(o["upcomingMilestones"].empty());
  EXPECT_FALSE(o["sCurve"].empty());
  EXPECT_EQ(o["project"]["shortName"], "TAKT");
}

TEST_F(OverviewCommandTest, OverviewOfTheWk2Export) {
  if (!import_fixture("wk2.xer")) GTEST_SKIP() << skip_;
  const Json o = ok("project_overview", args_);
  expect_shape(o);
  // Worked out from the file: 197 tasks and one milestone, one task in progress; 301 relationships and
  // 596 assignments; floats on the 10-hour calendar in six of the seven bands.
  EXPECT_EQ(o["totalActivities"], 198);
  EXPECT_EQ(o["inProgress"], 1);
  EXPECT_EQ(o["milestones"], 1);
  EXPECT_EQ(o["relationshipCount"], 301);
  EXPECT_EQ(o["resourceAssignmentCount"], 596);
  const auto b = buckets(o);
  // An empty band is still listed, with a count of 0. The seven bands add up to 197, one less than
  // the 198 activities, so their sum cannot stand in for the total.
  EXPECT_EQ(b.at("< 0"), 0);
  EXPECT_EQ(b.at("0"), 33);
  EXPECT_EQ(b.at("1\u20135"), 2);
  EXPECT_EQ(b.at("6\u201310"), 4);
  EXPECT_EQ(b.at("11\u201320"), 5);
  EXPECT_EQ(b.at("21\u201344"), 68);
  EXPECT_EQ(b.at("> 44"), 85);
  // Its baseline project is not in the file.
  EXPECT_EQ(o["baselineSource"], "P6 planned dates (no baseline project included in this dataset)");
  // The risk lines carry the preliminary report's flagged counts.
  for (const Json& r : o["riskIndicators"]) {
    const std::string label = r[0];
    // Translates the displayed label into the id of its check. The last branch takes every other
    // label, so a new indicator needs its own case here or it is compared with missed tasks.
    const char* id = label == "Negative float"     ? "negative-float"
                     : label == "Missing logic"    ? "logic"
                     : label == "Hard constraints" ? "hard-constraints"
                     : label == "Invalid dates"    ? "invalid-dates"
                                                   : "missed-tasks";
    // Stays at -1 when the report has no check with that id, in which case the indicator is
    // expected to show 0.
    int64_t flagged = -1;
    for (const Json& c : o["health"]["checks"])
      if (c["id"] == id) flagged = c["flagged"];
    EXPECT_EQ(r[1], flagged < 0 ? 0 : flagged) << label;
  }
}

TEST_F(OverviewCommandTest, UnknownProjectAndMissingArguments) {
  if (!import_fixture("takt.xer")) GTEST_SKIP() << skip_;
  Json a = args_;
  a["projectId"] = 987654;
  // An unknown project is an error here, whereas schedule_health answers it with a report that has
  // no checks.
  EXPECT_EQ(fails("project_overview", a), "project not found");
  EXPECT_EQ(fails("project_overview", {{"datasetId", args_["datasetId"]}}), "missing argument 'projectId'");
}

}  // namespace
}  // namespace norvo::commands
