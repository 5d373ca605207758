/*
 * Builds a health report by hand with the catalogue's own push and score functions, converts it to
 * JSON and checks key order, value types and nulls. The same report is then emptied of checks,
 * given a critical path test and scored again, so the second half depends on the state the first
 * leaves.
 */
#include <gtest/gtest.h>

#include "norvo/analytics/health_catalogue.hpp"
#include "norvo/wire/health_json.hpp"
#include "reply_check.hpp"

namespace norvo::wire {
namespace {

using wire::HealthReport;

TEST(HealthReportJson, KeysTypesAndDecimalTextKeys) {
  HealthReport report;
  report.basis = "b";
  // The ids go in as 10, 9, -5. The reply lists activityIds by number (-5, 9, 10), but the details
  // keys are texts in byte order: "-5", "10", "9".
  analytics::push_health_check(report.checks, analytics::health_check_info(analytics::HealthCheckKey::Logic),
                               {{10, "no successor"}, {9, "no predecessor"}, {-5, "no predecessor"}}, 20, 15.0,
                               "\u2264 5%", false, std::nullopt);
  // With no pass or fail result this check stays out of the score: two checks are pushed,
  // checksApplicable is 1.
  analytics::push_health_check(report.checks, analytics::health_check_info(analytics::HealthCheckKey::DanglingStart),
                               {}, 0, 0.0, "= 0", std::nullopt, "n");
  analytics::score_health_report(report);
  wire::HealthActivity a;
  a.id = 10;
  a.code = "A10";
  a.kind = ActivityKind::FinishMilestone;
  a.status = ActivityStatus::InProgress;
  a.original_duration_days = 2;
  wire::HealthActivity nine = a;
  nine.id = 9;
  // Given 9 first, yet the object begins with "10", because '1' sorts before '9'.
  report.activities = {nine, a};

  const Json j = health_report_to_json(report);
  EXPECT_TRUE(testing::value_keys_in_byte_order(j));
  EXPECT_EQ(j.size(), 10u);
  EXPECT_EQ(j["score"], 0.0);
  EXPECT_EQ(j["checksApplicable"], 1);
  EXPECT_EQ(j["checksPassed"], 0);
  EXPECT_TRUE(j["criticalPathTest"].is_null());
  EXPECT_TRUE(j["dataDate"].is_null());
  EXPECT_EQ(j["thresholds"].size(), 15u);

  const Json& c = j["checks"][0];
  EXPECT_EQ(c.size(), 14u);
  EXPECT_TRUE(c["dcma"].is_number_integer());
  EXPECT_EQ(c["dcma"], 1);
  EXPECT_EQ(c["activityIds"], Json::parse("[-5, 9, 10]"));
  EXPECT_EQ(c["flagged"], 3);
  EXPECT_EQ(c["details"].dump(), R"({"-5":"no predecessor","10":"no successor","9":"no predecessor"})");
  EXPECT_TRUE(c["note"].is_null());
  EXPECT_TRUE(j["checks"][1]["dcma"].is_null());
  EXPECT_TRUE(j["checks"][1]["passed"].is_null());
  EXPECT_EQ(j["checks"][1]["details"], Json::object());
  EXPECT_EQ(j["checks"][1]["unit"], "%");

  EXPECT_EQ(j["activities"].begin().key(), "10");
  const Json& row = j["activities"]["10"];
  EXPECT_EQ(row.size(), 10u);
  EXPECT_EQ(row["kind"], "FinishMilestone");
  EXPECT_EQ(row["status"], "InProgress");
  EXPECT_EQ(row["wbs"], "");
  EXPECT_TRUE(row["totalFloatDays"].is_null());
  EXPECT_TRUE(row["originalDurationDays"].is_number());

  wire::CriticalPathTest t;
  t.delay_days = 30;
  t.engine_verdict = "fail";
  report.critical_path_test = t;
  report.checks.clear();
  // Scoring again replaces the earlier 0.0: with no checks left the score is null, not zero.
  analytics::score_health_report(report);
  const Json k = health_report_to_json(report);
  EXPECT_TRUE(k["score"].is_null());
  EXPECT_EQ(k["criticalPathTest"].size(), 9u);
  // Unset fields keep their keys with a null value, so they still count among the nine.
  EXPECT_TRUE(k["criticalPathTest"]["activityId"].is_null());
  EXPECT_TRUE(k["criticalPathTest"]["activityCode"].is_null());
  EXPECT_EQ(k["criticalPathTest"]["engineVerdict"], "fail");
  EXPECT_TRUE(k["criticalPathTest"]["engineNote"].is_null());
}

}  // namespace
}  // namespace norvo::wire
