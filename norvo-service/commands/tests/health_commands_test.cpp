// schedule_health, critical_paths and critical_trace through the command entry, on the real P6 exports.
#include <filesystem>
#include <set>

#include "command_support.hpp"

namespace norvo::commands {
namespace {

using testing::ExportCommandTest;

class HealthCommandTest : public ExportCommandTest {
 protected:
  Json with(Json extra) const {
    Json a = args_;
    for (auto& [k, v] : extra.items()) a[k] = v;
    return a;
  }
  static const Json& check(const Json& report, std::string_view id) {
    for (const Json& c : report["checks"])
      if (c["id"] == id) return c;
    static const Json missing;
    ADD_FAILURE() << "no check " << id;
    return missing;
  }
  static std::vector<std::string> reasons(const Json& c) {
    std::vector<std::string> out;
    for (const Json& id : c["activityIds"]) out.push_back(c["details"][std::to_string(id.get<int64_t>())]);
    return out;
  }
};

TEST_F(HealthCommandTest, HealthOfTheWk2Export) {
  if (!import_fixture("wk2.xer")) GTEST_SKIP() << skip_;
  const Json r = ok("schedule_health", args_);
  EXPECT_EQ(r["population"], 198);
  EXPECT_EQ(r["checks"].size(), 19u);
  // Worked out from the file: 198 open activities on one 10-hour calendar; 2 without a predecessor and
  // 5 without a successor; 269 of 301 relationships FS; 85 total floats above 44 days; 2 original
  // durations above 44 days among 197 tasks; 60 of 193 open tasks with hours have no assignment.
  const Json& logic = check(r, "logic");
  EXPECT_EQ(logic["flagged"], 7);
  EXPECT_DOUBLE_EQ(logic["value"].get<double>(), 100.0 * 7 / 198);
  EXPECT_EQ(logic["passed"], true);
  const Json& types = check(r, "relationship-types");
  EXPECT_EQ(types["population"], 301);
  EXPECT_DOUBLE_EQ(types["value"].get<double>(), 100.0 * 269 / 301);
  EXPECT_EQ(types["passed"], false);
  EXPECT_EQ(check(r, "leads")["value"], 0.0);
  EXPECT_EQ(check(r, "high-float")["flagged"], 85);
  EXPECT_EQ(check(r, "high-duration")["flagged"], 2);
  EXPECT_EQ(check(r, "high-duration")["population"], 197);
  const Json& resources = check(r, "resources");
  EXPECT_EQ(resources["population"], 193);
  EXPECT_EQ(resources["flagged"], 60);
  EXPECT_TRUE(resources["passed"].is_null());
  EXPECT_TRUE(r["criticalPathTest"].is_object());
  EXPECT_EQ(r["activities"].size(), [&] {
    std::set<int64_t> ids;
    for (const Json& c : r["checks"])
      for (const Json& id : c["activityIds"]) ids.insert(id.get<int64_t>());
    return ids.size();
  }());
}

TEST_F(HealthCommandTest, HealthOfTheTaktExportAndItsThresholds) {
  if (!import_fixture("takt.xer")) GTEST_SKIP() << skip_;
  Json r = ok("schedule_health", args_);
  EXPECT_EQ(r["population"], 25);
  const Json& logic = check(r, "logic");
  EXPECT_EQ(reasons(logic), (std::vector<std::string>{"no predecessor", "no successor"}));  // A1010 and A1250
  EXPECT_EQ(logic["value"], 8.0);
  EXPECT_EQ(logic["passed"], false);
  EXPECT_EQ(check(r, "relationship-types")["value"], 100.0);
  EXPECT_EQ(check(r, "critical-path-test")["passed"], true);
  const Json& test = r["criticalPathTest"];
  EXPECT_EQ(test["delayDays"], 30.0);
  EXPECT_GE(test["slipDays"].get<double>(), 30.0 - 1.0 / 8);
  EXPECT_TRUE(test["engineNote"].is_null() || test["engineNote"].is_string());
  EXPECT_EQ(r["thresholds"]["logicPct"], 5.0);

  // Given thresholds are used and echoed; a saved section is used when none are given.
  r = ok("schedule_health", with({{"thresholds", {{"logicPct", 8}}}}));
  EXPECT_EQ(check(r, "logic")["passed"], true);
  EXPECT_EQ(check(r, "logic")["threshold"], "\u2264 8%");
  ok("settings_set", {{"settings", {{"health", {{"logicPct", 10}, {"cpliMin", 0.9}}}}}});
  r = ok("schedule_health", with({{"thresholds", nullptr}}));
  EXPECT_EQ(r["thresholds"]["logicPct"], 10.0);
  EXPECT_EQ(r["thresholds"]["fsPct"], 90.0);
  // A saved section that does not read gives the defaults; a bad argument fails.
  ok("settings_set", {{"settings", {{"health", "strict"}}}});
  EXPECT_EQ(ok("schedule_health", args_)["thresholds"]["logicPct"], 5.0);
  EXPECT_EQ(fails("schedule_health", with({{"thresholds", {{"logicPct", "5"}}}})),
            "invalid type: string \"5\", expected f64");
  EXPECT_EQ(fails("schedule_health", with({{"thresholds", "strict"}})),
            "invalid type: string \"strict\", expected struct Thresholds");
  // Unknown project: the not-found report, not an error.
  r = ok("schedule_health", with({{"projectId", 999999}}));
  EXPECT_EQ(r["basis"], "project not found");
  EXPECT_TRUE(r["checks"].empty());
}

TEST_F(HealthCommandTest, CriticalPathsArgumentsAndMemo) {
  if (!import_fixture("takt.xer")) GTEST_SKIP() << skip_;
  const Json r = ok("critical_paths", args_);
  EXPECT_EQ(r["target"]["name"], "Project finish");
  EXPECT_TRUE(r["target"]["activityId"].is_null());
  EXPECT_EQ(r["target"]["date"], r["norvoFinish"]);
  EXPECT_EQ(r["nearCriticalDays"], 10.0);
  ASSERT_FALSE(r["paths"].empty());
  EXPECT_EQ(r["paths"][0]["index"], 1);
  EXPECT_LE(r["paths"].size(), 10u);
  EXPECT_EQ(r["incompleteCount"], 25);
  const Json& agreement = r["agreement"];
  EXPECT_EQ(agreement["both"].get<int>() + agreement["norvoOnly"].get<int>() + agreement["p6Only"].get<int>() +
                agreement["neither"].get<int>(),
            25);
  EXPECT_EQ(r["activities"][0].size(), 18u);
  EXPECT_EQ(r["relationships"][0].size(), 6u);

  struct Case {
    Json max_paths;
    size_t most;
  };
  for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{-3, 10}, Case{2.5, 10}, Case{"5", 10}, Case{75, 50}}) {
    const Json reply = ok("critical_paths", with({{"maxPaths", c.max_paths}}));
    EXPECT_LE(reply["paths"].size(), c.most) << c.max_paths;
    if (c.most == 1) {
      EXPECT_EQ(reply["paths"].size(), 1u) << c.max_paths;
    }
  }
  // A target given as text, as a fraction or outside the project is the project finish.
  for (const Json& t : {Json("12"), Json(12.5), Json(123456789)})
    EXPECT_EQ(ok("critical_paths", with({{"targetId", t}}))["target"]["name"], "Project finish") << t;
  const Json& last = r["activities"].back();
  const Json to_one = ok("critical_paths", with({{"targetId", last["id"]}}));
  EXPECT_EQ(to_one["target"]["activityId"], last["id"]);
  EXPECT_EQ(to_one["target"]["code"], last["code"]);

