/*
 * Checks the comparison of two schedule versions: how activities pair up, how rows are sorted,
 * which differences become changes, how those are worded and rated, and the per-version index of
 * amounts and WBS paths. The comparison tests mostly build the same three-task schedule twice, let
 * a table entry edit one or both copies, run the comparison and check its summary, rows or change
 * texts. As both copies start out equal, what is reported stems from the edit. Later tests call
 * the rating, side, index and text functions directly, without a full comparison.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <tuple>

#include "analytics_fixture.hpp"
#include "norvo/analytics/compare.hpp"
#include "norvo/analytics/compare_changes.hpp"
#include "norvo/analytics/compare_relationships.hpp"
#include "norvo/wire/compare_json.hpp"

namespace norvo::analytics {
namespace {

using test_support::at;
using test_support::link;
using testing::task;

// (category, field, before, after) of every change, in order.
using ChangeText = std::tuple<std::string, std::string, std::string, std::string>;
// Flattens the changes in result order, so that one vector comparison checks wording, order and
// the absence of further changes. Impact, criticality and finish impact are not carried over;
// tests that need them read the changes themselves.
std::vector<ChangeText> texts(const CompareResult& r) {
  std::vector<ChangeText> out;
  for (const CompareChange& c : r.changes) out.emplace_back(c.category, c.field, c.before, c.after);
  return out;
}

// A is the earlier version and B the later, both read as project 1. The arguments stay references,
// so passing one object twice reaches compare_schedules as one object, which the self-comparison
// test depends on.
CompareResult compare(const Schedule& a, const Schedule& b) { return compare_schedules("A", a, 1, "B", b, 1); }

// Ids 1 to 3 get the codes T1 to T3 and, if asked for, the GUIDs GT1 to GT3; without GUIDs only
// the Activity ID can pair them. The links are T1 to T2 with no lag and T2 to T3 start-to-start
// with 16 hours, which reads "SS +2.0d" at 8 hours a day. Many expected texts below rest on these
// values.
Schedule three_tasks(bool guids) {
  Schedule s = testing::base_schedule();
  for (int i = 1; i <= 3; ++i) {
    const std::string code = "T" + std::to_string(i);
    s.activities.push_back(task(i, code, guids ? std::optional<std::string>("G" + code) : std::nullopt));
  }
  s.relationships = {link(1, 2), link(2, 3, RelationshipKind::SS, 16.0)};
  return s;
}

TEST(CompareSchedules, AVersionAgainstItselfChangesNothing) {
  const Schedule s = three_tasks(true);
  const CompareResult r = compare(s, s);
  EXPECT_EQ(r.summary.matched, 3u);
  EXPECT_EQ(r.summary.matched_by_guid, 3u);
  EXPECT_EQ(r.summary.added + r.summary.deleted, 0u);
  EXPECT_TRUE(r.changes.empty());
  EXPECT_TRUE(r.summary.changes_by_category.empty());
  EXPECT_EQ(r.summary.project_finish_var_days, 0.0);
  for (const CompareRow& row : r.activities) {
    EXPECT_EQ(row.state, "matched");
    EXPECT_EQ(row.start_var_days, 0.0);
    EXPECT_EQ(row.finish_var_days, 0.0);
    EXPECT_EQ(row.duration_var_days, 0.0);
    // With GUIDs on both sides the row's key is the GUID, GT1 for T1, and not the Activity ID.
    EXPECT_EQ(row.key, "G" + row.code);
  }
}

// One schedule object compared with itself skips what cannot differ; the answer is that of comparing it
// with a copy, also where GUIDs or Activity IDs repeat and activities pair with others than themselves.
TEST(CompareSchedules, ItselfAnswersAsACopyDoes) {
  struct Case {
    const char* what;
    // Applied once, before the copy is taken, so both comparisons see the same edited data.
    std::function<void(Schedule&)> change;
  };
  const Case cases[] = {
      {"GUIDs", [](Schedule&) {}},
      {"no GUIDs",
       [](Schedule& s) {
         for (Activity& a : s.activities) a.guid.reset();
       }},
      {"an Activity ID twice", [](Schedule& s) { s.activities[2].code = "T1"; }},
      {"a GUID twice", [](Schedule& s) { s.activities[1].guid = "GT1"; }},
      {"a GUID one activity has as another's Activity ID",
       [](Schedule& s) {
         // The text T1 is now the first activity's code and the second one's GUID, so a lookup
         // that mixed the two kinds of key would pair the wrong activities.
         s.activities[0].guid.reset();
         s.activities[1].guid = "T1";
       }},
      {"an id twice", [](Schedule& s) { s.activities.push_back(task(2, "T2b")); }},
      {"an activity of another project",
       [](Schedule& s) {
         s.activities.push_back(task(9, "T9"));
         s.activities.back().project_id = 2;
         // The link runs from an activity of project 2 into project 1, the only project compared,
         // so one of its ends lies outside the comparison.
         s.relationships.push_back(link(9, 1));
       }},
      {"floats that are not numbers",
       [](Schedule& s) {
         // NaN is unequal even to itself, so a plain value comparison could see a difference here
         // that a shortcut for identical objects would skip. Both ways have to give one answer.
         s.activities[0].total_float_hrs = std::nan("");
         s.activities[1].original_duration_hrs = std::nan("");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Schedule s = three_tasks(true);
    c.change(s);
    // Has to follow the edit: the copy then has equal content in a different object, which is the
    // only thing that sets the two calls below apart.
    const Schedule copy = s;
    // Comparing the JSON texts covers whatever the reply holds, and works with NaN in the data,
    // where comparing the numbers with == would fail.
    EXPECT_EQ(wire::reply_text(wire::compare_result_to_json(compare(s, s))),
              wire::reply_text(wire::compare_result_to_json(compare(s, copy))));
  }
}

// In each case matched plus deleted equals the number of activities in A, and matched plus added
// the number in B. For the rename without GUIDs that is 2 + 1 = 3 on either side. A new case
// should keep to this sum.
TEST(CompareSchedules, Pairing) {
  struct Case {
    const char* name;
    bool guids;
    std::function<void(Schedule& a, Schedule& b)> edit;
    // by_guid counts a part of matched, not a group beside it: the rename under the same GUID
    // expects 3 for both.
    uint64_t matched, by_guid, added, deleted;
    std::vector<std::string> states;  // rows in order: state and code
  };
  const Case cases[] = {
      {"renamed under the same GUID",
       true,
       [](Schedule&, Schedule& b) { b.activities[1].code = "T2x"; },
       3,
       3,
       0,
       0,
       {"matched T1", "matched T2x", "matched T3"}},
      {"renamed without GUIDs",
       false,
       [](Schedule&, Schedule& b) { b.activities[1].code = "T2x"; },
       2,
       0,
       1,
       1,
       {"matched T1", "matched T3", "deleted T2", "added T2x"}},
      {"letter case differs",
       false,
       [](Schedule&, Schedule& b) { b.activities[0].code = "t1"; },
       2,
       0,
       1,
       1,
       {"matched T2", "matched T3", "deleted T1", "added t1"}},
      {"duplicate Activity ID in B: the last one pairs",
       false,
       [](Schedule&, Schedule& b) {
         Activity dup = task(9, "T1");
         dup.early_start = at(2024, 3, 4, 8);
         b.activities.push_back(dup);
       },
       3,
       0,
       1,
       0,
       {"matched T1", "matched T2", "matched T3", "added T1"}},
      {"duplicate Activity ID in A: the second is deleted",
       false,
       [](Schedule& a, Schedule&) { a.activities.push_back(task(9, "T1")); },
       3,
       0,
       0,
       1,
       {"matched T1", "matched T2", "matched T3", "deleted T1"}},
      {"empty A",
       false,
       [](Schedule& a, Schedule&) { a.activities.clear(); },
       0,
       0,
       3,
       0,
       {"added T1", "added T2", "added T3"}},
  };
  for (const Case& c : cases) {
    // One flag serves both sides, so a case has GUIDs in both versions or in neither.
    Schedule a = three_tasks(c.guids), b = three_tasks(c.guids);
    c.edit(a, b);
    const CompareResult r = compare(a, b);
    EXPECT_EQ(r.summary.matched, c.matched) << c.name;
    EXPECT_EQ(r.summary.matched_by_guid, c.by_guid) << c.name;
    EXPECT_EQ(r.summary.added, c.added) << c.name;
    EXPECT_EQ(r.summary.deleted, c.deleted) << c.name;
    std::vector<std::string> states;
    // A matched row shows the code from B, hence "matched T2x" after the rename, while a deleted
    // row shows the one from A. Joining state and code in row order also tests the sorting.
    for (const CompareRow& row : r.activities) states.push_back(row.state + " " + row.code);
    EXPECT_EQ(states, c.states) << c.name;
  }
}

TEST(CompareSchedules, ActivitiesSharingAnId) {
  // Two A activities with id 2: what is kept by id (amounts, hours per day) is the later one's and both
  // rows read it; in links the id is named by the B activity the earlier one was paired with.
  Schedule a = three_tasks(false), b = three_tasks(false);
  Activity again = task(2, "T2b");
  // Calendar 2 has 10 hours a day, so the row durations reveal which of the two activities
  // supplied the hours.
  again.calendar_id = 2;
  a.activities.push_back(again);
  Calendar ten;
  ten.id = 2;
  ten.name = "Ten";
  ten.hours_per_day = 10.0;
  a.calendars.push_back(ten);
  ResourceAssignment as;
  as.activity_id = 2;
  as.budgeted_cost = 30.0;
  a.assignments = {as};
  const CompareResult r = compare(a, b);
  EXPECT_EQ(r.summary.matched, 3u);
  EXPECT_EQ(r.summary.deleted, 1u);
  // There is one assignment of 30, but both rows with id 2 read it, so the total is 30 + 30 = 60.
  EXPECT_EQ(r.summary.a_cost, 60.0);
  std::map<std::string, const CompareRow*> rows;
  for (const CompareRow& row : r.activities) rows[row.code] = &row;
  // Must be an ASSERT: operator[] on a missing code would insert a null pointer, and the lines
  // below dereference it.
  ASSERT_TRUE(rows.contains("T2") && rows.contains("T2b"));
  EXPECT_EQ(rows["T2"]->a_cost, 30.0);
  EXPECT_EQ(rows["T2b"]->a_cost, 30.0);
  EXPECT_EQ(rows["T2"]->a_duration_days, 1.6);  // 16 hours at the later activity's 10 hours a day
  // If id 2 were named by the unpaired T2b instead, the links T1 to T2 and T2 to T3 would no
  // longer meet their B counterparts and would show up as changes.
  EXPECT_EQ(r.summary.relationships_added + r.summary.relationships_deleted + r.summary.relationships_modified, 0u);
}

TEST(CompareSchedules, RowSortKeepsMatchedFirstThenStartThenCode) {
  Schedule a = three_tasks(false), b = three_tasks(false);
  b.activities[0].early_start = at(2024, 3, 9, 8);  // T1 now starts last
  b.activities[2].early_start.reset();              // T3 has no start in B, but one in A
  // The planned start is cleared along with the early start, so that B is left with no date to
  // sort T3 by.
  b.activities[2].planned_start.reset();
  Activity undated = task(7, "A0");
  undated.early_start.reset();
  b.activities.push_back(undated);
  Activity early = task(8, "Z9");
  // Z9 starts in January, before the matched rows, but exists only in A. Its place after them
  // shows that being matched outranks the start date.
  early.early_start = at(2024, 1, 1);
  a.activities.push_back(early);
  const CompareResult r = compare(a, b);
  std::vector<std::string> codes;
  for (const CompareRow& row : r.activities) codes.push_back(row.code);
  // T3's row sorts by its A start, since B has none.
  EXPECT_EQ(codes, (std::vector<std::string>{"T2", "T3", "T1", "A0", "Z9"}));

  // The same schedules listed in another order give the same rows.
  std::reverse(a.activities.begin(), a.activities.end());
  // T2 and T3 have the same start, so their order must come from the code. An order that leaned on
  // input position would flip here.
  std::reverse(b.activities.begin(), b.activities.end());
  std::vector<std::string> again;
  // The loop binds to a member of the temporary result, which keeps the whole result alive until
  // the loop ends. Getting the rows through a function that returns a reference would lose that.
  for (const CompareRow& row : compare(a, b).activities) again.push_back(row.code);
  EXPECT_EQ(again, codes);
}

// A finish counts as later from 15 minutes on, while the variance itself is reported below that
// too. Start differences are cut to whole minutes towards zero: 59 seconds give 0, 90 seconds give
// 1 minute and -90 seconds give -1, not -2. Variances are in calendar days of 1440 minutes.
TEST(CompareSchedules, VarianceThresholds) {
  struct Case {
    int finish_minutes_later;
    int start_seconds_later;
    uint64_t finish_later;
    double start_var;
  };
  const Case cases[] = {{14, 59, 0, 0.0}, {15, 90, 1, 1.0 / 1440}, {-15, -90, 0, -1.0 / 1440}};
  for (const Case& c : cases) {
    Schedule a = three_tasks(false), b = three_tasks(false);
    // Minutes since midnight, counted from the usual finish of 17:00. An offset of 15 gives 1035,
    // so 17:15, and -15 gives 1005, so 16:45. The sum stays positive, which lets / and % split it
    // into valid clock parts.
    const int64_t m = 17 * 60 + c.finish_minutes_later;
    b.activities[0].early_finish = at(2024, 3, 6, static_cast<int>(m / 60), static_cast<int>(m % 60));
    // The same in seconds from the 08:00 start: -90 gives 28710, which splits into 07:58:30.
    const int64_t s = 8 * 3600 + c.start_seconds_later;
    b.activities[0].early_start =
        at(2024, 3, 5, static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
    const CompareResult r = compare(a, b);
    EXPECT_EQ(r.summary.finish_later, c.finish_later) << c.finish_minutes_later;
    // The limit holds in both directions: -15 minutes counts as earlier, while 14 minutes counts
    // as neither.
    EXPECT_EQ(r.summary.finish_earlier, c.finish_minutes_later < 0 ? 1u : 0u) << c.finish_minutes_later;
    const CompareRow& row =
        *std::find_if(r.activities.begin(), r.activities.end(), [](const CompareRow& x) { return x.code == "T1"; });
    EXPECT_DOUBLE_EQ(*row.start_var_days, c.start_var) << c.start_seconds_later;
    EXPECT_DOUBLE_EQ(*row.finish_var_days, c.finish_minutes_later / 1440.0);
  }
}

// T1 enters the critical set and T3 leaves it. T2 does neither, which is why both counters expect
// exactly 1.
TEST(CompareSchedules, CriticalFlagsAndCounters) {
  Schedule a = three_tasks(false), b = three_tasks(false);
  a.projects[0].critical_float_hrs = 8.0;
  b.projects[0].critical_float_hrs = 8.0;
  b.activities[0].total_float_hrs = 8.0;  // at the threshold: critical
  // Far below the threshold of 8 hours, so only the completed status can keep T2 from being
  // critical.
  b.activities[1].total_float_hrs = -10.0;
  b.activities[1].status = ActivityStatus::Completed;  // completed: never critical
  a.activities[2].total_float_hrs = 0.0;
  b.activities[2].total_float_hrs.reset();  // no float: never critical
  // Only B makes T3 a milestone, and that is enough for the row's flag and for the slip count. The
  // finish moves from 6 to 8 March.
  b.activities[2].kind = ActivityKind::FinishMilestone;
  b.activities[2].early_finish = at(2024, 3, 8, 17);
  const CompareResult r = compare(a, b);
  EXPECT_EQ(r.summary.entered_critical, 1u);
  EXPECT_EQ(r.summary.left_critical, 1u);
  EXPECT_EQ(r.summary.milestones_slipped, 1u);
  for (const CompareRow& row : r.activities) {
    if (row.code == "T1") {
      EXPECT_TRUE(row.b_critical);
    }
    if (row.code == "T2") {
      EXPECT_FALSE(row.b_critical);
    }
    if (row.code == "T3") {
      EXPECT_TRUE(row.a_critical);
      EXPECT_FALSE(row.b_critical);
      EXPECT_FALSE(row.b_float_days);
      EXPECT_TRUE(row.milestone);
    }
  }
}

TEST(CompareSchedules, FieldChangesInTheirOrderAndTexts) {
  struct Case {
    const char* name;
    std::function<void(Schedule& a, Schedule& b)> edit;
    std::vector<ChangeText> changes;
  };
  // Declared outside the table because the lambda that uses it captures it by value. The
  // constraint text takes its code and its date, giving "CS_MSO 05-Mar-24".
  Constraint mso{ConstraintKind::StartOn, at(2024, 3, 5, 8), "CS_MSO"};
  const Case cases[] = {
      {"duration below the gate", [](Schedule&, Schedule& b) { b.activities[0].original_duration_hrs = 16.004; }, {}},
      {"duration 16h to 17h",
       [](Schedule&, Schedule& b) { b.activities[0].original_duration_hrs = 17.0; },
       {{"Duration", "Original duration", "2.0d", "2.1d"}}},
      {"same hours on a 10-hour calendar",
       [](Schedule&, Schedule& b) {
         // The 16 hours stay as they are, though they would read 2.0d on the old calendar and 1.6d
         // on this one. Only the calendar is reported, so durations are compared in hours and not
         // in days.
         Calendar ten;
         ten.id = 2;
         ten.name = "Ten";
         ten.hours_per_day = 10.0;
         b.calendars.push_back(ten);
         b.activities[0].calendar_id = 2;
       },
       {{"Calendar", "Calendar", "Standard", "Ten"}}},
      {"constraint removed",
       [mso](Schedule& a, Schedule&) { a.activities[0].primary_constraint = mso; },
       {{"Constraint", "Primary constraint", "CS_MSO 05-Mar-24", ""}}},
      {"constraint without date",
       [](Schedule&, Schedule& b) {
         // Without a date the text still has the separating space, hence "CS_ALAP " with a blank
         // at its end in the expected change.
         b.activities[0].secondary_constraint = Constraint{ConstraintKind::AsLateAsPossible, std::nullopt, "CS_ALAP"};
       },
       {{"Constraint", "Secondary constraint", "", "CS_ALAP "}}},
      {"progress",
       [](Schedule& a, Schedule& b) {
         // Both versions have an actual start, so the change shows two dates. The status is edited
         // in B alone, so A still reads NotStarted.
         a.activities[0].actual_start = at(2024, 3, 5, 8);
         b.activities[0].actual_start = at(2024, 3, 6, 8);
         b.activities[0].status = ActivityStatus::InProgress;
         b.activities[0].physical_percent_complete = 50.0;
         b.activities[0].remaining_duration_hrs = 8.0;
       },
       {{"Remaining duration", "Remaining duration", "2.0d", "1.0d"},
        {"Progress", "Status", "NotStarted", "InProgress"},
        {"Progress", "Actual start", "05-Mar-24 08:00", "06-Mar-24 08:00"},
        {"Progress", "Physical % complete", "", "50%"}}},
      {"name, type and WBS",
       [](Schedule& a, Schedule& b) {
         for (Schedule* s : {&a, &b}) {
           // The node flagged true is the project's root and is left out of paths: node 11 reads
           // "1" and node 12 below it "1.2". Both versions get the same tree, so the WBS change
           // comes from the activity's wbs_id alone.
           s->wbs.push_back(WbsNode{10, 1, std::nullopt, "P1", "Project", 0, true});
           s->wbs.push_back(WbsNode{11, 1, 10, "1", "One", 0, false});
           s->wbs.push_back(WbsNode{12, 1, 11, "2", "Two", 0, false});
         }
         a.activities[0].wbs_id = 11;
         b.activities[0].wbs_id = 12;
         b.activities[0].name = "Renamed";
         b.activities[0].kind = ActivityKind::FinishMilestone;
       },
       {{"Description", "Activity name", "Task T1", "Renamed"},
        {"WBS", "WBS", "1", "1.2"},
        {"Activity type", "Activity type", "Task", "FinishMilestone"}}},
      {"resources and codes",
       [](Schedule& a, Schedule& b) {
         for (Schedule* s : {&a, &b}) {
           s->resources.push_back(test_support::resource(5, "ENG1"));
           s->code_types.push_back(ActivityCodeType{30, "Phase", std::nullopt, std::nullopt, 0});
           s->codes.push_back(ActivityCode{31, 30, std::nullopt, "DES", "Design", 0});
           s->codes.push_back(ActivityCode{32, 30, std::nullopt, "CON", "Construction", 0});
         }
         ResourceAssignment as;
         as.activity_id = 1;
         as.resource_id = 5;
         // 8.004 and 8.006 both read as 8.0 units, and ENG1 is missing from the expected changes.
         // Relationship lags behave differently: there a difference is reported even when both
         // texts are the same.
         as.budgeted_units = 8.004;
         a.assignments.push_back(as);
         as.budgeted_units = 8.006;  // differs in hundredths but reads the same
         b.assignments.push_back(as);
         // The same record is reused without its resource. It then goes under "(role)", and since
         // only B has it, the text before is empty.
         as.resource_id.reset();
         as.budgeted_units = 4.0;
         b.assignments.push_back(as);  // a role
         a.code_assignments.push_back(ActivityCodeAssignment{1, 30, 31, 1});
         b.code_assignments.push_back(ActivityCodeAssignment{1, 30, 31, 1});
         b.code_assignments.push_back(ActivityCodeAssignment{1, 30, 32, 1});  // the later one stands
       },
       {{"Resource", "Resource (role)", "", "4.0 units"}, {"Activity code", "Phase", "DES", "CON"}}},
  };
  for (const Case& c : cases) {
    // Fresh schedules for each case, so no edit leaks into the next one.
    Schedule a = three_tasks(false), b = three_tasks(false);
    c.edit(a, b);
    EXPECT_EQ(texts(compare(a, b)), c.changes) << c.name;
  }
}

// Links are matched by their pair of activities. A new type or lag on the same pair counts as
// modified, while a link between another pair counts as added. The three counters are checked
// beside the texts because the texts alone don't show how a change was counted.
TEST(CompareSchedules, RelationshipChanges) {
  struct Case {
    const char* name;
    std::function<void(Schedule& a, Schedule& b)> edit;
    std::vector<ChangeText> changes;
    uint64_t added, deleted, modified;
  };
  // The first two cases sit on either side of the lag limit: 16.005 differs from 16 by 0.005 hours
  // and is ignored, 16.02 differs by 0.02 and is reported, although both sides read "SS +2.0d".
  const Case cases[] = {
      {"lag within 0.01h", [](Schedule&, Schedule& b) { b.relationships[1].lag_hrs = 16.005; }, {}, 0, 0, 0},
      {"lag beyond 0.01h reads the same",
       [](Schedule&, Schedule& b) { b.relationships[1].lag_hrs = 16.02; },
       {{"Relationship", "Predecessor T2", "SS +2.0d", "SS +2.0d"}},
       0,
       0,
       1},
      {"type changed",
       [](Schedule&, Schedule& b) { b.relationships[0].kind = RelationshipKind::SS; },
       {{"Relationship", "Predecessor T1", "FS", "SS"}},
       0,
       0,
       1},
      {"removed and a lead added",
       [](Schedule&, Schedule& b) {
         b.relationships.erase(b.relationships.begin());
         // T1 to T3 is a different pair from the erased T1 to T2, so this counts as one deletion
         // and one addition. The lag of -4 hours at 8 hours a day reads -0.5d.
         b.relationships.push_back(link(1, 3, RelationshipKind::FS, -4.0));
       },
       {{"Relationship", "Predecessor T1", "FS", "(deleted)"},
        {"Relationship", "Predecessor T1", "(none)", "FS -0.5d"}},
       1,
       1,
       0},
      {"tiny lag",
       [](Schedule&, Schedule& b) { b.relationships[0].lag_hrs = 0.1; },
       {{"Relationship", "Predecessor T1", "FS", "FS +0.0d"}},
       0,
       0,
       1},
      {"renamed under one GUID keeps its links",
       [](Schedule& a, Schedule& b) {
         // The GUIDs are derived from the codes, so this has to run before B's code is changed.
         // T2x then keeps GT2, pairs with T2, and its two links count as unchanged.
         for (Schedule* s : {&a, &b})
           for (Activity& act : s->activities) act.guid = "G" + act.code;
         b.activities[1].code = "T2x";
       },
       {{"Description", "Activity ID", "T2", "T2x"}},
       0,
       0,
       0},
      {"links from another project are ignored",
       [](Schedule& a, Schedule&) {
         Relationship r = link(99, 3);
         // T3 itself is in the compared project; the foreign predecessor project alone is enough
         // to leave the link out.
         r.predecessor_project_id = 2;
         a.relationships.push_back(r);
       },
       {},
       0,
       0,
       0},
      {"link to a deleted activity",
       [](Schedule&, Schedule& b) {
         // Removes T3 and then the one link that leads to it, so B holds no link to an absent
         // activity. The loss is reported twice, as a deleted activity and as a deleted
         // relationship.
         b.activities.pop_back();
         b.relationships.pop_back();
       },
       {{"Deleted activity", "Activity", "T3 Task T3", ""},
        {"Relationship", "Predecessor T2", "SS +2.0d", "(deleted)"}},
       0,
       1,
       0},
      {"two A links between one pair: the later stands",
       [](Schedule& a, Schedule&) { a.relationships.push_back(link(1, 2, RelationshipKind::FF)); },
       {{"Relationship", "Predecessor T1", "FF", "FS"}},
       0,
       0,
       1},
  };
  for (const Case& c : cases) {
    Schedule a = three_tasks(false), b = three_tasks(false);
    c.edit(a, b);
    const CompareResult r = compare(a, b);
    EXPECT_EQ(texts(r), c.changes) << c.name;
    EXPECT_EQ(r.summary.relationships_added, c.added) << c.name;
    EXPECT_EQ(r.summary.relationships_deleted, c.deleted) << c.name;
    EXPECT_EQ(r.summary.relationships_modified, c.modified) << c.name;
  }
  // A deleted successor has no finish impact.
  Schedule a = three_tasks(false), b = three_tasks(false);
  b.activities.pop_back();
  b.relationships.pop_back();
  const CompareResult r = compare(a, b);
  // Stops the test before changes[1] is read from a list that is too short.
  ASSERT_EQ(r.changes.size(), 2u);
  EXPECT_FALSE(r.changes[1].finish_impact_days);
  // B no longer has T3, so the name can only come from A.
  EXPECT_EQ(r.changes[1].activity_name, "Task T3");
}

// A later finish gives high on a critical activity and medium on another. Without one, a critical
// activity gives medium for duration, constraint, relationship and added activity, but low for
// progress, remaining duration and description. A finish 0.01 days later is 14.4 minutes and still
// rates low.
TEST(CompareSchedules, ImpactRating) {
  struct Case {
    std::string category;
    std::optional<double> finish;
    bool critical;
    const char* impact;
  };
  const Case cases[] = {
      {"Progress", 2.0, true, "high"},
      {"Progress", 2.0, false, "medium"},
      {"Duration", 0.01, false, "low"},
      {"Duration", std::nullopt, false, "low"},
      {"Duration", -2.0, true, "medium"},
      {"Constraint", std::nullopt, true, "medium"},
      {"Relationship", 0.0, true, "medium"},
      {"Added activity", std::nullopt, true, "medium"},
      {"Progress", -2.0, true, "low"},
      {"Remaining duration", 0.0, true, "low"},
      {"Description", std::nullopt, true, "low"},
  };
  std::vector<CompareChange> changes;
  // The values are matched to members by position, so a change to the member order of
  // CompareChange has to be followed here.
  for (const Case& c : cases) changes.push_back(CompareChange{c.category, "X", "", "f", "", "", c.finish, c.critical});
  CompareSummary summary;
  rate_changes(changes, summary);
  // changes was filled from cases in the same order, so one index serves both.
  for (std::size_t i = 0; i < changes.size(); ++i)
    EXPECT_EQ(changes[i].impact, cases[i].impact) << cases[i].category << " " << i;
  // The categories are kept sorted by name, so "Added activity" comes first although it stands
  // late in the table. Progress occurs three times there.
  EXPECT_EQ(summary.changes_by_category.begin()->first, "Added activity");
  EXPECT_EQ(summary.changes_by_category.at("Progress"), 3u);
}

TEST(CompareSchedules, SidesAndMissingProjects) {
  Schedule a = three_tasks(false);
  // The project's own scheduled end is taken even though its activities finish in early March.
  a.projects[0].scheduled_end = at(2024, 4, 1, 17);
  const CompareSide with_end = build_compare_side("A", a, 1);
  EXPECT_EQ(with_end.finish, at(2024, 4, 1, 17));
  EXPECT_EQ(with_end.short_name, "P1");
  EXPECT_EQ(with_end.activities, 3u);

  Schedule b = three_tasks(false);
  // With the early finish gone, the actual finish of 2 May stands in for it, and as the latest of
  // the three it becomes the finish of the side.
  b.activities[1].early_finish.reset();
  b.activities[1].actual_finish = at(2024, 5, 2, 9);
  EXPECT_EQ(build_compare_side("B", b, 1).finish, at(2024, 5, 2, 9));

  // An id that is not in the schedule gives an empty side instead of a failure. In the comparison
  // below, all of A's activities then count as deleted, and with no finish on one side there is no
  // finish variance.
  const CompareSide none = build_compare_side("X", b, 42);
  EXPECT_EQ(none.short_name, "");
  EXPECT_FALSE(none.data_date);
  EXPECT_FALSE(none.finish);
  EXPECT_EQ(none.activities, 0u);

  const CompareResult r = compare_schedules("A", a, 1, "X", b, 42);
  EXPECT_EQ(r.summary.deleted, 3u);
  EXPECT_FALSE(r.summary.project_finish_var_days);
}

TEST(VersionIndex, PathsAmountsAndCodes) {
  Schedule s = testing::base_schedule();
  s.projects[0].default_calendar_id = 7;  // not in the schedule
  // The tree covers the odd cases of a path walk: a normal chain 11, 12, 13 below the root, a
  // parent 99 that does not exist, nodes 20 and 21 that are each other's parent, and node 31 whose
  // parent lies in project 2.
  s.wbs = {WbsNode{10, 1, std::nullopt, "P1", "Project", 0, true},
           WbsNode{11, 1, 10, "1", "", 0, false},
           WbsNode{12, 1, 11, "2", "", 0, false},
           WbsNode{13, 1, 12, "3", "", 0, false},
           WbsNode{14, 1, 99, "X", "", 0, false},
           WbsNode{20, 1, 21, "C", "", 0, false},
           WbsNode{21, 1, 20, "D", "", 0, false},
           WbsNode{30, 2, std::nullopt, "Other", "", 0, false},
           WbsNode{31, 1, 30, "Y", "", 0, false}};
  Activity on_missing_calendar = task(1, "T1");
  on_missing_calendar.calendar_id = 5;
  s.activities = {on_missing_calendar, task(2, "T2")};
  Activity other = task(3, "O1");
  other.project_id = 2;
  s.activities.push_back(other);
  s.resources = {test_support::resource(5, "ENG1")};
  ResourceAssignment as;
  as.activity_id = 1;
  as.resource_id = 5;
  as.budgeted_units = 3.0;
  as.budgeted_cost = 30.0;
  s.assignments = {as, as};
  // Units and cost stay at 3 and 30 from here on, so each further push adds the same amounts again
  // under another resource.
  as.resource_id = 77;  // unknown
  s.assignments.push_back(as);
  as.resource_id.reset();  // a role
  s.assignments.push_back(as);
  as.activity_id = 3;  // another project
  s.assignments.push_back(as);
  Expense e;
  e.activity_id = 2;
  // An expense adds to the cost only: T2 ends up with 12.5 in cost, 0 units and no resource
  // entries.
  e.budgeted_cost = 12.5;
  s.expenses = {e};

  const VersionIndex index = index_version(s, 1);
  ASSERT_EQ(index.activities.size(), 2u);
  // Both ids must be present before their slots are dereferenced below. A slot is the position
  // shared by hours_per_day, cost and units.
  ASSERT_TRUE(index.holds(1) && index.holds(2));
  const uint32_t first = *index.slot(1), second = *index.slot(2);
  EXPECT_EQ(index.hours_per_day[first], 8.0);  // neither its calendar nor the project's is there
  EXPECT_EQ(index.wbs_path_of(10), "");
  EXPECT_EQ(index.wbs_path_of(11), "1");
  EXPECT_EQ(index.wbs_path_of(13), "1.2.3");
  EXPECT_EQ(index.wbs_path_of(14), "X");
  EXPECT_EQ(index.wbs_path_of(31), "Y");  // its parent belongs to another project
  // The two nodes form a loop, so the walk ends at a limit and not at a root. 61 codes of one
  // letter with 60 dots between them make 121 characters.
  EXPECT_EQ(index.wbs_path_of(20).size(), 61u * 2 - 1);
  EXPECT_EQ(index.wbs_path_of(20).substr(0, 3), "C.D");  // walked from C up: 61 codes, topmost first
  // Four assignments belong to activity 1: two for ENG1, one for the unknown resource 77 and one
  // without a resource. That makes 4 * 30 = 120 in cost and 4 * 3 = 12 units. The fifth belongs to
  // activity 3 and is not counted.
  EXPECT_EQ(index.cost[first], 120.0);
  EXPECT_EQ(index.units[first], 12.0);
  std::vector<std::pair<std::string, double>> units;  // one entry per label, in label order
  for (const LabelUnits& u : index.resource_units_at(first)) units.emplace_back(u.label, u.units);
  // The unknown resource and the missing one share the label "(role)", 3 + 3 = 6 units, which
  // sorts before "ENG1".
  EXPECT_EQ(units, (std::vector<std::pair<std::string, double>>{{"(role)", 6.0}, {"ENG1", 6.0}}));
  EXPECT_EQ(index.cost[second], 12.5);
  EXPECT_EQ(index.units[second], 0.0);
  EXPECT_TRUE(index.resource_units_at(second).empty());
  EXPECT_FALSE(index.holds(3));
  EXPECT_EQ(index_version(s, 42).critical_float_hrs, 0.0);
}

TEST(CompareValueTexts, RelationshipAndDates) {
  EXPECT_EQ(relationship_text(RelationshipKind::SS, 16.0, 8.0), "SS +2.0d");
  EXPECT_EQ(relationship_text(RelationshipKind::FS, -4.0, 8.0), "FS -0.5d");
  EXPECT_EQ(relationship_text(RelationshipKind::FS, 0.0, 8.0), "FS");
  EXPECT_EQ(relationship_text(RelationshipKind::FF, 0.2, 8.0), "FF +0.0d");
  EXPECT_EQ(constraint_text(std::nullopt), "");
  EXPECT_EQ(date_time_text(at(2024, 12, 31, 23, 59)), "31-Dec-24 23:59");
  EXPECT_EQ(days_text(17.0, 8.0), "2.1d");
}

}  // namespace
}  // namespace norvo::analytics
