/*
 * Checks how an in-memory schedule becomes display rows for one project and a detail record for
 * one activity. Most tests take the fixture's base schedule, edit its lists directly, build the
 * result and compare fields, so edits must come before the build call. Hours turn into days by
 * dividing by a calendar's hours per day, which is why tests set values such as 10 or 4 to reveal
 * which calendar was used. The last test instead compares details built through a shared index
 * with direct scans over a large generated schedule.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "analytics_fixture.hpp"
#include "norvo/analytics/activity_detail.hpp"
#include "norvo/analytics/schedule_view.hpp"
#include "norvo/builder/schedule_builder.hpp"
#include "norvo/test_support/xer_generator.hpp"
#include "norvo/xer/reader.hpp"

namespace norvo::analytics {
namespace {

using test_support::at;
using testing::task;

// The id must be among the view's rows, because the iterator found is dereferenced directly. The
// reference points into the view, so the view has to outlive it and keep its rows in place.
const ViewActivityRow& row_of(const ScheduleView& v, int64_t id) {
  return *std::find_if(v.activities.begin(), v.activities.end(), [&](const ViewActivityRow& r) { return r.id == id; });
}

// Each case edits one fresh activity and checks the single row it produces. The expected numbers
// rest on the 16 hours of original duration that the task helper gives: 16 / 8 is 2.0 days and 16
// / 10 is 1.6 days.
TEST(ScheduleView, RowsFollowTheStoredDates) {
  Schedule s = testing::base_schedule();
  Calendar zero;
  zero.id = 2;
  zero.hours_per_day = 0.0;
  // Only indexes 1 to 5 get a working period. Days without one are left out of the view's
  // work_days, so the list expected below is {1, 2, 3, 4, 5}.
  for (int d = 1; d <= 5; ++d) zero.week[d].push_back(WorkPeriod{480, 960});
  // The date maps to an empty list of periods, and it still counts as one exception in the view.
  zero.exceptions[LocalDate{2024, 12, 25}] = {};
  s.calendars.push_back(zero);
  s.calendars[0].hours_per_day = 10.0;  // the project's default calendar

  // The edit runs on the activity before the view is built, and the check gets the finished row,
  // so a case never touches the shared schedule.
  struct Case {
    const char* name;
    std::function<void(Activity&)> edit;
    std::function<void(const ViewActivityRow&)> check;
  };
  const Case cases[] = {
      {"actual start wins", [](Activity& a) { a.actual_start = at(2024, 3, 4, 8); },
       [](const ViewActivityRow& r) { EXPECT_EQ(r.start, at(2024, 3, 4, 8)); }},
      {"planned start without others",
       [](Activity& a) {
         // The early start is cleared so that the planned start is what remains to fall back on.
         // The next case clears it without setting another date and gets no start.
         a.early_start.reset();
         a.planned_start = at(2024, 3, 1);
       },
       [](const ViewActivityRow& r) { EXPECT_EQ(r.start, at(2024, 3, 1)); }},
      {"no start at all", [](Activity& a) { a.early_start.reset(); },
       [](const ViewActivityRow& r) { EXPECT_FALSE(r.start); }},
      {"physical percent unclamped",
       [](Activity& a) {
         a.status = ActivityStatus::InProgress;
         a.percent_complete_type = "CP_Phys";
         // A physical percent is passed through as stored, even above 100, whereas the duration
         // percent in the cases below is held between 0 and 100.
         a.physical_percent_complete = 130.0;
       },
       [](const ViewActivityRow& r) { EXPECT_EQ(r.percent_complete, 130.0); }},
      {"physical percent absent",
       [](Activity& a) {
         a.status = ActivityStatus::InProgress;
         a.percent_complete_type = "CP_Phys";
       },
       [](const ViewActivityRow& r) { EXPECT_EQ(r.percent_complete, 0.0); }},
      {"duration percent held at 0",
       [](Activity& a) {
         a.status = ActivityStatus::InProgress;
         // More work remains than was planned: (16 - 20) / 16 is -25 percent, which is raised to
         // 0.
         a.remaining_duration_hrs = 20.0;
       },
       [](const ViewActivityRow& r) { EXPECT_EQ(r.percent_complete, 0.0); }},
      {"duration percent held at 100",
       [](Activity& a) {
         a.status = ActivityStatus::InProgress;
         // A negative remainder gives (16 + 4) / 16, or 125 percent, which is cut to 100.
         a.remaining_duration_hrs = -4.0;
       },
       [](const ViewActivityRow& r) { EXPECT_EQ(r.percent_complete, 100.0); }},
      {"duration percent",
       [](Activity& a) {
         a.status = ActivityStatus::InProgress;
         // Within range the formula shows through unchanged: (16 - 4) / 16 is 75 percent.
         a.remaining_duration_hrs = 4.0;
       },
       [](const ViewActivityRow& r) { EXPECT_EQ(r.percent_complete, 75.0); }},
      {"zero original duration",
       [](Activity& a) {
         a.status = ActivityStatus::InProgress;
         // With no original duration there is nothing to divide by, and the row must report 0
         // rather than NaN or infinity.
         a.original_duration_hrs = 0.0;
       },
       [](const ViewActivityRow& r) { EXPECT_EQ(r.percent_complete, 0.0); }},
      {"completed with negative float is not critical",
       [](Activity& a) {
         a.status = ActivityStatus::Completed;
         // A float of -8 lies below the critical threshold, so it is the completed status alone
         // that keeps the row from being critical. The same status sets the percent to 100.
         a.total_float_hrs = -8.0;
       },
       [](const ViewActivityRow& r) {
         EXPECT_FALSE(r.critical);
         EXPECT_EQ(r.percent_complete, 100.0);
       }},
      {"float at the threshold is critical", [](Activity& a) { a.total_float_hrs = 0.0; },
       [](const ViewActivityRow& r) { EXPECT_TRUE(r.critical); }},
      {"no float is not critical", [](Activity& a) { a.total_float_hrs.reset(); },
       [](const ViewActivityRow& r) {
         EXPECT_FALSE(r.critical);
         EXPECT_FALSE(r.total_float_days);
       }},
      {"zero-hour calendar divides by 8", [](Activity& a) { a.calendar_id = 2; },
       [](const ViewActivityRow& r) { EXPECT_EQ(r.original_duration_days, 2.0); }},
      {"unknown calendar uses the project's", [](Activity& a) { a.calendar_id = 77; },
       [](const ViewActivityRow& r) { EXPECT_EQ(r.original_duration_days, 1.6); }},
      {"constraint label",
       [](Activity& a) {
         a.primary_constraint = Constraint{ConstraintKind::FinishOnOrBefore, at(2024, 4, 1), "CS_MEOB"};
       },
       [](const ViewActivityRow& r) {
         EXPECT_EQ(r.constraint, "Finish On or Before");
         EXPECT_EQ(r.constraint_date, at(2024, 4, 1));
       }},
  };
  for (const Case& c : cases) {
    // Every case works on its own copy, so neither the edit nor the replaced activity list carries
    // over to the next one.
    Schedule one = s;
    Activity a = task(1, "T1");
    c.edit(a);
    one.activities = {a};
    const std::optional<ScheduleView> v = build_schedule_view(one, 1);
    ASSERT_TRUE(v) << c.name;
    // The checks run inside lambdas, so the trace is what ties a failed expectation to its case.
    // The assertion above comes before the trace and therefore prints the name itself.
    SCOPED_TRACE(c.name);
    c.check(v->activities[0]);
  }

  const ScheduleView v = *build_schedule_view(s, 1);
  ASSERT_EQ(v.calendars.size(), 2u);
  // The stored 0.0 is reported as it is; the fallback to 8 hours applies only when hours are
  // converted to days.
  EXPECT_EQ(v.calendars[1].hours_per_day, 0.0);
  EXPECT_EQ(v.calendars[1].work_days, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(v.calendars[1].exceptions, 1u);
  EXPECT_TRUE(v.calendars[0].work_days.empty());
  // The schedule holds no project 2, and the answer is an empty optional rather than a view
  // without rows.
  EXPECT_FALSE(build_schedule_view(s, 2));
}

// The position in the array is cast to the enum, so the labels must stand in the order of the
// enumerators. Inserting or moving a ConstraintKind value means changing this list at the same
// place.
TEST(ScheduleView, ConstraintLabels) {
  const char* labels[] = {"Start On",        "Start On or After",  "Start On or Before",
                          "Finish On",       "Finish On or After", "Finish On or Before",
                          "Mandatory Start", "Mandatory Finish",   "As Late As Possible",
                          "Unknown"};
  for (std::size_t k = 0; k < std::size(labels); ++k)
    EXPECT_EQ(constraint_label(static_cast<ConstraintKind>(k)), labels[k]) << k;
}

// A relationship belongs to the view when at least one of its ends is in the project. Of the four
// stored here three stay, and the counts include links whose other end is not among the view's
// activities.
TEST(ScheduleView, RelationshipsAndCounts) {
  Schedule s = testing::base_schedule();
  s.calendars[0].hours_per_day = 10.0;
  s.activities = {task(1, "T1"), task(2, "T2")};
  // The lag of 5 hours over a 10-hour day is expected as 0.5 days.
  Relationship cross = test_support::link(99, 2, RelationshipKind::SS, 5.0);
  cross.predecessor_project_id = 2;  // from another project, stored with this one
  Relationship outgoing = test_support::link(1, 98);
  outgoing.project_id = 2;  // to another project
  Relationship foreign = test_support::link(97, 96);
  // Both ends lie in project 2, so this is the one link the view of project 1 drops.
  foreign.project_id = foreign.predecessor_project_id = 2;
  s.relationships = {test_support::link(1, 2), cross, outgoing, foreign};
  // A type without a project is visible to all projects, and one with a project only to its own.
  // The view of project 1 therefore keeps "Global" and "Mine", in stored order.
  s.code_types = {ActivityCodeType{1, "Global", std::nullopt, std::nullopt, 0},
                  ActivityCodeType{2, "Mine", "AS_Project", 1, 0}, ActivityCodeType{3, "Theirs", "AS_Project", 2, 0}};
  const ScheduleView v = *build_schedule_view(s, 1);
  ASSERT_EQ(v.relationships.size(), 3u);
  EXPECT_EQ(v.relationships[1].lag_days, 0.5);
  EXPECT_EQ(row_of(v, 1).successor_count, 2u);
  EXPECT_EQ(row_of(v, 2).predecessor_count, 2u);
  ASSERT_EQ(v.code_types.size(), 2u);
  EXPECT_EQ(v.code_types[1].name, "Mine");
}

// Covers three origins of baseline dates: the activity's own planned dates, a baseline project in
// the same dataset, and a separate schedule laid over a finished view.
TEST(ScheduleView, BaselineDates) {
  Schedule s = testing::base_schedule();
  Activity a1 = task(1, "T1", "G1"), a2 = task(2, "T2", "G2");
  a1.planned_start = at(2024, 2, 1);
  s.activities = {a1, a2};
  const ScheduleView planned = *build_schedule_view(s, 1);
  EXPECT_EQ(planned.baseline_source, "P6 planned dates");
  EXPECT_EQ(row_of(planned, 1).baseline_start, at(2024, 2, 1));

  // A P6 baseline project kept in the same dataset.
  Schedule with_bl = s;
  // Setting this id switches the source from planned dates to project 5, so the expected start of
  // activity 1 moves from 1 February to 10 January.
  with_bl.projects[0].baseline_project_id = 5;
  Project bl;
  bl.id = 5;
  bl.short_name = "P1-BL";
  with_bl.projects.push_back(bl);
  // The baseline copy has its own id, 51, and pairs with activity 1 through the shared code "T1".
  // Nothing in project 5 carries "T2", so activity 2 ends up without a baseline start.
  Activity b1 = task(51, "T1");
  b1.project_id = 5;
  b1.early_start = at(2024, 1, 10, 8);
  with_bl.activities.push_back(b1);
  const ScheduleView p6 = *build_schedule_view(with_bl, 1);
  EXPECT_EQ(p6.baseline_source, "Baseline project P1-BL");
  EXPECT_EQ(row_of(p6, 1).baseline_start, at(2024, 1, 10, 8));
  EXPECT_FALSE(row_of(p6, 2).baseline_start);

  // A baseline version by reference: the GUID match wins over the Activity ID match.
  Schedule other = testing::base_schedule();
  // Two candidates compete for activity 1: this one shares its code "T1", the next shares its GUID
  // "G1" under another code. Their different dates show which was chosen.
  Activity by_code = task(71, "T1", "GX");
  by_code.early_start = at(2023, 1, 1);
  Activity by_guid = task(72, "T9", "G1");
  by_guid.early_start = at(2023, 6, 1);
  other.activities = {by_code, by_guid};
  // The copy already holds dates from project 5, which shows that the overlay replaces the earlier
  // source name and dates.
  ScheduleView overlaid = p6;
  overlay_baseline(overlaid, with_bl, 1, other, 1, "My baseline");
  EXPECT_EQ(overlaid.baseline_source, "My baseline");
  EXPECT_EQ(row_of(overlaid, 1).baseline_start, at(2023, 6, 1));
  EXPECT_FALSE(row_of(overlaid, 2).baseline_start);
}

TEST(ActivityDetail, LinksAssignmentsCodesFieldsAndPath) {
  Schedule s = testing::base_schedule();
  Calendar ten;
  ten.id = 2;
  ten.name = "Ten";
  ten.hours_per_day = 10.0;
  s.calendars.push_back(ten);
  // Had this calendar been used, the 16-hour lag below would come out as 4.0 days instead of 2.0.
  s.calendars[0].hours_per_day = 4.0;  // the project's default: not used by the detail
  Activity focused = task(1, "T1");
  focused.calendar_id.reset();
  focused.wbs_id = 12;
  Activity pred = task(2, "T2");
  pred.calendar_id = 2;
  pred.total_float_hrs = 20.0;
  Activity other_project = task(3, "O3");
  other_project.project_id = 2;
  // The focused activity sits at index 1, which the later edit of its wbs_id relies on.
  s.activities = {pred, focused, other_project};
  Relationship cross = test_support::link(3, 1);
  cross.predecessor_project_id = 2;
  // Three links lead into activity 1: from a known activity, from id 404 that has no record, and
  // from an activity of project 2. The last two are both marked external.
  s.relationships = {test_support::link(2, 1, RelationshipKind::FS, 16.0), test_support::link(404, 1), cross,
                     test_support::link(1, 2)};
  s.resources = {test_support::resource(5, "ENG1")};
  ResourceAssignment as;
  as.activity_id = 1;
  as.resource_id = 5;
  as.budgeted_units = 8.0;
  s.assignments = {as};
  // The list holds a copy of the first assignment, so the same variable can be reshaped into one
  // without a resource, whose kind then comes from the assignment itself.
  as.resource_id.reset();
  as.resource_kind = "RT_Equip";
  s.assignments.push_back(as);
  s.code_types = {ActivityCodeType{30, "Phase", std::nullopt, std::nullopt, 0}};
  s.codes = {ActivityCode{31, 30, std::nullopt, "DES", "Design", 0}};
  // Code 99 does not exist. Its assignment still gives a row with the type name, leaving code and
  // description blank.
  s.code_assignments = {ActivityCodeAssignment{1, 30, 31, 1}, ActivityCodeAssignment{1, 30, 99, 1}};
  s.udf_types = {UdfType{40, "TASK", "Note", "FT_TEXT"}, UdfType{41, "PROJWBS", "Other", "FT_TEXT"}};
  // Text takes precedence when a value holds both text and a number, so this one reads "text" and
  // not 5.
  UdfValue both{40, 1, 1, "text", 5.0, std::nullopt, std::nullopt};
  UdfValue number{40, 1, 1, std::nullopt, 2.5, std::nullopt, std::nullopt};
  UdfValue date{40, 1, 1, std::nullopt, std::nullopt, at(2024, 3, 5, 8), std::nullopt};
  LocalDateTime fine = at(2024, 3, 5, 8);
  fine.nanosecond = 500'000'000;
  UdfValue fraction{40, 1, 1, std::nullopt, std::nullopt, fine, std::nullopt};
  // Type 41 belongs to another table and type 42 below is not defined, so both values are left out
  // and seven stored values give five rows. A value with no content keeps its row with blank text.
  UdfValue wrong_table{41, 1, 1, "no", std::nullopt, std::nullopt, std::nullopt};
  UdfValue unknown_type{42, 1, 1, "no", std::nullopt, std::nullopt, std::nullopt};
  UdfValue empty{40, 1, 1, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  s.udf_values = {both, number, date, fraction, wrong_table, unknown_type, empty};
  s.wbs = {WbsNode{10, 1, std::nullopt, "P1", "Project", 0, true}, WbsNode{11, 1, 10, "A", "Area", 0, false},
           WbsNode{12, 1, 11, "B", "Block", 0, false}};

  const std::optional<ActivityDetail> d = build_activity_detail(s, 1);
  ASSERT_TRUE(d);
  EXPECT_FALSE(d->calendar);
  // The path is found by following parents up from node 12 but is listed from the root down.
  EXPECT_EQ(d->wbs_path, (std::vector<std::string>{"P1 Project", "A Area", "B Block"}));
  ASSERT_EQ(d->predecessors.size(), 3u);
  EXPECT_EQ(d->predecessors[0].code, "T2");
  EXPECT_EQ(d->predecessors[0].lag_days, 2.0);          // the focused activity has no calendar: 8 hours
  EXPECT_EQ(d->predecessors[0].total_float_days, 2.0);  // the predecessor's own 10 hours
  EXPECT_FALSE(d->predecessors[0].external);
  EXPECT_EQ(d->predecessors[1].code, "(external 404)");
  EXPECT_EQ(d->predecessors[1].name, "");
  EXPECT_FALSE(d->predecessors[1].start);
  EXPECT_TRUE(d->predecessors[1].external);
  EXPECT_TRUE(d->predecessors[2].external);  // another project
  ASSERT_EQ(d->successors.size(), 1u);
  ASSERT_EQ(d->assignments.size(), 2u);
  EXPECT_EQ(d->assignments[0].resource, "Resource ENG1");
  EXPECT_EQ(d->assignments[0].kind, "RT_Labor");
  EXPECT_EQ(d->assignments[1].resource, "(role / unassigned)");
  EXPECT_EQ(d->assignments[1].resource_code, "");
  EXPECT_EQ(d->assignments[1].kind, "RT_Equip");
  ASSERT_EQ(d->codes.size(), 2u);
  EXPECT_EQ(d->codes[0], (std::array<std::string, 3>{"Phase", "DES", "Design"}));
  EXPECT_EQ(d->codes[1], (std::array<std::string, 3>{"Phase", "", ""}));
  std::vector<std::string> udf_texts;
  for (const auto& u : d->udfs) udf_texts.push_back(u[0] + "=" + u[1]);
  EXPECT_EQ(udf_texts, (std::vector<std::string>{"Note=text", "Note=2.5", "Note=2024-03-05 08:00:00",
                                                 "Note=2024-03-05 08:00:00.500", "Note="}));

  // A cycle of WBS parents ends after 101 nodes; a missing node gives an empty path.
  s.wbs = {WbsNode{12, 1, 13, "B", "", 0, false}, WbsNode{13, 1, 12, "C", "", 0, false}};
  EXPECT_EQ(build_activity_detail(s, 1)->wbs_path.size(), 101u);
  s.activities[1].wbs_id = 55;
  EXPECT_TRUE(build_activity_detail(s, 1)->wbs_path.empty());
  EXPECT_EQ(build_activity_detail(s, 3)->activity.code, "O3");  // any project of the dataset
  EXPECT_FALSE(build_activity_detail(s, 404));
}

TEST(ActivityDetail, RecordsSharingAnId) {
  // The focused activity is the first with its id; every record it names is the last with that id.
  Schedule s = testing::base_schedule();
  Activity first = task(1, "T1");
  Activity second = task(1, "T1-again");
  Activity early_pred = task(2, "P-early");
  Activity late_pred = task(2, "P-late");
  s.activities = {early_pred, first, late_pred, second};
  s.relationships = {test_support::link(2, 1)};
  s.resources = {test_support::resource(5, "OLD"), test_support::resource(5, "NEW")};
  ResourceAssignment as;
  as.activity_id = 1;
  as.resource_id = 5;
  s.assignments = {as};
  s.code_types = {ActivityCodeType{30, "Old type", std::nullopt, std::nullopt, 0},
                  ActivityCodeType{30, "Phase", std::nullopt, std::nullopt, 0}};
  s.codes = {ActivityCode{31, 30, std::nullopt, "OLD", "", 0}, ActivityCode{31, 30, std::nullopt, "DES", "", 0}};
  s.code_assignments = {ActivityCodeAssignment{1, 30, 31, 1}};
  s.wbs = {WbsNode{12, 1, std::nullopt, "OLD", "", 0, false}, WbsNode{12, 1, std::nullopt, "B", "Block", 0, false}};
  s.activities[1].wbs_id = 12;
  // Calendars are the one list whose first record of an id names it.
  Calendar named = s.calendars.front();
  named.id = 7;
  named.name = "First";
  Calendar again = named;
  again.name = "Second";
  s.calendars.push_back(named);
  s.calendars.push_back(again);
  s.activities[1].calendar_id = 7;
  // The later record decides the table as well as the name. If the first one counted, the type
  // would not belong to TASK and the value "kept" would be missing.
  s.udf_types = {UdfType{40, "PROJWBS", "Old", "FT_TEXT"}, UdfType{40, "TASK", "Note", "FT_TEXT"}};
  s.udf_values = {UdfValue{40, 1, 1, "kept", std::nullopt, std::nullopt, std::nullopt}};
  s.relationships.push_back(test_support::link(1, 1));  // a link of the activity to itself is on both lists

  // One index answers every call of a schedule, and a call with one of its own the same.
  const std::shared_ptr<const ActivityDetailIndex> index = build_activity_detail_index(s);
  for (const std::optional<ActivityDetail>& d : {build_activity_detail(s, *index, 1), build_activity_detail(s, 1)}) {
    ASSERT_TRUE(d);
    EXPECT_EQ(d->activity.code, "T1");
    ASSERT_EQ(d->predecessors.size(), 2u);
    EXPECT_EQ(d->predecessors[0].code, "P-late");
    EXPECT_EQ(d->predecessors[1].code, "T1-again");
    ASSERT_EQ(d->successors.size(), 1u);
    EXPECT_EQ(d->successors[0].code, "T1-again");  // the other end is the later record of the id
    ASSERT_EQ(d->assignments.size(), 1u);
    EXPECT_EQ(d->assignments[0].resource_code, "NEW");
    ASSERT_EQ(d->codes.size(), 1u);
    EXPECT_EQ(d->codes[0], (std::array<std::string, 3>{"Phase", "DES", ""}));
    EXPECT_EQ(d->wbs_path, (std::vector<std::string>{"B Block"}));
    EXPECT_EQ(d->calendar, "First");
    EXPECT_EQ(d->udfs, (std::vector<std::array<std::string, 2>>{{"Note", "kept"}}));
  }
  // Id 2 resolves to "P-early" when it is the focused activity, although the same id as a
  // predecessor gave "P-late" above.
  EXPECT_EQ(build_activity_detail(s, *index, 2)->activity.code, "P-early");
  EXPECT_FALSE(build_activity_detail(s, *index, 404));
  EXPECT_FALSE(build_activity_detail(Schedule{}, *build_activity_detail_index(Schedule{}), 1));
}

// A schedule long enough that its index is filled in stretches on the pool: every link, assignment and record
// of the details sampled is the one a plain reading of the lists finds.
TEST(ActivityDetail, ALongScheduleAgreesWithThePlainReading) {
  bench::XerSize size;
  size.tasks = 40'000;
  size.relationships = 80'000;
  size.wbs_nodes = 400;
  auto tables = read_xer_tables(bench::generate_xer(size));
  ASSERT_TRUE(tables.ok()) << tables.error().text();
  const Schedule s = build_schedule(*tables);
  const std::shared_ptr<const ActivityDetailIndex> index = build_activity_detail_index(s);
  // The step of 997 is prime, so the samples do not keep landing on the same offset of evenly
  // sized stretches.
  for (std::size_t i = 0; i < s.activities.size(); i += 997) {
    const int64_t id = s.activities[i].id;
    const std::optional<ActivityDetail> d = build_activity_detail(s, *index, id);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->activity, s.activities[i]);
    std::vector<int64_t> into, out_of;
    // The scan collects ids in stored order and the vectors are compared element by element, so
    // the index must preserve the order of the links and not just their number.
    for (const Relationship& r : s.relationships) {
      if (r.successor_id == id) into.push_back(r.predecessor_id);
      if (r.predecessor_id == id) out_of.push_back(r.successor_id);
    }
    std::vector<int64_t> got_into, got_out_of;
    for (const DetailLinkRow& row : d->predecessors) got_into.push_back(row.activity_id);
    for (const DetailLinkRow& row : d->successors) got_out_of.push_back(row.activity_id);
    EXPECT_EQ(got_into, into) << id;
    EXPECT_EQ(got_out_of, out_of) << id;
    std::size_t assignments = 0;
    for (const ResourceAssignment& as : s.assignments) assignments += as.activity_id == id;
    EXPECT_EQ(d->assignments.size(), assignments) << id;
    EXPECT_FALSE(d->wbs_path.empty()) << id;
  }
}

}  // namespace
}  // namespace norvo::analytics