  EXPECT_EQ(fails("critical_paths", {{"datasetId", args_["datasetId"]}, {"projectId", 999999}}),
            "project has no data date");
}

TEST_F(HealthCommandTest, CriticalTraceArguments) {
  if (!import_fixture("takt.xer")) GTEST_SKIP() << skip_;
  const Json paths = ok("critical_paths", args_);
  const Json& ids = paths["paths"][0]["activityIds"];
  ASSERT_GE(ids.size(), 3u);
  const Json middle = ids[ids.size() / 2];

  Json t = ok("critical_trace", with({{"activityId", middle}}));
  EXPECT_EQ(t["root"], middle);
  EXPECT_EQ(t["activities"][0]["id"], middle);
  EXPECT_FALSE(t["truncated"]);
  for (const Json& l : t["relationships"]) EXPECT_EQ(l["driving"], true);
  const size_t both = t["activities"].size();
  const size_t preds = ok("critical_trace", with({{"activityId", middle}, {"direction", "pred"}}))["activities"].size();
  const size_t succs = ok("critical_trace", with({{"activityId", middle}, {"direction", "succ"}}))["activities"].size();
  EXPECT_EQ(preds + succs - 1, both);
  for (const char* d : {"PRED", "Succ", "preds", ""})
    EXPECT_EQ(ok("critical_trace", with({{"activityId", middle}, {"direction", d}}))["activities"].size(), both) << d;
  // Every link, and at least as many, without the driving filter; "false" as text keeps the filter.
  const Json all = ok("critical_trace", with({{"activityId", middle}, {"drivingOnly", false}}));
  EXPECT_GE(all["relationships"].size(), t["relationships"].size());
  EXPECT_EQ(ok("critical_trace", with({{"activityId", middle}, {"drivingOnly", "false"}}))["relationships"],
            t["relationships"]);
  // The node limit is raised to 5.
  const Json capped = ok("critical_trace", with({{"activityId", middle}, {"drivingOnly", false}, {"maxNodes", 3}}));
  EXPECT_EQ(capped["activities"].size(), std::min<size_t>(5, all["activities"].size()));
  EXPECT_EQ(capped["truncated"], all["activities"].size() > 5);

  EXPECT_EQ(fails("critical_trace", args_), "missing argument 'activityId'");
  // A start that names no activity of the project gives an empty trace.
  for (const int64_t nothing : {int64_t{-1}, int64_t{999999999}})
    EXPECT_EQ(
        ok("critical_trace", with({{"activityId", nothing}})),
        Json(
            {{"activities", Json::array()}, {"relationships", Json::array()}, {"root", nothing}, {"truncated", false}}))
        << nothing;
  // The preparation fails first.
  EXPECT_EQ(fails("critical_trace", {{"datasetId", args_["datasetId"]}, {"projectId", 999999}}),
            "project has no data date");
}

