/*
 * Pins the JSON that goes out for import summaries, schedule warnings and model records, mostly by
 * comparing exact text. Keys are expected in byte order and unset values as null, so a renamed,
 * dropped or reordered key fails here. Warnings are produced both as a Json value and straight
 * into a ReplyOut, and the two results must agree. A project record is also read back to show that
 * nothing is lost.
 */
#include "norvo/wire/schedule_summary_json.hpp"

#include <numeric>

#include <gtest/gtest.h>

#include "norvo/wire/model_json.hpp"
#include "norvo/wire/record_reading.hpp"
#include "reply_check.hpp"

namespace norvo::wire {
namespace {

using testing::keys_in_byte_order;
using testing::text_of;

std::string import_summary_text(const Schedule& schedule) {
  ReplyOut out;
  write_import_summary(out, schedule);
  return std::move(out).take();
}

TEST(ScheduleSummaryJson, ImportSummary) {
  Schedule s;
  s.source.kind = "xer";
  s.source.file_name = "plant.xer";
  s.source.export_date = "2024-03-01";
  // Initialisers run name, rows, fields, modelled, while the output sorts those keys. The tables
  // themselves keep insertion order, so TASK stays ahead of PROJPROP.
  s.tables = {{"TASK", 120, 60, true}, {"PROJPROP", 3, 4, false}};
  s.warnings = {"unknown table FOO skipped"};
  EXPECT_EQ(import_summary_text(s),
            R"({"source":{"currency":null,"databaseName":null,"exportDate":"2024-03-01","exportUser":null,)"
            R"("fileName":"plant.xer","kind":"xer","p6Version":null,"sha256":null},)"
            R"("tables":[{"fields":60,"modelled":true,"name":"TASK","rows":120},)"
            R"({"fields":4,"modelled":false,"name":"PROJPROP","rows":3}],)"
            R"("warnings":["unknown table FOO skipped"]})");
  // Empty lists must still be written as [], not as null or left out.
  Schedule empty;
  empty.source.kind = "p6xml";
  const Json written = Json::parse(import_summary_text(empty));
  EXPECT_EQ(text_of(written["tables"]), "[]");
  EXPECT_EQ(text_of(written["warnings"]), "[]");
}

TEST(ScheduleSummaryJson, Diagnostics) {
  // The ids run from 1 to 40. The count keeps the full 40 while the sample stops at 25, and index
  // 24 holding 25 shows that the first ids are kept in order.
  std::vector<int64_t> ids(40);
  std::iota(ids.begin(), ids.end(), 1);
  std::vector<cpm::CpmWarning> warnings;
  cpm::push_cpm_warning(warnings, "warning", "CIRCULAR_LOGIC", "loop", ids);
  warnings.push_back({"warning", "NO_PROJECT_CALENDAR", "no calendar", 1, {}});
  const Json d = warning_to_json(warnings);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0]["count"], 40);
  EXPECT_EQ(d[0]["sampleActivityIds"].size(), 25u);
  EXPECT_EQ(d[0]["sampleActivityIds"][24], 25);
  EXPECT_EQ(
      text_of(d[1]),
      R"({"code":"NO_PROJECT_CALENDAR","count":1,"message":"no calendar","sampleActivityIds":[],"severity":"warning"})");
  // The direct writer must match the Json route byte for byte, including for an empty list.
  ReplyOut written;
  write_warnings(written, warnings);
  EXPECT_EQ(written.text(), text_of(d));
  EXPECT_EQ(text_of(warning_to_json({})), "[]");
  ReplyOut none;
  write_warnings(none, {});
  EXPECT_EQ(none.text(), "[]");
}

TEST(ModelJson, RecordsWholeAndReadBack) {
  Project p;
  p.id = 5;
  p.short_name = "P-1";
  p.data_date = LocalDateTime{2024, 3, 1, 8, 0, 0, 0};
  p.critical_float_hrs = 0;
  const Json j = model_record_to_json(p);
  EXPECT_TRUE(keys_in_byte_order(text_of(j)));
  EXPECT_EQ(j.size(), 13u);
  EXPECT_TRUE(j["name"].is_null());
  EXPECT_EQ(text_of(j["criticalFloatHrs"]), "0.0");
  EXPECT_EQ(j["dataDate"], "2024-03-01T08:00:00");
  // The assertion ends the test on a failed read, before back is dereferenced.
  auto back = read_wire_record<Project>(j);
  ASSERT_TRUE(back.ok()) << back.error().message;
  EXPECT_EQ(*back, p);

  Activity a;
  a.id = 9;
  a.code = "A1";
  a.kind = ActivityKind::FinishMilestone;
  a.primary_constraint =
      Constraint{ConstraintKind::FinishOnOrBefore, LocalDateTime{2024, 6, 1, 17, 0, 0, 0}, "CS_MEOB"};
  // JSON has no NaN, so this float must come out as null.
  a.total_float_hrs = std::nan("");
  const Json ja = model_record_to_json(a);
  EXPECT_EQ(ja.size(), 36u);
  EXPECT_EQ(ja["kind"], "FinishMilestone");
  EXPECT_EQ(ja["status"], "NotStarted");
  EXPECT_TRUE(ja["totalFloatHrs"].is_null());
  EXPECT_TRUE(ja["secondaryConstraint"].is_null());
  EXPECT_EQ(text_of(ja["primaryConstraint"]),
            R"({"date":"2024-06-01T17:00:00","kind":"FinishOnOrBefore","p6Code":"CS_MEOB"})");
  EXPECT_TRUE(keys_in_byte_order(text_of(ja)));
}

}  // namespace
}  // namespace norvo::wire
