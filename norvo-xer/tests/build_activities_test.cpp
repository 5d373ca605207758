// Building activities, relationships and the reference checks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "builder/steps.hpp"
#include "norvo/model/schedule_json.hpp"
#include "support/xer_text.hpp"

namespace norvo {
namespace {

using testing::build_tables;
using testing::TableText;

// Column order of the TASK tables built here. AFullRowFillsEveryField pushes 38 values that line
// up with these 38 names by position alone, so adding, removing or moving a name means changing
// that list at the same place. Rows from task_row() look names up and do not depend on the order.
const std::vector<std::string> kTaskFields = {"task_id",
                                              "proj_id",
                                              "wbs_id",
                                              "clndr_id",
                                              "rsrc_id",
                                              "task_code",
                                              "task_name",
                                              "task_type",
                                              "status_code",
                                              "duration_type",
                                              "complete_pct_type",
                                              "target_drtn_hr_cnt",
                                              "remain_drtn_hr_cnt",
                                              "phys_complete_pct",
                                              "act_start_date",
                                              "act_end_date",
                                              "early_start_date",
                                              "early_end_date",
                                              "late_start_date",
                                              "late_end_date",
                                              "target_start_date",
                                              "target_end_date",
                                              "restart_date",
                                              "reend_date",
                                              "expect_end_date",
                                              "suspend_date",
                                              "resume_date",
                                              "total_float_hr_cnt",
                                              "free_float_hr_cnt",
                                              "cstr_type",
                                              "cstr_date",
                                              "cstr_type2",
                                              "cstr_date2",
                                              "driving_path_flag",
                                              "float_path",
                                              "float_path_order",
                                              "priority_type",
                                              "guid"};

TableText tasks(std::vector<std::vector<std::string>> rows) { return {"TASK", kTaskFields, std::move(rows)}; }

// A TASK row of the given fields, the others empty.
std::vector<std::string> task_row(std::initializer_list<std::pair<const char*, const char*>> values) {
  // Starts with one empty string per column, then writes each value at the index where its name is
  // found. A name that is not in kTaskFields matches no index and its value is dropped without an
  // error, so a misspelt name leaves its column empty.
  std::vector<std::string> row(kTaskFields.size());
  for (const auto& [field, value] : values) {
    for (std::size_t i = 0; i < kTaskFields.size(); ++i)
      if (kTaskFields[i] == field) row[i] = value;
  }
  return row;
}

// Checks the path from column to model field with dates that can be told apart.
// remaining_early_finish must be 10 January, the value of reend_date, while early_end_date holds 6
// January and late_end_date 8 January.
TEST(BuildActivities, AFullRowFillsEveryField) {
  std::vector<std::string> row;
  for (const char* v : {"7",
                        "1",
                        "10",
                        "20",
                        "30",
                        " A100 ",
                        "Pour",
                        "TT_Mile",
                        "TK_Complete",
                        " DT_FixedDrtn ",
                        "CP_Phys",
                        "16",
                        "8.5",
                        "50",
                        "2024-01-05 08:00",
                        "2024-01-06 17:00",
                        "2024-01-05 08:00",
                        "2024-01-06 17:00",
                        "2024-01-07 08:00",
                        "2024-01-08 17:00",
                        "2024-01-02 08:00",
                        "2024-01-03 17:00",
                        "2024-01-09 08:00",
                        "2024-01-10 17:00",
                        "2024-01-11 17:00",
                        "2024-01-12 08:00",
                        "2024-01-13 08:00",
                        "-4",
                        "2",
                        " CS_MSOA ",
                        "bad date",
                        "CS_MEOB",
                        "2024-02-01 17:00",
                        "Y",
                        "3",
                        "4",
                        " PT_High",
                        "{GUID}"})
    row.push_back(v);
  const Schedule s = build_tables({tasks({row})});
  ASSERT_EQ(s.activities.size(), 1u);
  const Activity& a = s.activities[0];
  EXPECT_EQ(a.id, 7);
  EXPECT_EQ(a.project_id, 1);
  EXPECT_EQ(a.wbs_id, 10);
  EXPECT_EQ(a.calendar_id, 20);
  EXPECT_EQ(a.primary_resource_id, 30);
  // Spaces in the activity code are kept, while duration_type, priority and the constraint codes
  // come out trimmed.
  EXPECT_EQ(a.code, " A100 ");
  EXPECT_EQ(a.kind, ActivityKind::StartMilestone);
  EXPECT_EQ(a.status, ActivityStatus::Completed);
  EXPECT_EQ(a.duration_type, std::optional<std::string>("DT_FixedDrtn"));
  EXPECT_EQ(a.original_duration_hrs, 16.0);
  EXPECT_EQ(a.remaining_duration_hrs, 8.5);
  EXPECT_EQ(a.physical_percent_complete, 50.0);
  EXPECT_EQ(a.actual_start, (LocalDateTime{2024, 1, 5, 8, 0, 0, 0}));
  EXPECT_EQ(a.resume_date, (LocalDateTime{2024, 1, 13, 8, 0, 0, 0}));
  EXPECT_EQ(a.remaining_early_finish, (LocalDateTime{2024, 1, 10, 17, 0, 0, 0}));
  EXPECT_EQ(a.total_float_hrs, -4.0);
  EXPECT_EQ(a.free_float_hrs, 2.0);
  // The type alone is enough for a constraint: the unreadable cstr_date "bad date" leaves the date
  // null and drops neither the constraint nor the row.
  EXPECT_EQ(a.primary_constraint, (Constraint{ConstraintKind::StartOnOrAfter, std::nullopt, "CS_MSOA"}));
  EXPECT_EQ(a.secondary_constraint,
            (Constraint{ConstraintKind::FinishOnOrBefore, LocalDateTime{2024, 2, 1, 17, 0, 0, 0}, "CS_MEOB"}));
  EXPECT_TRUE(a.driving_path);
  EXPECT_EQ(a.float_path, 3);
  EXPECT_EQ(a.float_path_order, 4);
  EXPECT_EQ(a.priority, std::optional<std::string>("PT_High"));
  EXPECT_EQ(a.guid, std::optional<std::string>("{GUID}"));
}

// Four rows give three activities, since the row with task_id 3 has an empty proj_id and is
// dropped. The indices after it shift, so activities[2] is the fourth row.
TEST(BuildActivities, CodesAndConversions) {
  const Schedule s = build_tables({tasks({
      task_row({{"task_id", "1"}, {"proj_id", "1"}, {"task_type", "TT_Task "}, {"status_code", " TK_Active"}}),
      task_row({{"task_id", "2"},
                {"proj_id", "1"},
                {"task_type", "TT_LOE"},
                {"status_code", "TK_NotStart"},
                {"cstr_date", "2024-01-01 08:00"},
                {"cstr_type2", "cs_mso"},
                {"float_path", "1.0"}}),
      task_row({{"task_id", "3"}, {"proj_id", ""}}),
      task_row({{"task_id", "2"},
                {"proj_id", "1"},
                {"task_type", "TT_WBS"},
                {"status_code", "TK_Complete"},
                {"target_drtn_hr_cnt", "nan"},
                {"remain_drtn_hr_cnt", "-inf"},
                {"total_float_hr_cnt", "inf"}}),
  })});
  ASSERT_EQ(s.activities.size(), 3u);
  // Type and status codes are matched with their spaces: "TT_Task " becomes Unknown and "
  // TK_Active" falls back to NotStarted. Constraint and relationship codes differ, as they are
  // trimmed first.
  EXPECT_EQ(s.activities[0].kind, ActivityKind::Unknown);
  EXPECT_EQ(s.activities[0].status, ActivityStatus::NotStarted);
  EXPECT_EQ(s.activities[0].original_duration_hrs, 0.0);
  EXPECT_EQ(s.activities[0].total_float_hrs, std::nullopt);
  EXPECT_EQ(s.activities[1].kind, ActivityKind::LevelOfEffort);
  // A date without a constraint type gives no constraint: cstr_date is filled in this row but
  // cstr_type is empty.
  EXPECT_EQ(s.activities[1].primary_constraint, std::nullopt);
  // The lower-case code is not recognised, yet it is not lost: the kind is Unknown and the text
  // stays in the constraint.
  EXPECT_EQ(s.activities[1].secondary_constraint, (Constraint{ConstraintKind::Unknown, std::nullopt, "cs_mso"}));
  EXPECT_EQ(s.activities[1].float_path, std::nullopt);
  EXPECT_EQ(s.activities[2].id, 2);  // repeated ids are kept
  EXPECT_EQ(s.activities[2].kind, ActivityKind::WbsSummary);
  EXPECT_EQ(s.activities[2].status, ActivityStatus::Completed);
  EXPECT_EQ(s.activities[2].original_duration_hrs, 0.0);
  EXPECT_EQ(s.activities[2].remaining_duration_hrs, 0.0);
  ASSERT_TRUE(s.activities[2].total_float_hrs);
  EXPECT_TRUE(std::isinf(*s.activities[2].total_float_hrs));
}

// Calls the mapping directly, without the trimming done for a TASK row. "CS_MSO " with its
// trailing space is therefore Unknown here, although " CS_MSOA " in a row maps to StartOnOrAfter.
// Empty text gives null, meaning no constraint, which is distinct from Unknown, a constraint whose
// code is not recognised.
TEST(BuildActivities, ConstraintCodesMapExactly) {
  const std::pair<const char*, std::optional<ConstraintKind>> cases[] = {
      {"", std::nullopt},
      {"CS_MSO", ConstraintKind::StartOn},
      {"CS_MSOA", ConstraintKind::StartOnOrAfter},
      {"CS_MSOB", ConstraintKind::StartOnOrBefore},
      {"CS_MEO", ConstraintKind::FinishOn},
      {"CS_MEOA", ConstraintKind::FinishOnOrAfter},
      {"CS_MEOB", ConstraintKind::FinishOnOrBefore},
      {"CS_MANDSTART", ConstraintKind::MandatoryStart},
      {"CS_MANDFIN", ConstraintKind::MandatoryFinish},
      {"CS_ALAP", ConstraintKind::AsLateAsPossible},
      {"CS_MSO ", ConstraintKind::Unknown},
      {"cs_alap", ConstraintKind::Unknown},
  };
  for (const auto& [code, kind] : cases) EXPECT_EQ(constraint_kind_from_p6_code(code), kind) << code;
}

const std::vector<std::string> kPredFields = {"task_pred_id", "task_id",   "pred_task_id", "proj_id",
                                              "pred_proj_id", "pred_type", "lag_hr_cnt"};

// Of seven rows four are kept and three skipped: row 5 has the unknown type PR_XX, row 6 has no
// predecessor id, and row 7 has its type in lower case. The skipped rows are reported as one
// count.
TEST(BuildRelationships, RowsAreReadOrSkippedAndCounted) {
  const Schedule s = build_tables({{"TASKPRED",
                                    kPredFields,
                                    {{"1", "20", "30", "5", "6", " PR_FS ", "-8"},
                                     {"2", "20", "30", "5", "", "PR_SS", "1.5"},
                                     {"3", "20", "30", "", "", "PR_FF", ""},
                                     {"4", "20", "30", "", "", "PR_SF", "inf"},
                                     {"5", "20", "30", "5", "5", "PR_XX", "0"},
                                     {"6", "20", "", "5", "5", "PR_FS", "0"},
                                     {"7", "20", "30", "5", "5", "pr_fs", "0"}}}});
  ASSERT_EQ(s.relationships.size(), 4u);
  EXPECT_EQ(s.relationships[0], (Relationship{1, 20, 30, 5, 6, RelationshipKind::FS, -8.0}));
  // An empty pred_proj_id takes the row's own proj_id, here 5, so the link is one within the
  // project.
  EXPECT_EQ(s.relationships[1], (Relationship{2, 20, 30, 5, 5, RelationshipKind::SS, 1.5}));
  // Missing project ids become 0 and do not cause the row to be skipped. The empty lag here and
  // the infinite lag of the next row become 0 too.
  EXPECT_EQ(s.relationships[2], (Relationship{3, 20, 30, 0, 0, RelationshipKind::FF, 0.0}));
  EXPECT_EQ(s.relationships[3], (Relationship{4, 20, 30, 0, 0, RelationshipKind::SF, 0.0}));
  // The first warning tells the encoding, so the skip count is second. Only a lower bound is set
  // on the size, because the reference checks can add more: activities 20 and 30 are in no table
  // here.
  ASSERT_GE(s.warnings.size(), 2u);
  EXPECT_EQ(s.warnings[1], "3 TASKPRED rows skipped (missing ids or unknown relationship type)");
}

// Row 1 links two activities of the file. Rows 2 and 3 lack activity 900 and name two different
// projects, so they count as external; row 4 lacks activity 901 but has project 1 on both sides,
// so it counts as missing. There is no PROJECT table, so this split works without one.
TEST(BuildReferences, CountWhatTheFileDoesNotHold) {
  const Schedule s =
      build_tables({{"CALENDAR",
                     {"clndr_id", "clndr_name", "clndr_data"},
                     {{"1", "C", testing::calendar_data(testing::office_week())}}},
                    {"PROJWBS", {"wbs_id", "proj_id"}, {{"10", "1"}}},
                    tasks({task_row({{"task_id", "100"}, {"proj_id", "1"}, {"wbs_id", "10"}, {"clndr_id", "1"}}),
                           task_row({{"task_id", "101"}, {"proj_id", "1"}, {"wbs_id", "11"}}),
                           task_row({{"task_id", "102"}, {"proj_id", "1"}, {"clndr_id", "2"}})}),
                    {"TASKPRED",
                     kPredFields,
                     {{"1", "100", "101", "1", "1", "PR_FS", "0"},
                      {"2", "100", "900", "1", "2", "PR_FS", "0"},
                      {"3", "900", "100", "1", "3", "PR_FS", "0"},
                      {"4", "100", "901", "1", "1", "PR_FS", "0"}}}});
  EXPECT_EQ(s.relationships.size(), 4u);
  // The calendar count of 2 is activity 101 with no clndr_id and 102 with the unknown id 2; the
  // WBS count is 101 with the unknown id 11 and 102 with none. An empty reference thus counts like
  // one to an absent row. The order of the warnings is compared too.
  EXPECT_EQ(s.warnings, (std::vector<std::string>{
                            "decoded as utf-8",
                            "2 relationships reference activities in projects not included in this file (external "
                            "dependencies)",
                            "1 relationships reference activities missing from the file",
                            "2 activities reference a calendar that is not in the file",
                            "2 activities reference a WBS node that is not in the file"}));

  const Schedule bare = build_tables(
      {tasks({task_row({{"task_id", "1"}, {"proj_id", "1"}}), task_row({{"task_id", "2"}, {"proj_id", "1"}})})});
  EXPECT_EQ(bare.warnings,
            (std::vector<std::string>{"decoded as utf-8", "2 activities reference a calendar that is not in the file",
                                      "2 activities reference a WBS node that is not in the file"}));
}

// The checks find every id among thousands, the extreme ones included, and no id that is absent.
TEST(BuildReferences, FindEveryIdAmongThousands) {
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min(), kMax = std::numeric_limits<int64_t>::max();
  // The extremes are included because a lookup that used one of them as an empty marker, or
  // overflowed on them, would miscount. The loop below adds 0 a second time for i = 0, so a
  // repeated id is covered as well.
  std::vector<int64_t> present = {kMin, -1, 0, 1, kMax, int64_t{1} << 40, -(int64_t{1} << 40)};
  // Spreads the ids over both halves of the 64 bits: i = 1 gives 4294967296 + 5 = 4294967301,
  // which would shrink to 5 if cut to 32 bits.
  for (int64_t i = 0; i < 3000; ++i) present.push_back((i << 32) + 5 * i);
  const std::vector<int64_t> absent = {2, kMax - 1, kMin + 1, 6, (int64_t{3000} << 32) + 15000, -2};
  Schedule s;
  for (const int64_t id : present) {
    Activity& a = s.activities.emplace_back();
    a.id = id;
    a.calendar_id = id;
    // Plants one failure of each kind: activity kMax points to WBS id 2, which has no node, and no
    // calendar is made for kMin on the next line, so that activity lacks one. These are the two
    // counts of 1 expected below.
    a.wbs_id = id == kMax ? 2 : id;
    if (id != kMin) s.calendars.emplace_back().id = id;
    s.wbs.emplace_back().id = id;
  }
  int64_t rel = 0;
  // One valid relationship for each present id, with kMin at the other end, then six whose
  // predecessor is absent. Both ends carry project 1, so the six are reported as missing and not
  // as external.
  for (const int64_t id : present) s.relationships.push_back({++rel, id, present[0], 1, 1, RelationshipKind::FS, 0});
  for (const int64_t id : absent) s.relationships.push_back({++rel, present[1], id, 1, 1, RelationshipKind::FS, 0});
  // Called directly on a schedule made by hand, so no encoding warning comes first and the three
  // counts are the complete list.
  builder::check_references(s);
  EXPECT_EQ(s.warnings, (std::vector<std::string>{"6 relationships reference activities missing from the file",
                                                  "1 activities reference a calendar that is not in the file",
                                                  "1 activities reference a WBS node that is not in the file"}));
}

// Values that P6 never writes but a damaged or hand-made file may hold: "nan" and "inf" read as numbers.
// Required numbers of the model become 0, optional ones keep the value and are stored as null, so the
// payload of such a file reads back.
TEST(BuildActivities, AFileWithNonFiniteNumbersImportsAndReadsBack) {
  const Schedule s = build_tables(
      {{"PROJECT", {"proj_id", "proj_short_name", "critical_drtn_hr_cnt"}, {{"1", "P", "nan"}}},
       {"CALENDAR", {"clndr_id", "clndr_name", "day_hr_cnt", "week_hr_cnt"}, {{"1", "C", "inf", "-inf"}}},
       tasks({task_row({{"task_id", "1"},
                        {"proj_id", "1"},
                        {"target_drtn_hr_cnt", "INF"},
                        {"remain_drtn_hr_cnt", "NaN"},
                        {"phys_complete_pct", "nan"},
                        {"total_float_hr_cnt", "-inf"},
                        {"free_float_hr_cnt", "1e999"}})}),
       {"TASKPRED", kPredFields, {{"1", "1", "1", "1", "1", "PR_FS", "-infinity"}}},
       {"RSRC", {"rsrc_id", "def_qty_per_hr"}, {{"1", "nan"}}},
       {"RSRCRATE", {"rsrc_rate_id", "rsrc_id", "max_qty_per_hr", "cost_per_qty"}, {{"1", "1", "inf", "nan"}}},
       {"TASKRSRC",
        {"taskrsrc_id", "task_id", "target_qty", "remain_qty", "act_reg_qty", "act_ot_qty", "target_cost",
         "act_reg_cost", "act_ot_cost", "remain_cost"},
        {{"1", "1", "nan", "inf", "1e308", "1e308", "-inf", "nan", "1", "inf"}}},
       {"UDFVALUE", {"udf_type_id", "fk_id", "udf_number"}, {{"1", "1", "inf"}}},
       {"PROJCOST",
        {"cost_item_id", "task_id", "target_cost", "act_cost", "remain_cost"},
        {{"1", "1", "nan", "inf", "-inf"}}}});
  const Activity& a = s.activities.at(0);
  EXPECT_EQ(a.original_duration_hrs, 0.0);
  EXPECT_EQ(a.remaining_duration_hrs, 0.0);
  EXPECT_EQ(s.relationships.at(0).lag_hrs, 0.0);
  const ResourceAssignment& r = s.assignments.at(0);
  // actual_units combines act_reg_qty and act_ot_qty. Both are finite, but 1e308 + 1e308 passes
  // the largest double, about 1.8e308, so the sum needs the check as well as its parts.
  for (double v : {r.budgeted_units, r.remaining_units, r.actual_units, r.budgeted_cost, r.remaining_cost})
    EXPECT_EQ(v, 0.0);
  // act_reg_cost is nan and act_ot_cost is 1. The bad part becomes 0 before the addition, so the
  // good part survives as 0 + 1 = 1; a check on the sum alone would lose it.
  EXPECT_EQ(r.actual_cost, 1.0);
  const Expense& e = s.expenses.at(0);
  // One sum covers three fields, because a NaN or an infinity in any of them would carry through
  // and the result could not equal 0.
  EXPECT_EQ(e.budgeted_cost + e.actual_cost + e.remaining_cost, 0.0);

  const std::string text = write_schedule_json(s);
  auto back = schedule_from_json(text);
  ASSERT_TRUE(back.ok()) << back.error().text();
  EXPECT_EQ(back->projects.at(0).critical_float_hrs, std::nullopt);
  EXPECT_EQ(back->calendars.at(0).hours_per_day, std::nullopt);
  EXPECT_EQ(back->activities.at(0).total_float_hrs, std::nullopt);
  EXPECT_EQ(back->activities.at(0).free_float_hrs, std::nullopt);
  EXPECT_EQ(back->udf_values.at(0).number, std::nullopt);
  // Compares the texts, not the schedules: s still holds NaN and infinities where the schedule
  // read back holds null, so the two objects differ although they write the same payload.
  EXPECT_EQ(write_schedule_json(*back), text);
}

}  // namespace
}  // namespace norvo