// Project A (A1 then A2) with a data date beside project C (C1, linked to nothing).
constexpr const char* kTraceXer =
    "ERMHDR\t8.2\t2024-01-01\tProject\tadmin\tadmin\tdb\tProject Management\tUSD\n"
    "%T\tPROJECT\n%F\tproj_id\tproj_short_name\tlast_recalc_date\tplan_start_date\n"
    "%R\t1\tA\t2024-02-01 08:00\t2024-02-01 08:00\n%R\t3\tC\t2024-02-01 08:00\t2024-02-01 08:00\n"
    "%T\tTASK\n%F\ttask_id\tproj_id\ttask_code\ttask_name\ttarget_drtn_hr_cnt\n"
    "%R\t11\t1\tA1\tone\t8\n%R\t12\t1\tA2\ttwo\t8\n%R\t31\t3\tC1\tthree\t8\n"
    "%T\tTASKPRED\n%F\ttask_pred_id\ttask_id\tpred_task_id\tproj_id\tpred_proj_id\tpred_type\tlag_hr_cnt\n"
    "%R\t1\t12\t11\t1\t1\tPR_FS\t0\n%E\n";

// A trace from an activity of another project, or from an id that names none, is empty: the root as
// asked and nothing reached.
TEST_F(ExportCommandTest, ATraceFromOutsideTheProjectIsEmpty) {
  const Json imported = ok("import_xer_path", {{"path", write_file("trace.xer", kTraceXer).string()}});
  const Json args = {{"datasetId", imported["datasetId"]}, {"projectId", 1}};
  auto trace = [&](int64_t root) {
    Json a = args;
    a["activityId"] = root;
    return ok("critical_trace", a);
  };
  const Json from_a1 = trace(11);
  ASSERT_EQ(from_a1["activities"].size(), 2u);
  EXPECT_EQ(from_a1["activities"][1]["id"], 12);
  EXPECT_EQ(from_a1["relationships"].size(), 1u);
  for (const int64_t outside : {int64_t{31}, int64_t{0}, int64_t{-4}})
    EXPECT_EQ(
        trace(outside),
        Json(
            {{"activities", Json::array()}, {"relationships", Json::array()}, {"root", outside}, {"truncated", false}}))
        << outside;
}

}  // namespace
}  // namespace norvo::commands
