/*
 * Checks how P6 objects are mapped into XER tables and, one step further, into a finished
 * schedule. The tests build a P6ObjectSet from small rows of text fields, often starting from
 * project 7 with root WBS 70, run p6_objects_to_tables on it and compare columns in row order.
 * Objects refer to one another by id: activities need a project of the set, while links,
 * assignments and expenses can take their project from the activities. Two tests also run
 * p6_objects_to_schedule, where errors, warnings and the source details show. No state is shared
 * between tests, though some change their own set and map it again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "mapper_support.hpp"

namespace norvo::connectors {
namespace {

using testing::column;
using testing::one_project;
using testing::row;
using testing::table;
using testing::values;
using Texts = std::vector<std::string>;

// Covers what surrounds the mapped data: the error for an empty set, the order of the warnings,
// the source details and the list of tables.
TEST(P6Mapper, FrameNotesAndSource) {
  const P6SourceText bridge{"javaapi", std::nullopt, "P6 Integration API"};
  // A set without projects is an error, not an empty schedule. The third part of the source text
  // is the wording shown to the reader, so it turns up in the message, while the kind "javaapi"
  // does not.
  auto none = p6_objects_to_schedule(P6ObjectSet{}, bridge);
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().text(), "no projects found in the P6 Integration API data");

  P6ObjectSet set = one_project();
  set.warnings = {"from the source"};
  // The calendar has neither a work week nor a base calendar nor hours per day, so it sets off
  // both the mapper's summary note and, further on, the builder's own note, which falls back to
  // 8h/day.
  set.calendars.push_back(P6CalendarObject{testing::row({{"ObjectId", "1"}, {"Name", "Cal"}}), std::nullopt, {}});
  auto eppm = p6_objects_to_schedule(set, P6SourceText{"eppm", std::nullopt, "P6 EPPM REST API"});
  ASSERT_TRUE(eppm.ok());
  EXPECT_EQ(eppm->source.kind, "eppm");
  EXPECT_FALSE(eppm->source.file_name);
  EXPECT_FALSE(eppm->source.p6_version);
  EXPECT_FALSE(eppm->source.currency);
  // Stops the test before the fixed indexes and the begin() + 3 below could run past the end. The
  // four are the source line, the set's own warning, the mapper's calendar note and at least one
  // from the builder.
  ASSERT_GE(eppm->warnings.size(), 4u);
  EXPECT_EQ(eppm->warnings[0], "read from P6 EPPM REST API");
  EXPECT_EQ(eppm->warnings[1], "from the source");
  // The literal is split after \x93 because a hex escape takes in every hex digit that follows,
  // and the F of "Fri" is one. Joined up, the escape would no longer be the last byte of the UTF-8
  // dash.
  EXPECT_EQ(eppm->warnings[2],
            "1 calendar(s) came without a work week; Mon\xE2\x80\x93"
            "Fri at the calendar's hours/day was assumed");
  // The builder's own notes follow, among them the week it assumed.
  EXPECT_NE(std::find(eppm->warnings.begin() + 3, eppm->warnings.end(),
                      "calendar 'Cal': no usable work week \xE2\x80\x94 assumed Mon\xE2\x80\x93"
                      "Fri 8h/day"),
            eppm->warnings.end());
  ASSERT_EQ(eppm->projects.size(), 1u);
  EXPECT_EQ(eppm->projects[0].name, "Plant");

  // The same path with a file name given: it must come through to the source, where the "eppm" run
  // above has to leave it unset.
  auto xml = p6_objects_to_schedule(one_project(), P6SourceText{"p6xml", "plan.xml", "P6 XML export"});
  ASSERT_TRUE(xml.ok());
  EXPECT_EQ(xml->source.kind, "p6xml");
  EXPECT_EQ(xml->source.file_name, "plan.xml");

  // Every table is handed over, with its columns, rows or none.
  const XerFile file = p6_objects_to_tables(one_project(), "p6xml");
  // Names are compared as a list, so the order of the tables is fixed here as well as their
  // presence. A new table has to be added at its place in this list.
  Texts names;
  for (const XerTable& t : file.tables) names.push_back(t.name);
  EXPECT_EQ(names, (Texts{"PROJECT", "SCHEDOPTIONS", "CALENDAR", "PROJWBS", "TASK", "TASKPRED", "RSRC", "RSRCRATE",
                          "TASKRSRC", "ACTVTYPE", "ACTVCODE", "TASKACTV", "PROJCOST"}));
  // The set has no activities, yet TASK still carries its full header. A column added to or taken
  // from TASK changes this count.
  EXPECT_EQ(table(file, "TASK").fields().size(), 38u);
  EXPECT_EQ(table(file, "TASK").row_count(), 0u);
  // The encoding field holds the source kind passed as the second argument, not a character set.
  EXPECT_EQ(file.encoding, "p6xml");
}

TEST(P6Mapper, ProjectsAndSchedulingOptions) {
  P6ObjectSet set;
  // The first project gives nearly all its fields in the P6 wording and has no WBSObjectId. The
  // second uses other names for some fields and gives competing values, to show which one wins.
  // The third has no ObjectId and must yield no row at all.
  set.projects = {
      row({{"ObjectId", "4711"},
           {"Id", " P1 "},
           {"DefaultCalendarObjectId", "5"},
           {"DataDate", "2025-01-06T08:00:00"},
           {"StartDate", "2025-02-03T07:30:00"},
           {"MustFinishByDate", "2025-12-31T17:00:00"},
           {"FinishDate", "2025-11-28"},
           {"CriticalActivityPathType", "Longest Path"},
           {"CriticalActivityFloatLimit", "8"},
           {"GUID", "{{0A1B-22}}"},
           {"ProgressedActivitiesScheduling", "RetainedLogic"},
           {"RelationshipLagCalendar", "24 Hour Calendar"},
           {"TotalFloatType", "Finish Float"},
           {"UseExpectedFinishDates", "Yes"},
           {"MultipleLongestPathsEnabled", "0"}}),
      row({{"ObjectId", "2"},
           {"WBSObjectId", " 88 "},
           {"ActivityDefaultCalendarObjectId", "6"},
           {"DefaultCalendarObjectId", "5"},
           {"PlannedStartDate", "soon"},
           {"StartDate", "2025-02-03"},
           {"SchedulingProgressedActivities", "Progress Override"},
           {"RelationshipLagCalendar", "rcal_ProjDefault"},
           {"ComputeTotalFloatType", "Smallest of Start Float and Finish Float"},
           {"MakeOpenEndedActivitiesCritical", "false"}}),
      row({{"Id", "no id"}}),
  };
  const XerFile file = p6_objects_to_tables(set, "p6xml");
  const auto project = [&](std::size_t i) {
    return values(file, "PROJECT", i,
                  {"proj_id", "proj_short_name", "clndr_id", "last_recalc_date", "plan_start_date", "plan_end_date",
                   "scd_end_date", "sum_base_proj_id", "critical_path_type", "critical_drtn_hr_cnt", "guid"});
  };
  // Shows trimming (" P1 " to "P1"), the seconds dropped from times, midnight filled in for a bare
  // date, and all the outer braces taken off the GUID. MustFinishByDate goes to plan_end_date and
  // FinishDate to scd_end_date; mixing up the two would move a deadline.
  EXPECT_EQ(project(0), (Texts{"4711", "P1", "5", "2025-01-06 08:00", "2025-02-03 07:30", "2025-12-31 17:00",
                               "2025-11-28 00:00", "", "CT_DrivPath", "8", "0A1B-22"}));
  // ActivityDefaultCalendarObjectId (6) wins over DefaultCalendarObjectId (5). PlannedStartDate
  // likewise comes before StartDate, even when it can't be read: "soon" leaves the cell empty and
  // the valid 2025-02-03 is not used in its place.
  EXPECT_EQ(project(1), (Texts{"2", "", "6", "", "", "", "", "", "", "", ""}));
  EXPECT_EQ(table(file, "PROJECT").row_count(), 2u);
  const auto options = [&](std::size_t i) {
    return values(file, "SCHEDOPTIONS", i,
                  {"proj_id", "sched_retained_logic", "sched_progress_override", "sched_calendar_on_relationship_lag",
                   "sched_float_type", "sched_open_critical_flag", "sched_use_expect_end_flag",
                   "enable_multiple_longest_path_calc"});
  };
  // An option the project does not give stays empty and is not turned into "N", so that "not
  // stated" can be told from "no". Here this is the open-ends flag, while "0" for the longest
  // paths does become "N".
  EXPECT_EQ(options(0), (Texts{"4711", "Y", "N", "rcal_24Hour", "FT_FF", "", "Y", "N"}));
  // The lag calendar is matched by its P6 wording, so a value that is already a code,
  // "rcal_ProjDefault", comes out empty. Progress override sets both logic flags, one to N and the
  // other to Y.
  EXPECT_EQ(options(1), (Texts{"2", "N", "Y", "", "FT_SmFl", "N", "", ""}));
  // The column must be missing altogether; an empty value in it would fail here.
  EXPECT_FALSE(table(file, "SCHEDOPTIONS").field_position("sched_outer_depend_type"));
  // A project without a WBSObjectId gets its negated ObjectId as root WBS id, 4711 giving -4711,
  // so that the root has an id that differs from the positive ones. The given " 88 " is trimmed
  // and kept.
  EXPECT_EQ(column(file, "PROJWBS", "wbs_id"), (Texts{"-4711", "88"}));
  // The root has no parent and is marked as the project node. With no project Name, its name falls
  // back to the short name "P1".
  EXPECT_EQ(values(file, "PROJWBS", 0,
                   {"proj_id", "parent_wbs_id", "wbs_short_name", "wbs_name", "seq_num", "proj_node_flag"}),
            (Texts{"4711", "", "P1", "P1", "0", "Y"}));

  struct Lag {
    std::string text;
    std::string code;
  };
  // Goes through the remaining lag calendar wordings. "Actual Dates" is not among those with a
  // code and gives an empty cell.
  for (const Lag& l : std::vector<Lag>{{"Project Default Calendar", "rcal_ProjDefault"},
                                       {"Predecessor Activity Calendar", "rcal_Predecessor"},
                                       {"Successor Activity Calendar", "rcal_Successor"},
                                       {"Actual Dates", ""}}) {
    P6ObjectSet s;
    s.projects.push_back(row(
        {{"ObjectId", "1"}, {"RelationshipLagCalendar", l.text}, {"SchedulingProgressedActivities", "Actual Dates"}}));
    const XerFile f = p6_objects_to_tables(s, "p6xml");
    // Scheduling by actual dates is neither retained logic nor progress override, so both flags
    // are "N" in each round, where a missing setting would leave them open.
    EXPECT_EQ(values(f, "SCHEDOPTIONS", 0,
                     {"sched_calendar_on_relationship_lag", "sched_retained_logic", "sched_progress_override"}),
              (Texts{l.code, "N", "N"}))
        << l.text;
  }
}

TEST(P6Mapper, WbsElements) {
  P6ObjectSet set = one_project();
  // Each element tests one kind of parent: 71 names the root WBS, 72 the project's own ObjectId,
  // 73 another element and 74 an id that is in no list. Element 80 belongs to project 8, which the
  // set does not hold.
  set.wbs = {
      row({{"ObjectId", "71"},
           {"ProjectObjectId", "7"},
           {"ParentObjectId", "70"},
           {"Code", " A "},
           {"Name", "Area"},
           {"SequenceNumber", "3"}}),
      row({{"ObjectId", "72"}, {"ProjectObjectId", "7"}, {"ParentObjectId", "7"}}),
      row({{"ObjectId", "73"}, {"ProjectObjectId", "7"}, {"ParentObjectId", "71"}}),
      row({{"ObjectId", "74"}, {"ProjectObjectId", "7"}, {"ParentObjectId", "99"}}),
      row({{"ObjectId", "80"}, {"ProjectObjectId", "8"}}),
  };
  const XerFile file = p6_objects_to_tables(set, "p6xml");
  // The root is written first, made from the project row, since set.wbs holds no element 70.
  EXPECT_EQ(values(file, "PROJWBS", 0,
                   {"wbs_id", "proj_id", "parent_wbs_id", "wbs_short_name", "wbs_name", "seq_num", "proj_node_flag"}),
            (Texts{"70", "7", "", "P-1", "Plant", "0", "Y"}));
  EXPECT_EQ(values(file, "PROJWBS", 1,
                   {"wbs_id", "parent_wbs_id", "wbs_short_name", "wbs_name", "seq_num", "proj_node_flag"}),
            (Texts{"71", "70", "A", "Area", "3", "N"}));
  EXPECT_EQ(column(file, "PROJWBS", "wbs_id"), (Texts{"70", "71", "72", "73", "74"}));
  // A parent given as the project (7) or not found (99) is replaced by the root 70, while the real
  // parent 71 is kept. No element is left hanging outside the tree. Element 80 has no row, as its
  // project is unknown.
  EXPECT_EQ(column(file, "PROJWBS", "parent_wbs_id"), (Texts{"", "70", "70", "71", "70"}));
}

TEST(P6Mapper, CalendarsAndTheirNote) {
  P6ObjectSet set = one_project();
  // A week that is present but empty. It differs from std::nullopt, which stands for a calendar
  // that came without one.
  P6WorkWeek empty_week;
  set.calendars = {
      P6CalendarObject{row({{"ObjectId", "1"},
                            {"Name", "A"},
                            {"Type", "Global"},
                            {"IsDefault", "true"},
                            {"HoursPerDay", "8"},
                            {"HoursPerWeek", "40"}}),
                       std::nullopt,
                       {}},
      P6CalendarObject{
          row({{"ObjectId", "2"}, {"BaseCalendarObjectId", "12"}, {"Type", "CA_Project"}, {"ProjectObjectId", "7"}}),
          std::nullopt,
          {}},
      P6CalendarObject{row({{"ObjectId", "3"}, {"Type", "Personal"}}), empty_week, {}},
      P6CalendarObject{row({{"ObjectId", "4"}, {"BaseCalendarObjectId", " "}}), std::nullopt, {}},
      P6CalendarObject{row({{"ObjectId", "5"}}), std::nullopt, {}},
  };
  const XerFile file = p6_objects_to_tables(set, "eppm");
  // The "Global" type becomes CA_Base, and with no week to write, clndr_data still gets a
  // well-formed shell without days.
  EXPECT_EQ(values(file, "CALENDAR", 0,
                   {"clndr_id", "clndr_name", "clndr_type", "proj_id", "base_clndr_id", "default_flag", "day_hr_cnt",
                    "week_hr_cnt", "clndr_data"}),
            (Texts{"1", "A", "CA_Base", "", "", "Y", "8", "40", "(0||CalendarData()())"}));
  // Both the wording "Global" and the ready code "CA_Project" are understood. "Personal" has no
  // code here and comes out empty, as does a missing type.
  EXPECT_EQ(column(file, "CALENDAR", "clndr_type"), (Texts{"CA_Base", "CA_Project", "", "", ""}));
  EXPECT_EQ(column(file, "CALENDAR", "proj_id"), (Texts{"", "7", "", "", ""}));
  // Calendars 1, 4 and 5 make up the three. Calendar 2 is left out because it names a base
  // calendar, and 3 because it has a week, though an empty one. The base id of 4 is a single
  // blank, which counts as none.
  EXPECT_EQ(file.warnings, (Texts{"3 calendar(s) came without a work week; Mon\xE2\x80\x93"
                                  "Fri at the calendar's hours/day was assumed"}));
}

TEST(P6Mapper, Activities) {
  P6ObjectSet set = one_project();
  set.wbs = {row({{"ObjectId", "71"}, {"ProjectObjectId", "7"}})};
  // The first activity fills nearly every column. The others test the WBS fallback, an unknown
  // project (103), no project at all (104) and a repeated ObjectId (the last row).
  set.activities = {
      row({{"ObjectId", "100"},
           {"ProjectObjectId", "7"},
           {"WBSObjectId", "71"},
           {"CalendarObjectId", "1"},
           {"PrimaryResourceObjectId", "9"},
           {"Id", "A1"},
           {"Name", " Dig "},
           {"Type", "task dependent"},
           {"Status", "In Progress"},
           {"DurationType", "Fixed Duration and Units"},
           {"PercentCompleteType", "Physical"},
           {"PlannedDuration", "240"},
           {"RemainingDuration", "120.5"},
           {"PhysicalPercentComplete", "0.5"},
           {"ActualStartDate", "2025-01-06T08:00:00"},
           {"EarlyStartDate", "2025-01-07T08:00:00"},
           {"PlannedStartDate", "2025-01-06"},
           {"TotalFloat", "16"},
           {"FreeFloat", "0"},
           {"SecondaryConstraintDate", "2025-03-01T17:00:00"},
           {"PrimaryConstraintType", "Start On or After"},
           {"DrivingPathFlag", "true"},
           {"FloatPath", "1"},
           {"FloatPathOrder", "2"},
           {"LevelingPriority", "High"},
           {"GUID", "{AB{C}D}"}}),
      row({{"ObjectId", "101"},
           {"ProjectObjectId", "7"},
           {"WBSObjectId", "7"},
           {"PhysicalPercentComplete", "1"},
           {"DrivingPathFlag", "false"}}),
      row({{"ObjectId", "102"}, {"ProjectObjectId", "7"}, {"WBSObjectId", "99"}, {"PhysicalPercentComplete", "0"}}),
      row({{"ObjectId", "103"}, {"ProjectObjectId", "8"}}),
      row({{"ObjectId", "104"}}),
      row({{"ObjectId", "100"}, {"ProjectObjectId", " 7 "}, {"PhysicalPercentComplete", "abc"}}),
  };
  const XerFile file = p6_objects_to_tables(set, "eppm");
  // Activities 103 and 104 are dropped for want of a known project. The second 100 stays:
  // activities are not checked for repeats, and its " 7 " matches after trimming.
  EXPECT_EQ(column(file, "TASK", "task_id"), (Texts{"100", "101", "102", "100"}));
  // As with WBS parents, the root 70 steps in where the WBS is given as the project's id (7), is
  // unknown (99) or is missing.
  EXPECT_EQ(column(file, "TASK", "wbs_id"), (Texts{"71", "70", "70", "70"}));
  // The values 0.5, 1 and 0 all lie within 0 to 1 and one is a true fraction, so the whole column
  // is multiplied by 100. The unreadable "abc" gives an empty cell and does not stop the scaling.
  EXPECT_EQ(column(file, "TASK", "phys_complete_pct"), (Texts{"50", "100", "0", ""}));
  EXPECT_EQ(column(file, "TASK", "driving_path_flag"), (Texts{"Y", "N", "", ""}));
  // Type wording is matched without regard to case ("task dependent"). A constraint type without a
  // date, and a date without a type, are each passed on alone. The GUID loses its outer braces but
  // keeps those inside.
  EXPECT_EQ(values(file, "TASK", 0, {"proj_id",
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
                                     "act_start_date",
                                     "act_end_date",
                                     "early_start_date",
                                     "target_start_date",
                                     "total_float_hr_cnt",
                                     "free_float_hr_cnt",
                                     "cstr_type",
                                     "cstr_date",
                                     "cstr_type2",
                                     "cstr_date2",
                                     "float_path",
                                     "float_path_order",
                                     "priority_type",
                                     "guid"}),
            (Texts{"7",
                   "1",
                   "9",
                   "A1",
                   "Dig",
                   "TT_Task",
                   "TK_Active",
                   "DT_FixedDUR2",
                   "CP_Phys",
                   "240",
                   "120.5",
                   "2025-01-06 08:00",
                   "",
                   "2025-01-07 08:00",
                   "2025-01-06 00:00",
                   "16",
                   "0",
                   "CS_MSOA",
                   "",
                   "",
                   "2025-03-01 17:00",
                   "1",
                   "2",
                   "PT_High",
                   "AB{C}D"}));
  EXPECT_EQ(file.warnings, (Texts{"percent complete values were 0\xE2\x80\x93"
                                  "1 fractions and were scaled to 0\xE2\x80\x93"
                                  "100"}));

  // Relationships of activity 103 find no project: it has no TASK row.
  set.relationships = {row({{"PredecessorActivityObjectId", "100"}, {"SuccessorActivityObjectId", "103"}})};
  const XerFile again = p6_objects_to_tables(set, "eppm");
  // The link itself is still written. Its own project comes from the successor, which is unknown
  // here, and pred_proj_id from the predecessor 100, which is in project 7.
  EXPECT_EQ(values(again, "TASKPRED", 0, {"proj_id", "pred_proj_id"}), (Texts{"", "7"}));
}

// Pins down when percentages are taken as fractions. The choice is made for the whole list, since
// a lone value of 1 could mean either 1% or 100%.
TEST(P6Mapper, PercentScaling) {
  struct Case {
    Texts values;
    PercentForm form;
    Texts texts;
    bool note;
  };
  // Under Detect, scaling needs a value strictly between 0 and 1 and nothing above 1. So "0", "1"
  // alone is left as it is, and "0.5" beside "40" means half a percent. Numbers are rewritten even
  // when unscaled, "50.0" to "50". Under Fractions scaling is forced and no note is written. The
  // long result for "0.29" is what 0.29 * 100 gives in double precision, so rounding added to the
  // output would fail here.
  const std::vector<Case> cases = {
      {{"0", "0.5", "1"}, PercentForm::Detect, {"0", "50", "100"}, true},
      {{"0", "1"}, PercentForm::Detect, {"0", "1"}, false},
      {{"0.5", "40"}, PercentForm::Detect, {"0.5", "40"}, false},
      {{"50.0", "-2", "nan", "INF"}, PercentForm::Detect, {"50", "-2", "NaN", "inf"}, false},
      {{"0", "1"}, PercentForm::Fractions, {"0", "100"}, false},
      {{"0.29", "0.0001", "1.0"}, PercentForm::Fractions, {"28.999999999999996", "0.01", "100"}, false},
  };
  for (const Case& c : cases) {
    P6ObjectSet set = one_project();
    // These activities carry no ObjectId, which does not cost them their TASK row; the project is
    // what they need.
    for (const std::string& v : c.values)
      set.activities.push_back(row({{"ProjectObjectId", "7"}, {"PhysicalPercentComplete", v}}));
    const XerFile file = p6_objects_to_tables(set, "p6xml", c.form);
    EXPECT_EQ(column(file, "TASK", "phys_complete_pct"), c.texts) << c.values[0];
    EXPECT_EQ(file.warnings.size(), c.note ? 1u : 0u) << c.values[0];
  }
}

TEST(P6Mapper, RelationshipsResourcesAndAssignments) {
  P6ObjectSet set = one_project();
  set.activities = {row({{"ObjectId", "100"}, {"ProjectObjectId", "7"}}),
                    row({{"ObjectId", "101"}, {"ProjectObjectId", "7"}})};
  // The second link repeats the first except for its lag, the third has the same type in other
  // words, the fourth brings its own ids, and the fifth has no predecessor and an unknown type.
  set.relationships = {
      row({{"PredecessorActivityObjectId", "100"},
           {"SuccessorActivityObjectId", "101"},
           {"Type", "Finish to Start"},
           {"Lag", "8"}}),
      row({{"PredecessorActivityObjectId", "100"}, {"SuccessorActivityObjectId", "101"}, {"Type", "Finish to Start"}}),
      row({{"PredecessorActivityObjectId", "100"}, {"SuccessorActivityObjectId", "101"}, {"Type", "FS"}}),
      row({{"ObjectId", "55"},
           {"PredecessorActivityObjectId", "100"},
           {"SuccessorActivityObjectId", "101"},
           {"Type", "PR_SF"},
           {"SuccessorProjectObjectId", "9"},
           {"PredecessorProjectObjectId", "8"}}),
      row({{"SuccessorActivityObjectId", "101"}, {"Type", "odd"}}),
  };
  set.resources = {
      row({{"ObjectId", "1"},
           {"ParentObjectId", "0"},
           {"CalendarObjectId", "5"},
           {"Id", "R1"},
           {"Name", "Crew"},
           {"ResourceType", "Nonlabor"},
           {"DefaultUnitsPerTime", "1"},
           {"PricePerUnit", "12.5"},
           {"IsActive", "false"}}),
      row({{"ObjectId", "2"}, {"ResourceType", "Material"}, {"MaxUnitsPerTime", "3"}, {"IsActive", "maybe"}}),
      row({{"ObjectId", "3"}, {"ResourceType", "Labor"}}),
  };
  // The first assignment leaves its project and type to be looked up, the second gives its own
  // type for an unknown activity, and the last two are exact repeats naming an unknown resource.
  set.resource_assignments = {
      row({{"ObjectId", "900"},
           {"ActivityObjectId", "100"},
           {"ResourceObjectId", "2"},
           {"RoleObjectId", "4"},
           {"PlannedUnits", "10"},
           {"RemainingUnits", "5"},
           {"ActualRegularUnits", "4"},
           {"ActualOvertimeUnits", "1"},
           {"PlannedCost", "100"},
           {"ActualRegularCost", "40"},
           {"ActualOvertimeCost", "15"},
           {"RemainingCost", "50"}}),
      row({{"ActivityObjectId", "555"}, {"ResourceObjectId", "2"}, {"ResourceType", "Labor"}}),
      row({{"ActivityObjectId", "100"}, {"ResourceObjectId", "77"}, {"ProjectObjectId", "8"}}),
      row({{"ActivityObjectId", "100"}, {"ResourceObjectId", "77"}, {"ProjectObjectId", "8"}}),
  };
  const XerFile file = p6_objects_to_tables(set, "eppm");
  // Links without an ObjectId are numbered down from -1. The dropped second link still uses up -2,
  // so the third gets -3. That third link is kept because types are compared as given: "FS" and
  // "Finish to Start" differ, although both become PR_FS.
  EXPECT_EQ(column(file, "TASKPRED", "task_pred_id"), (Texts{"-1", "-3", "55", "-4"}));
  EXPECT_EQ(column(file, "TASKPRED", "pred_type"), (Texts{"PR_FS", "PR_FS", "PR_SF", ""}));
  // The lag plays no part in finding repeats, and the first of the two links is the one kept, so
  // its lag of 8 survives.
  EXPECT_EQ(column(file, "TASKPRED", "lag_hr_cnt"), (Texts{"8", "", "", ""}));
  // The project follows from the activity at each end unless the link names one itself, as link 55
  // does with 9 and 8.
  EXPECT_EQ(column(file, "TASKPRED", "proj_id"), (Texts{"7", "7", "9", "7"}));
  EXPECT_EQ(column(file, "TASKPRED", "pred_proj_id"), (Texts{"7", "7", "8", ""}));
  EXPECT_EQ(values(file, "TASKPRED", 0, {"task_id", "pred_task_id"}), (Texts{"101", "100"}));

  EXPECT_EQ(values(file, "RSRC", 0,
                   {"rsrc_id", "parent_rsrc_id", "clndr_id", "rsrc_short_name", "rsrc_name", "rsrc_type",
                    "def_qty_per_hr", "active_flag"}),
            (Texts{"1", "0", "5", "R1", "Crew", "RT_Equip", "1", "N"}));
  // "false" makes a resource inactive. A missing or unreadable value ("maybe") counts as active.
  EXPECT_EQ(column(file, "RSRC", "active_flag"), (Texts{"N", "Y", "Y"}));
  // Resources 1 and 2 get an undated rate row because they give a price or a maximum. Resource 3
  // gives neither and gets none.
  EXPECT_EQ(table(file, "RSRCRATE").row_count(), 2u);
  // The made-up rate row takes over the resource's own id as its rsrc_rate_id.
  EXPECT_EQ(values(file, "RSRCRATE", 0, {"rsrc_rate_id", "rsrc_id", "start_date", "max_qty_per_hr", "cost_per_qty"}),
            (Texts{"1", "1", "", "", "12.5"}));
  EXPECT_EQ(values(file, "RSRCRATE", 1, {"rsrc_rate_id", "max_qty_per_hr", "cost_per_qty"}), (Texts{"2", "3", ""}));

  // Dated rates of their own replace the resource's undated one; a rate naming no resource is dropped.
  set.resource_rates = {
      row({{"ObjectId", "61"},
           {"ResourceObjectId", "2"},
           {"EffectiveDate", "2022-01-01T00:00:00"},
           {"MaxUnitsPerTime", "1"},
           {"PricePerUnit", "6"},
           {"PricePerUnit2", "7"}}),
      row({{"ObjectId", "62"},
           {"ResourceObjectId", " 2 "},
           {"EffectiveDate", "2023-01-01T00:00:00"},
           {"PricePerUnit", "31"}}),
      row({{"ObjectId", "63"}, {"PricePerUnit", "5"}}),
  };
  const XerFile dated = p6_objects_to_tables(set, "p6xml");
  // The given rates come first, in list order, followed by the undated row of resource 1, which
  // has no dated rate. Rate 63 names no resource and is gone.
  EXPECT_EQ(column(dated, "RSRCRATE", "rsrc_rate_id"), (Texts{"61", "62", "1"}));
  EXPECT_EQ(column(dated, "RSRCRATE", "rsrc_id"), (Texts{"2", "2", "1"}));
  EXPECT_EQ(column(dated, "RSRCRATE", "start_date"), (Texts{"2022-01-01 00:00", "2023-01-01 00:00", ""}));
  // A dated rate stands on its own: rate 62 gives no maximum, and the 3 held by resource 2 is not
  // filled in.
  EXPECT_EQ(column(dated, "RSRCRATE", "max_qty_per_hr"), (Texts{"1", "", ""}));
  EXPECT_EQ(column(dated, "RSRCRATE", "cost_per_qty"), (Texts{"6", "31", "12.5"}));

  EXPECT_EQ(
      values(file, "TASKRSRC", 0,
             {"taskrsrc_id", "task_id", "proj_id", "rsrc_id", "role_id", "target_qty", "remain_qty", "act_reg_qty",
              "act_ot_qty", "target_cost", "act_reg_cost", "act_ot_cost", "remain_cost", "rsrc_type"}),
      (Texts{"900", "100", "7", "2", "4", "10", "5", "4", "1", "100", "40", "15", "50", "RT_Mat"}));
  // Unlike links, assignments without an ObjectId keep an empty id and repeats are not removed, so
  // the last two rows both stay.
  EXPECT_EQ(column(file, "TASKRSRC", "taskrsrc_id"), (Texts{"900", "", "", ""}));
  // The assignment's own project comes first, then that of its activity. Activity 555 is unknown
  // and leaves the cell empty.
  EXPECT_EQ(column(file, "TASKRSRC", "proj_id"), (Texts{"7", "", "8", "8"}));
  // The type given on the assignment wins: the second row is labor although resource 2 is a
  // material. Without one it is looked up from the resource, which fails for the unknown 77.
  EXPECT_EQ(column(file, "TASKRSRC", "rsrc_type"), (Texts{"RT_Mat", "RT_Labor", "", ""}));
}

TEST(P6Mapper, CodesAndExpenses) {
  P6ObjectSet set = one_project();
  set.activities = {row({{"ObjectId", "100"}, {"ProjectObjectId", "7"}})};
  set.activity_code_types = {
      row({{"ObjectId", "5"},
           {"Name", "Phase"},
           {"Scope", "Global"},
           {"ProjectObjectId", "7"},
           {"SequenceNumber", "1"}}),
      row({{"ObjectId", "6"}, {"Scope", "Enterprise"}}),
  };
  // The owning type may come under either of two field names. Code 9 is listed twice with
  // different types, to see which one the assignments pick up.
  set.activity_codes = {
      row({{"ObjectId", "50"},
           {"ActivityCodeTypeObjectId", "5"},
           {"ParentObjectId", "49"},
           {"CodeValue", "A"},
           {"Description", "Alpha"},
           {"SequenceNumber", "2"}}),
      row({{"ObjectId", "9"}, {"CodeTypeObjectId", "5"}}),
      row({{"ObjectId", "9"}, {"CodeTypeObjectId", "6"}}),
  };
  set.activity_code_assignments = {
      row({{"ActivityObjectId", "100"}, {"ActivityCodeObjectId", "50"}}),
      row({{"ActivityObjectId", "100"}, {"ActivityCodeObjectId", "9"}}),
      row({{"ActivityObjectId", "100"}, {"ActivityCodeObjectId", "50"}, {"ActivityCodeTypeObjectId", "7"}}),
      row({{"ActivityObjectId", "555"}, {"ActivityCodeObjectId", "404"}, {"ProjectObjectId", "7"}}),
  };
  set.activity_expenses = {
      row({{"ObjectId", "1"},
           {"ActivityObjectId", "100"},
           {"Name", "Crane hire"},
           {"PlannedCost", "1,200.50"},
           {"ActualCost", "3"},
           {"RemainingCost", "4"}}),
      row({{"ObjectId", "2"},
           {"ActivityObjectId", "100"},
           {"ProjectObjectId", "8"},
           {"ExpenseItem", "Permit"},
           {"Name", "x"}}),
      row({{"ObjectId", "3"}, {"ActivityObjectId", "555"}}),
  };
  const XerFile file = p6_objects_to_tables(set, "eppm");
  EXPECT_EQ(values(file, "ACTVTYPE", 0,
                   {"actv_code_type_id", "actv_code_type", "actv_code_type_scope", "proj_id", "seq_num"}),
            (Texts{"5", "Phase", "AS_Global", "7", "1"}));
  // "Enterprise" has no scope code here and leaves the cell empty; the code type itself is still
  // written.
  EXPECT_EQ(column(file, "ACTVTYPE", "actv_code_type_scope"), (Texts{"AS_Global", ""}));
  EXPECT_EQ(
      values(file, "ACTVCODE", 0,
             {"actv_code_id", "actv_code_type_id", "parent_actv_code_id", "short_name", "actv_code_name", "seq_num"}),
      (Texts{"50", "5", "49", "A", "Alpha", "2"}));
  EXPECT_EQ(column(file, "ACTVCODE", "actv_code_type_id"), (Texts{"5", "5", "6"}));
  // The type is looked up through the code unless the assignment names one (7). For the repeated
  // code 9 the later entry counts, giving 6, and the unknown code 404 gives nothing.
  EXPECT_EQ(column(file, "TASKACTV", "actv_code_type_id"), (Texts{"5", "6", "7", ""}));
  // Here the project comes from the activity alone: the last row names project 7 itself, yet the
  // cell is empty because activity 555 is unknown. Expenses and resource assignments do use their
  // own field.
  EXPECT_EQ(column(file, "TASKACTV", "proj_id"), (Texts{"7", "7", "7", ""}));
  // Costs are carried over as text, so the thousands comma in "1,200.50" is still there.
  EXPECT_EQ(values(file, "PROJCOST", 0,
                   {"cost_item_id", "task_id", "proj_id", "cost_name", "target_cost", "act_cost", "remain_cost"}),
            (Texts{"1", "100", "7", "Crane hire", "1,200.50", "3", "4"}));
  EXPECT_EQ(column(file, "PROJCOST", "proj_id"), (Texts{"7", "8", ""}));
  // ExpenseItem comes before Name, so "Permit" is used and "x" is not; the first row has just a
  // Name and falls back to it.
  EXPECT_EQ(column(file, "PROJCOST", "cost_name"), (Texts{"Crane hire", "Permit", ""}));
}

TEST(P6Mapper, LongListsKeepTheirOrderRepeatsAndGivenIds) {
  // Lists long enough to be mapped in chunks: rows stay in list order, the first of repeated links is
  // kept and links without an ObjectId are numbered -1, -2, ... in list order, repeats included.
  P6ObjectSet set = one_project();
  constexpr int kActivities = 5000;
  for (int i = 0; i < kActivities; ++i) {
    const std::string id = std::to_string(1000 + i);
    // Six activities (i = 5, 1002, 1999, 2996, 3993 and 4990) belong to project 8, which the set
    // lacks, so dropped rows are spread over the list.
    set.activities.push_back(row(
        {{"ObjectId", id}, {"ProjectObjectId", i % 997 == 5 ? "8" : "7"}, {"Id", "A" + id}, {"Status", "Completed"}}));
    set.resource_assignments.push_back(row({{"ObjectId", std::to_string(90000 + i)}, {"ActivityObjectId", id}}));
  }
  Texts task_ids, link_ids, link_projects;
  int64_t given = 0;
  std::set<std::string> seen;
  // Every tenth link repeats the one before it: i = 9 gives 1008 to 1009, just like i = 8. From i
  // = 5000 on the numbers wrap round and all pairs have been seen. Repeats therefore lie both next
  // to each other and thousands of rows apart, and 4500 of the 7000 links remain.
  for (int i = 0; i < 7000; ++i) {
    const int pred = 1000 + (i % 10 == 9 ? (i - 1) % kActivities : i % kActivities);
    const int succ = 1000 + ((i % 10 == 9 ? i - 1 : i) + 1) % kActivities;
    const bool named = i % 3 != 0;
    std::string id = named ? std::to_string(500000 + i) : std::string();
    set.relationships.push_back(row({{"ObjectId", id},
                                     {"PredecessorActivityObjectId", std::to_string(pred)},
                                     {"SuccessorActivityObjectId", std::to_string(succ)},
                                     {"Type", "Finish to Start"}}));
    // The number is drawn before the check for repeats, and that order matters. Links 0, 3 and 6
    // get -1, -2 and -3; link 9 is a repeat but uses up -4, so link 12 gets -5.
    if (!named) id = std::to_string(--given);
    const std::string key = std::to_string(pred) + ">" + std::to_string(succ);
    if (!seen.insert(key).second) continue;
    link_ids.push_back(id);
    // An activity of a project the set does not hold is not mapped, nor is its project known.
    link_projects.push_back(((succ - 1000) % 997 == 5) ? "" : "7");
  }
  // The expected TASK rows are the activities in list order without those of project 8.
  for (int i = 0; i < kActivities; ++i)
    if (i % 997 != 5) task_ids.push_back(std::to_string(1000 + i));
  const XerFile file = p6_objects_to_tables(set, "p6xml");
  EXPECT_EQ(column(file, "TASK", "task_id"), task_ids);
  EXPECT_EQ(column(file, "TASK", "status_code"), Texts(task_ids.size(), "TK_Complete"));
  EXPECT_EQ(column(file, "TASKPRED", "task_pred_id"), link_ids);
  EXPECT_EQ(column(file, "TASKPRED", "proj_id"), link_projects);
  const Texts assignment_projects = column(file, "TASKRSRC", "proj_id");
  ASSERT_EQ(assignment_projects.size(), std::size_t{kActivities});
  // Assignments are kept even when their activity was dropped; they just have no project. That is
  // why all 5000 rows are expected here, unlike in TASK.
  for (int i = 0; i < kActivities; ++i) EXPECT_EQ(assignment_projects[i], i % 997 == 5 ? "" : "7") << i;

  // A set given up is freed on the pool while its schedule is built: the schedule is the same.
  const P6SourceText source{"p6xml", "long.xml", "P6 XML export"};
  const auto kept = p6_objects_to_schedule(set, source);
  // A copy is given away so that the kept set and the moved one start out equal. The two results
  // are then compared whole, after both are known to hold a schedule.
  P6ObjectSet copy = set;
  const auto moved = p6_objects_to_schedule(std::move(copy), source);
  ASSERT_TRUE(kept.ok());
  ASSERT_TRUE(moved.ok());
  EXPECT_EQ(*kept, *moved);
}

TEST(P6Mapper, RowsOfChangingShapesAndValuesHoldingTabs) {
  // Long lists whose rows change their fields from one to the next (fields added before, between and
  // after the ones read, fields left out) read each row's own fields; a value holding a tab stays one
  // value.
  P6ObjectSet set = one_project();
  // The three patterns below repeat every 5, 7 and 2 rows, so each combination of them comes up
  // within 70 rows and many times over in 1500.
  constexpr int kActivities = 1500;
  Texts names, codes, starts, types;
  for (int i = 0; i < kActivities; ++i) {
    const std::string id = std::to_string(1000 + i);
    P6Row a = row({{"ObjectId", id}, {"ProjectObjectId", "7"}});
    // Shapes 1, 3 and 4 leave out Id, Name and Type in turn. In byte order the extra names fall
    // before all the others (AAA), just ahead of Id (Ia) and at the very end (Zzz). A field
    // position remembered from the row before would then read the wrong value.
    const int shape = i % 5;
    if (shape != 1) a.insert("Id", "A" + id);
    if (shape == 2) a.insert("AAA", "before");
    if (shape == 3) a.insert("Ia", "between");
    if (shape == 4) a.insert("Zzz", "after");
    if (shape != 3) a.insert("Name", i % 7 == 0 ? "Dig\tdeep " + id : "Dig " + id);
    if (shape % 2 == 0) a.insert("EarlyStartDate", "2025-01-06T08:00:00");
    if (shape != 4) a.insert("Type", i % 2 ? "Finish Milestone" : "Task Dependent");
    set.activities.push_back(std::move(a));
    // The expected texts follow the same conditions as the inserts above. A field left out must
    // give an empty cell, not the value of a neighbouring row.
    codes.push_back(shape == 1 ? "" : "A" + id);
    names.push_back(shape == 3 ? "" : (i % 7 == 0 ? "Dig\tdeep " + id : "Dig " + id));
    starts.push_back(shape % 2 == 0 ? "2025-01-06 08:00" : "");
    types.push_back(shape == 4 ? "" : (i % 2 ? "TT_FinMile" : "TT_Task"));
  }
  const XerFile file = p6_objects_to_tables(set, "p6xml");
  EXPECT_EQ(column(file, "TASK", "task_code"), codes);
  EXPECT_EQ(column(file, "TASK", "task_name"), names);
  EXPECT_EQ(column(file, "TASK", "early_start_date"), starts);
  EXPECT_EQ(column(file, "TASK", "task_type"), types);
  const XerTable& task = table(file, "TASK");
  // A tab taken as a separator would give the row one value too many and shift the columns after
  // it, so the number of values is checked against the header for every row.
  for (std::size_t i = 0; i < task.row_count(); ++i) ASSERT_EQ(task.row(i).size(), task.fields().size()) << i;
}

TEST(P6Mapper, LinksRepeatOnlyWhenAllThreePartsDo) {
  // Ids that hold the characters a joined key would use are still told apart.
  P6ObjectSet set = one_project();
  // With ">" as the joining sign, "a>b" to "c" and "a" to "b>c" would both read "a>b>c". The ids
  // are chosen so that these two links meet.
  for (const char* id : {"a", "b", "a>b", "b>c", "c"})
    set.activities.push_back(row({{"ObjectId", id}, {"ProjectObjectId", "7"}}));
  set.relationships = {
      row({{"ObjectId", "1"}, {"PredecessorActivityObjectId", "a>b"}, {"SuccessorActivityObjectId", "c"}}),
      row({{"ObjectId", "2"}, {"PredecessorActivityObjectId", "a"}, {"SuccessorActivityObjectId", "b>c"}}),
      row({{"ObjectId", "3"}, {"PredecessorActivityObjectId", "a"}, {"SuccessorActivityObjectId", "b>c"}}),
      row({{"ObjectId", "4"},
           {"PredecessorActivityObjectId", "a"},
           {"SuccessorActivityObjectId", "b"},
           {"Type", "SS"}}),
      row({{"ObjectId", "5"}, {"PredecessorActivityObjectId", "a"}, {"SuccessorActivityObjectId", "b"}}),
  };
  const XerFile file = p6_objects_to_tables(set, "p6xml");
  // Link 3 is dropped as a repeat of 2, although its ObjectId differs. Links 4 and 5 join the same
  // activities and both stay, because a type of "SS" is not the same as no type.
  EXPECT_EQ(column(file, "TASKPRED", "task_pred_id"), (Texts{"1", "2", "4", "5"}));
  EXPECT_EQ(column(file, "TASKPRED", "proj_id"), (Texts{"7", "7", "7", "7"}));
}

}  // namespace
}  // namespace norvo::connectors
