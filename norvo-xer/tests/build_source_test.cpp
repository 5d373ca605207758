// Building the source record, table summaries, projects, options and the order of the warnings.
#include <gtest/gtest.h>

#include "support/xer_text.hpp"

namespace norvo {
namespace {

using testing::build_tables;
using testing::build_text;
using testing::TableText;
using testing::xer_text;

// Table names are matched with their case: "task" in small letters is not TASK, so its row gives
// no activity. Both tables still get a summary with their row and field counts, marked as not
// modelled.
TEST(BuildSource, UnmodelledTablesGiveOnlySummariesAndTheEncodingNote) {
  const Schedule s = build_tables(
      {{"CURRTYPE", {"curr_id", "curr_type"}, {{"1", "Dollar"}}}, {"task", {"task_id", "proj_id"}, {{"1", "1"}}}});
  EXPECT_TRUE(s.projects.empty());
  EXPECT_TRUE(s.activities.empty());
  EXPECT_TRUE(s.calendars.empty());
  ASSERT_EQ(s.tables.size(), 2u);
  EXPECT_EQ(s.tables[0], (TableSummary{"CURRTYPE", 1, 2, false}));
  EXPECT_EQ(s.tables[1], (TableSummary{"task", 1, 2, false}));
  EXPECT_EQ(s.warnings, std::vector<std::string>{"decoded as utf-8"});
}

TEST(BuildSource, SourceRecordTakesTheHeaderValues) {
  const Schedule s = build_tables({{"CURRTYPE", {"curr_id"}, {}}});
  // The values between the file name and the absent last one come from the header that the test
  // helper writes, so a change to that header has to be made here too.
  EXPECT_EQ(s.source, (SourceInfo{"xer", "test.xer", "8.2", "2024-01-05", "admin", "dbname", "USD", std::nullopt}));
  auto file = read_xer_tables(xer_text({{"CURRTYPE", {"curr_id"}, {}}}));
  ASSERT_TRUE(file.ok());
  // An empty file name that was passed in is kept as an empty text. Only leaving the argument out
  // makes it absent.
  EXPECT_EQ(build_schedule(*file, "").source.file_name, std::optional<std::string>(""));
  EXPECT_EQ(build_schedule(*file).source.file_name, std::nullopt);
}

// The second PROJECT table adds no project, yet it is summarised and marked as modelled. The mark
// follows the table's name, not whether its rows were used.
TEST(BuildSource, OnlyTheFirstTableOfANameIsRead) {
  const Schedule s = build_tables({{"PROJECT", {"proj_id", "proj_short_name"}, {{"1", "A"}}},
                                   {"PROJECT", {"proj_id", "proj_short_name"}, {{"2", "B"}}}});
  ASSERT_EQ(s.projects.size(), 1u);
  EXPECT_EQ(s.projects[0].short_name, "A");
  ASSERT_EQ(s.tables.size(), 2u);
  EXPECT_TRUE(s.tables[0].modelled && s.tables[1].modelled);
}

TEST(BuildSource, ProjectsSkipRowsWithoutIdsAndConvertTheirFields) {
  const Schedule s =
      build_tables({{"PROJECT",
                     {"proj_id", "proj_short_name", "clndr_id", "last_recalc_date", "plan_start_date", "plan_end_date",
                      "scd_end_date", "sum_base_proj_id", "critical_path_type", "critical_drtn_hr_cnt", "guid"},
                     {{"", "skipped"},
                      {"1.5", "skipped"},
                      {" 12 ", " P ", "7", "2024-01-05 08:00", "2024-01-01", "2024-06-30 17:00", "bad", "9",
                       " CT_TotFloat ", "1e2", " {G} "},
                      {"13", "Q", "", "", "", "", "", "", "", "1,5", ""},
                      {"14", "R", "", "", "", "", "", "", "", " 8 ", ""}}}});
  // An id must be a whole number: the empty one and "1.5" are both refused, and the row goes with
  // them. The id " 12 " is accepted because it is trimmed first.
  ASSERT_EQ(s.projects.size(), 3u);
  const Project& p = s.projects[0];
  EXPECT_EQ(p.id, 12);
  // Outer spaces survive in the short name but are removed from critical_path_type and guid below.
  // These choices are made field by field.
  EXPECT_EQ(p.short_name, " P ");
  EXPECT_EQ(p.name, std::nullopt);
  EXPECT_EQ(p.default_calendar_id, 7);
  EXPECT_EQ(p.data_date, (LocalDateTime{2024, 1, 5, 8, 0, 0, 0}));
  // A date without a time is read as midnight of that day.
  EXPECT_EQ(p.plan_start, (LocalDateTime{2024, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(p.plan_end, (LocalDateTime{2024, 6, 30, 17, 0, 0, 0}));
  // Both values are filled from plan_end_date, as the table has no separate column for the
  // must-finish date.
  EXPECT_EQ(p.must_finish_by, p.plan_end);
  // The unreadable "bad" leaves only this field empty. The rest of the project is unaffected.
  EXPECT_EQ(p.scheduled_end, std::nullopt);
  EXPECT_EQ(p.baseline_project_id, 9);
  EXPECT_EQ(p.critical_path_type, std::optional<std::string>("CT_TotFloat"));
  // Exponent form is accepted, so "1e2" is 100.
  EXPECT_EQ(p.critical_float_hrs, 100.0);
  EXPECT_EQ(p.guid, std::optional<std::string>("{G}"));
  // A decimal comma is not understood. "1,5" gives no value at all, not the 1 that stands before
  // the comma.
  EXPECT_EQ(s.projects[1].critical_float_hrs, std::nullopt);
  EXPECT_EQ(s.projects[1].default_calendar_id, std::nullopt);
  EXPECT_EQ(s.projects[2].critical_float_hrs, 8.0);
}

// The same row is read in two ways: into typed fields, which are trimmed and interpreted, and into
// raw, which holds the text as the file wrote it. The second row has no proj_id and is dropped.
TEST(BuildSource, ScheduleOptionsReadFlagsCodesAndRaw) {
  const Schedule s = build_tables(
      {{"SCHEDOPTIONS",
        {"schedoptions_id", "proj_id", "sched_retained_logic", "sched_progress_override",
         "sched_calendar_on_relationship_lag", "sched_float_type", "sched_open_critical_flag",
         "sched_outer_depend_type", "sched_use_expect_end_flag", "enable_multiple_longest_path_calc", "blank"},
        {{"1", "5", "Y", " N ", "rcal_Predecessor", " FT_SmFl", "y", "SF_Relationship", "Yes", "", "  "},
         {"2", "", "Y"},
         {"3", "5", "", "N"}}}});
  ASSERT_EQ(s.schedule_options.size(), 2u);
  const ScheduleOptions& o = s.schedule_options[0];
  EXPECT_EQ(o.project_id, 5);
  EXPECT_EQ(o.retained_logic, true);
  EXPECT_EQ(o.progress_override, false);
  EXPECT_EQ(o.lag_calendar, std::optional<std::string>("rcal_Predecessor"));
  EXPECT_EQ(o.float_type, std::optional<std::string>("FT_SmFl"));
  // A flag must be exactly Y or N once trimmed. Both "y" and "Yes" count as not given, which
  // differs from false.
  EXPECT_EQ(o.open_critical, std::nullopt);
  EXPECT_EQ(o.outer_depend_type, std::optional<std::string>("SF_Relationship"));
  EXPECT_EQ(o.use_expected_end, std::nullopt);
  EXPECT_EQ(o.multiple_longest_paths, std::nullopt);
  EXPECT_EQ(o.raw.at("proj_id"), "5");
  // The leading space is still here, although float_type above has lost it.
  EXPECT_EQ(o.raw.at("sched_float_type"), " FT_SmFl");
  EXPECT_EQ(o.raw.at("blank"), "  ");
  // Empty values are left out of raw, but a value of two spaces is not empty and stays. Eleven
  // columns less the one empty value give the ten entries checked next.
  EXPECT_EQ(o.raw.count("enable_multiple_longest_path_calc"), 0u);
  EXPECT_EQ(o.raw.size(), 10u);
  // The third input row is now at index 1, and its empty flag is absent, not false.
  EXPECT_EQ(s.schedule_options[1].retained_logic, std::nullopt);
}

// When a column name occurs twice, the typed field looks at the later column even if that is
// empty. An empty value never enters raw, so in the second row the earlier "FT_SF" stays there
// while float_type is absent.
TEST(BuildSource, RepeatedOptionColumnsFollowTheLaterColumn) {
  const Schedule s = build_tables({{"SCHEDOPTIONS",
                                    {"proj_id", "sched_float_type", "sched_float_type"},
                                    {{"1", "FT_SF", "FT_FF"}, {"2", "FT_SF", ""}}}});
  ASSERT_EQ(s.schedule_options.size(), 2u);
  EXPECT_EQ(s.schedule_options[0].raw.at("sched_float_type"), "FT_FF");
  EXPECT_EQ(s.schedule_options[0].float_type, std::optional<std::string>("FT_FF"));
  EXPECT_EQ(s.schedule_options[1].raw.at("sched_float_type"), "FT_SF");
  EXPECT_EQ(s.schedule_options[1].float_type, std::nullopt);
}

TEST(BuildSource, WarningsComeInTheirOrder) {
  const std::string cal_ok = testing::calendar_data(testing::office_week());
  // Each row is set up for one or more warnings. Activity 102 stops after two values, so it is
  // padded and has neither calendar nor WBS node. Activity 101 names calendar 3 and node 99, which
  // do not exist. Link 2 leads to project 2, which has no rows, link 3 to a missing activity of
  // project 1, and link 4 has no predecessor.
  const std::string text = xer_text(
      {{"CALENDAR", {"clndr_id", "clndr_name", "clndr_data"}, {{"1", "Good", cal_ok}, {"2", "Broken", "(0||x"}}},
       {"PROJWBS", {"wbs_id", "proj_id", "proj_node_flag", "wbs_name"}, {{"10", "1", "Y", "Proj"}}},
       {"TASK",
        {"task_id", "proj_id", "wbs_id", "clndr_id"},
        {{"100", "1", "10", "1"}, {"101", "1", "99", "3"}, {"102", "1"}}},
       {"TASKPRED",
        {"task_pred_id", "task_id", "pred_task_id", "proj_id", "pred_proj_id", "pred_type"},
        {{"1", "100", "101", "1", "1", "PR_FS"},
         {"2", "100", "900", "1", "2", "PR_FS"},
         {"3", "100", "901", "1", "1", "PR_SS"},
         {"4", "100", "", "1", "1", "PR_FS"}}}},
      /*end_mark=*/false);
  const Schedule s = build_text(text);
  // An activity with an empty calendar id counts as a reference to a missing one, which is why 101
  // and 102 make two. The same holds for the WBS nodes. Calendar "Good" adds nothing.
  EXPECT_EQ(s.warnings,
            (std::vector<std::string>{
                "decoded as utf-8",
                "no %E end marker — the file may be truncated",
                "1 rows had fewer values than fields and were padded",
                "1 TASKPRED rows skipped (missing ids or unknown relationship type)",
                "1 relationships reference activities in projects not included in this file (external dependencies)",
                "1 relationships reference activities missing from the file",
                "2 activities reference a calendar that is not in the file",
                "2 activities reference a WBS node that is not in the file",
                "calendar 'Broken': calendar data could not be parsed: expected '(' at 5",
                "calendar 'Broken': no usable work week — assumed Mon–Fri 8h/day",
            }));
}

TEST(BuildSource, AWindows1252FileWithAPoundSignImports) {
  // The bytes A3, 96 and E9 do not form valid UTF-8 where they stand, so the text has to be
  // decoded as windows-1252.
  const std::string text = xer_text({{"CURRTYPE",
                                      {"curr_id", "decimal_digit_cnt", "curr_symbol", "curr_type"},
                                      {{"1", "2", "\xA3", "Pound Sterling \x96 UK"}}},
                                     {"PROJECT", {"proj_id", "proj_short_name"}, {{"1", "Caf\xE9"}}}},
                                    true, "\xA3");
  const Schedule s = build_text(text);
  EXPECT_EQ(s.warnings.front(), "decoded as windows-1252");
  // The decoded text is held as UTF-8, so the single byte A3 has become the two bytes C2 A3. The
  // project name shows the same for E9.
  EXPECT_EQ(s.source.currency, std::optional<std::string>("\xC2\xA3"));
  ASSERT_EQ(s.projects.size(), 1u);
  EXPECT_EQ(s.projects[0].short_name, "Caf\xC3\xA9");
  EXPECT_EQ(s.tables[0], (TableSummary{"CURRTYPE", 1, 4, false}));
}

}  // namespace
}  // namespace norvo
