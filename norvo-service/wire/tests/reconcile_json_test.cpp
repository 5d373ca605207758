/*
 * Pins the reply form of a reconciliation report and the one-line text of the engine options. The
 * report keeps its full set of keys even when nothing was compared, with null for missing dates
 * and zeros for the counts. A mismatch row carries either dates or numbers, and the unused pair is
 * written as null. The options text is compared as a whole, so a change in field order, spacing or
 * number form fails the test.
 */
#include "norvo/wire/reconcile_json.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "reply_check.hpp"

namespace norvo::wire {
namespace {

using testing::keys_in_byte_order;
using testing::text_of;

// The order matters: the test below pushes these by index and then looks up criteria 0 and 5 by
// position.
const char* const kCriteria[] = {"Project finish matches P6 exactly", "≥ 99% early finishes match exactly",
                                 "≥ 99% early starts match exactly",  "≥ 98% total float within 1 hour",
                                 "≥ 99% critical flag agreement",     "No circular logic excluded activities"};

TEST(ReconcileJson, NothingCompared) {
  cpm::ReconcileReport r;
  r.project_id = 7;
  r.verdict = "not-applicable";
  // Only the first criterion fails. Each entry is written as a two-element array of text and flag,
  // not as an object.
  for (int i = 0; i < 6; ++i) r.criteria.push_back({kCriteria[i], i != 0});
  const Json j = reconcile_report_to_json(r);
  EXPECT_EQ(j.size(), 15u);
  EXPECT_TRUE(keys_in_byte_order(text_of(j)));
  EXPECT_EQ(text_of(j["earlyStart"]), R"({"compared":0,"exact":0,"within1d":0,"within1h":0})");
  EXPECT_EQ(j["worst"], Json::array());
  EXPECT_TRUE(j["note"].is_null());
  EXPECT_TRUE(j["p6ProjectFinish"].is_null());
  // The test never sets a version, so this text comes from the code under test and must change
  // along with it.
  EXPECT_EQ(j["engineVersion"], "norvo-cpm 0.1.0");
  EXPECT_EQ(text_of(j["criteria"][0]), R"(["Project finish matches P6 exactly",false])");
  EXPECT_EQ(j["criteria"].size(), 6u);
  EXPECT_EQ(j["criteria"][5][0], "No circular logic excluded activities");
}

TEST(ReconcileJson, MismatchRows) {
  cpm::ReconcileReport r;
  r.verdict = "inconclusive";
  r.note = "3 not-started activities carry P6 early dates";
  r.norvo_project_finish = LocalDateTime{2024, 5, 1, 17, 0, 0, 0};
  cpm::ReconcileMismatch late;
  late.activity_id = 11;
  late.code = "A1010";
  late.name = "Pour";
  late.field = "earlyFinish";
  late.p6 = LocalDateTime{2024, 3, 1, 8, 0, 0, 0};
  late.norvo = LocalDateTime{2024, 3, 1, 9, 30, 0, 0};
  // Norvo minus P6: 09:30 less 08:00 is 1.5 hours, so a positive difference means Norvo is later.
  late.diff_hrs = 1.5;
  cpm::ReconcileMismatch flt;
  flt.activity_id = 12;
  flt.code = "A1020";
  flt.name = "Cure";
  flt.field = "totalFloat";
  flt.p6_value = 8;
  // JSON has no NaN, so this value must come out as null, the same as a value that was never set.
  flt.norvo_value = std::nan("");
  flt.diff_hrs = -1.5;
  r.worst = {late, flt};
  const Json j = reconcile_report_to_json(r);
  EXPECT_EQ(text_of(j["worst"][0]),
            R"({"activityId":11,"code":"A1010","diffHrs":1.5,"field":"earlyFinish","name":"Pour",)"
            R"("norvo":"2024-03-01T09:30:00","norvoValue":null,"p6":"2024-03-01T08:00:00","p6Value":null})");
  // p6_value was assigned the integer 8 but is written as 8.0, because the field holds a
  // floating-point number.
  EXPECT_EQ(text_of(j["worst"][1]),
            R"({"activityId":12,"code":"A1020","diffHrs":-1.5,"field":"totalFloat","name":"Cure",)"
            R"("norvo":null,"norvoValue":null,"p6":null,"p6Value":8.0})");
  EXPECT_EQ(j["norvoProjectFinish"], "2024-05-01T17:00:00");
  EXPECT_EQ(j["note"], "3 not-started activities carry P6 early dates");
}

TEST(EngineOptionsText, OneLine) {
  cpm::CpmOptions o;
  o.data_date = 28'000'000;
  // Only data_date was set, so the rest of the line shows the defaults; an unset optional prints
  // as None.
  EXPECT_EQ(engine_options_text(o),
            "CpmOptions { data_date: 28000000, project_start: None, retained_logic: true, progress_override: false, "
            "lag_calendar: Predecessor, float_type: Finish, critical_float_hrs: 0.0, must_finish_by: None, "
            "ignore_calendar_exceptions: false }");
  // Negative values show that the sign stays inside the wrapper: Some(-7).
  o.data_date = -5;
  o.project_start = 100;
  o.must_finish_by = -7;
  o.retained_logic = false;
  o.progress_override = true;
  o.lag_calendar = cpm::LagCalendar::TwentyFourHour;
  o.float_type = cpm::FloatType::Smallest;
  o.critical_float_hrs = 8;
  o.ignore_calendar_exceptions = true;
  EXPECT_EQ(engine_options_text(o),
            "CpmOptions { data_date: -5, project_start: Some(100), retained_logic: false, progress_override: true, "
            "lag_calendar: TwentyFourHour, float_type: Smallest, critical_float_hrs: 8.0, must_finish_by: Some(-7), "
            "ignore_calendar_exceptions: true }");
  // Only the first pair spells out its type; the other braces convert to it. The values sit on
  // both sides of the switch to exponent form: 0.0001 stays plain while 1e-5 does not, and whole
  // numbers below the upper switch keep ".0".
  for (auto [hrs, text] : {std::pair{0.5, "0.5"},
                           {1e-5, "1e-5"},
                           {0.0001, "0.0001"},
                           {1e16, "1e16"},
                           {123456.25, "123456.25"},
                           {-8.0, "-8.0"}}) {
    o.critical_float_hrs = hrs;
    // The label in front and the comma behind enclose the number, so "0.5" can't match as part of
    // a longer one such as "0.55".
    EXPECT_NE(engine_options_text(o).find(std::string("critical_float_hrs: ") + text + ","), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace norvo::wire
