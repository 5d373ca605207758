// The reply texts of the schedule view, the activity detail, the float paths and the logic trace, each
// record filled in every field (one row per list, absent and non-finite values among them), so that a
// changed key, number form, null or nesting shows as a changed text.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analytics_fixture.hpp"
#include "norvo/analytics/analysis_views_json.hpp"
#include "norvo/analytics/critical_json.hpp"

namespace norvo::analytics {
namespace {

using test_support::at;

// JSON has no form for NaN, so wherever this is set the expected text holds null.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Input for the schedule view text. The actual finish and late start are left unset on purpose of
// the null form: both keys still appear in the reply, with null as their value.
ScheduleView schedule_view() {
  ScheduleView v;
  v.project.id = 1;
  v.project.short_name = "P1";
  v.project.name = "Plant";
  v.project.default_calendar_id = 1;
  v.project.data_date = at(2024, 3, 1, 8);
  v.data_date = at(2024, 3, 1, 8);
  v.baseline_source = "P6 planned dates";
  // The first row has no parent and the second names the first, so parentId is seen both as null
  // and as 10, and isProjectNode both true and false.
  v.wbs.push_back(ViewWbsRow{10, std::nullopt, "P1", "Plant", 0, true});
  v.wbs.push_back(ViewWbsRow{11, 10, "A", "Area", 2, false});
  ViewActivityRow a;
  a.id = 7;
  a.code = "A7";
  a.name = "Pour slab";
  a.wbs_id = 11;
  a.kind = ActivityKind::FinishMilestone;
  a.status = ActivityStatus::InProgress;
  a.start = at(2024, 3, 4, 8);
  a.finish = at(2024, 3, 6, 12);
  a.early_start = at(2024, 3, 4, 8);
  a.early_finish = at(2024, 3, 6, 12);
  a.late_finish = at(2024, 3, 8, 16);
  a.baseline_start = at(2024, 3, 1, 8);
  a.baseline_finish = at(2024, 3, 5, 16);
  a.actual_start = at(2024, 3, 4, 8);
  // A fraction and a whole number side by side: the text must read 2.5 and 1.0, so a writer that
  // shortened 1.0 to 1 would fail.
  a.original_duration_days = 2.5;
  a.remaining_duration_days = 1.0;
  a.total_float_days = 0.0;
  // A field that is set but not finite, unlike late_start, which is absent; both must give null.
  a.free_float_days = kNaN;
  a.percent_complete = 50.0;
  a.critical = true;
  a.calendar_id = 1;
  // The row carries the label, not the enum name, so the text reads "Start On or After".
  a.constraint = constraint_label(ConstraintKind::StartOnOrAfter);
  a.constraint_date = at(2024, 3, 4, 8);
  // The two counts differ from each other and from the single relationship listed, so swapped
  // fields or a count taken from the list would show.
  a.predecessor_count = 2;
  a.successor_count = 3;
  v.activities.push_back(a);
  // Written as a bare array in the order predecessor, successor, kind, lag: [6,7,"SS",1.5]. Here
  // position is the contract, as no keys name the values.
  v.relationships.push_back(ViewRelationshipRow{6, 7, RelationshipKind::SS, 1.5});
  // The last 2 comes out as the number of exceptions, while the working days are listed one by
  // one.
  v.calendars.push_back(ViewCalendarRow{1, "Standard", "CA_Base", 7.5, {1, 2, 3, 4, 5}, 2});
  // A code type without a project must give "projectId":null and not drop the key.
  v.code_types.push_back(ActivityCodeType{30, "Phase", "AS_Global", std::nullopt, 1});
  return v;
}

// Input for the activity detail text. The activity comes from the shared fixture, so a change to
// its 16 hours, 40 hours of float or March dates changes the expected text too.
ActivityDetail activity_detail() {
  ActivityDetail d;
  d.activity = testing::task(7, "A7");
  d.calendar = "Standard";
  // The order is kept as given, from the project node down.
  d.wbs_path = {"P1 Plant", "A Area"};
  // A link inside the project with a start but no finish, so one row shows a date and a null
  // together.
  d.predecessors.push_back(
      DetailLinkRow{6, "A6", "Task A6", RelationshipKind::FF, 2.0, at(2024, 3, 1, 8), std::nullopt, 1.5, false});
  // A link to an activity outside the project: external is true, the dates and the float are null,
  // but the name is an empty string. The text must keep empty and null apart.
  d.successors.push_back(DetailLinkRow{404, "(external 404)", "", RelationshipKind::FS, 0.0, std::nullopt, std::nullopt,
                                       std::nullopt, true});
  d.assignments.push_back(DetailAssignmentRow{"Resource ENG1", "ENG1", "RT_Labor", 8.0, 2.0, 6.0, 800.0});
  // The row without a resource: its kind is absent and its cost not finite, so both give null,
  // while the zero units stay 0.0.
  d.assignments.push_back(DetailAssignmentRow{"(role / unassigned)", "", std::nullopt, 0.0, 0.0, 0.0, kNaN});
  // Codes become arrays of three and user fields arrays of two, again without keys. The field's
  // value is text, so "2.5" keeps its quotes.
  d.codes.push_back({"Phase", "DES", "Design"});
  d.udfs.push_back({"Note", "2.5"});
  return d;
}

// Used by both the critical path reply and the logic trace, so changing a value here means
// changing two expected texts. late_finish and the float to target are left unset and appear as
// null.
CriticalActivityRow critical_row() {
  CriticalActivityRow r;
  r.id = 7;
  r.code = "A7";
  r.name = "Pour slab";
  r.wbs = "A Area";
  r.kind = ActivityKind::Task;
  r.status = ActivityStatus::NotStarted;
  r.start = at(2024, 3, 4, 8);
  r.finish = at(2024, 3, 6, 12);
  r.late_start = at(2024, 3, 5, 8);
  r.remaining_days = 2.5;
  // The two floats differ, so writing one under the other's key would show: totalFloatDays is -1.0
  // and p6TotalFloatDays is 0.0.
  r.total_float_days = -1.0;
  r.p6_total_float_days = 0.0;
  r.path = 1;
  // p6_critical keeps its default, and the text expects false beside two true flags.
  r.critical = true;
  r.near_critical = true;
  return r;
}

// Also shared by two replies. Unlike the view's relationship row, this link is written as an
// object with keys, and its lag and slack stay in hours.
cpm::CpmLinkResult logic_link() {
  return cpm::CpmLinkResult{.predecessor_id = 6,
                            .successor_id = 7,
                            .lag_hrs = 8.0,
                            .slack_hrs = -4.0,
                            .kind = RelationshipKind::SF,
                            .driving = true};
}

// Input for the critical path text. Only norvo_finish is set of the two finishes, and the engine
// note is left out, so p6Finish and engineNote give null.
CriticalPathResult critical_paths() {
  CriticalPathResult r;
  r.target = CriticalTarget{7, "A7", "Pour slab", at(2024, 3, 6, 12)};
  r.engine_verdict = "matches P6";
  r.norvo_finish = at(2024, 3, 8, 16);
  r.data_date = at(2024, 3, 1, 8);
  r.near_critical_days = 10.0;
  // The values become index, floatDays, activityIds, start and finish; the missing finish gives
  // null.
  r.paths.push_back(CriticalPath{1, 0.0, {6, 7}, at(2024, 3, 1, 8), std::nullopt});
  r.activities.push_back(critical_row());
  r.relationships.push_back(logic_link());
  // These totals do not match the one activity row, which shows that the writer copies them and
  // does not count the list.
  r.critical_count = 2;
  r.near_critical_count = 1;
  r.incomplete_count = 5;
  // Four different numbers tell the fields apart: both 2, norvoOnly 1, p6Only 0 and neither 4.
  r.agreement = PathAgreement{2, 1, 0, 4};
  // A target with nothing but a name: its id, code and date must all be written as null.
  r.targets.push_back(CriticalTarget{std::nullopt, std::nullopt, "Project finish", std::nullopt});
  // True here and left at its default in the trace, so the two texts between them cover both
  // values.
  r.truncated = true;
  return r;
}

TraceResult trace() {
  TraceResult t;
  t.root = 7;
  t.activities.push_back(critical_row());
  t.relationships.push_back(logic_link());
  return t;
}

// One reply as a JSON tree with the exact text it must give.
struct Case {
  const char* name;
  wire::Json reply;
  std::string text;
};

TEST(AnalysisReplies, RepliesKeepTheirTexts) {
  // The order matters, as the checks after the loop pick their text by index. The expected texts
  // have their keys in alphabetical order and are cut into raw string pieces; a piece that
  // contains a closing bracket followed by a quote needs the j delimiter, or it would end early.
  const Case cases[] = {
      {"schedule view", schedule_view_to_json(schedule_view()),
       R"({"activities":[{"actualFinish":null,"actualStart":"2024-03-04T08:00:00","baselineFinish":"2024-03-05T16:)"
       R"(00:00","baselineStart":"2024-03-01T08:00:00","calendarId":1,"code":"A7","constraint":"Start On or After")"
       R"(,"constraintDate":"2024-03-04T08:00:00","critical":true,"earlyFinish":"2024-03-06T12:00:00","earlyStart")"
       R"(:"2024-03-04T08:00:00","finish":"2024-03-06T12:00:00","freeFloatDays":null,"id":7,"kind":"FinishMileston)"
       R"(e","lateFinish":"2024-03-08T16:00:00","lateStart":null,"name":"Pour slab","originalDurationDays":2.5,"pe)"
       R"(rcentComplete":50.0,"predecessorCount":2,"remainingDurationDays":1.0,"start":"2024-03-04T08:00:00","stat)"
       R"(us":"InProgress","successorCount":3,"totalFloatDays":0.0,"wbsId":11}],"baselineSource":"P6 planned dates)"
       R"(","calendars":[{"exceptions":2,"hoursPerDay":7.5,"id":1,"kind":"CA_Base","name":"Standard","workDays":[1)"
       R"(,2,3,4,5]}],"codeTypes":[{"id":30,"name":"Phase","projectId":null,"scope":"AS_Global","seq":1}],"dataDat)"
       R"(e":"2024-03-01T08:00:00","project":{"baselineProjectId":null,"criticalFloatHrs":null,"criticalPathType":)"
       R"(null,"dataDate":"2024-03-01T08:00:00","defaultCalendarId":1,"guid":null,"id":1,"mustFinishBy":null,"name)"
       R"(":"Plant","planEnd":null,"planStart":null,"scheduledEnd":null,"shortName":"P1"},"relationships":[[6,7,"S)"
       R"(S",1.5]],"wbs":[{"code":"P1","id":10,"isProjectNode":true,"name":"Plant","parentId":null,"seq":0},{"code")"
       R"(:"A","id":11,"isProjectNode":false,"name":"Area","parentId":10,"seq":2}]})"},
      {"activity detail", activity_detail_to_json(activity_detail()),
       R"({"activity":{"actualFinish":null,"actualStart":null,"calendarId":1,"code":"A7","drivingPath":false,"dura)"
       R"(tionType":null,"earlyFinish":"2024-03-06T17:00:00","earlyStart":"2024-03-05T08:00:00","expectedFinish":n)"
       R"(ull,"floatPath":null,"floatPathOrder":null,"freeFloatHrs":null,"guid":null,"id":7,"kind":"Task","lateFin)"
       R"(ish":null,"lateStart":null,"name":"Task A7","originalDurationHrs":16.0,"percentCompleteType":null,"physi)"
       R"(calPercentComplete":null,"plannedFinish":null,"plannedStart":null,"primaryConstraint":null,"primaryResou)"
       R"(rceId":null,"priority":null,"projectId":1,"remainingDurationHrs":16.0,"remainingEarlyFinish":null,"remai)"
       R"(ningEarlyStart":null,"resumeDate":null,"secondaryConstraint":null,"status":"NotStarted","suspendDate":nu)"
       R"(ll,"totalFloatHrs":40.0,"wbsId":null},"assignments":[{"actualUnits":2.0,"budgetedCost":800.0,"budgetedUn)"
       R"(its":8.0,"kind":"RT_Labor","remainingUnits":6.0,"resource":"Resource ENG1","resourceCode":"ENG1"},{"actu)"
       R"(alUnits":0.0,"budgetedCost":null,"budgetedUnits":0.0,"kind":null,"remainingUnits":0.0,"resource":"(role )"
       R"j(/ unassigned)","resourceCode":""}],"calendar":"Standard","codes":[["Phase","DES","Design"]],"predecessor)j"
       R"(s":[{"activityId":6,"code":"A6","external":false,"finish":null,"kind":"FF","lagDays":2.0,"name":"Task A6)"
       R"(","start":"2024-03-01T08:00:00","totalFloatDays":1.5}],"successors":[{"activityId":404,"code":"(external)"
       R"j( 404)","external":true,"finish":null,"kind":"FS","lagDays":0.0,"name":"","start":null,"totalFloatDays":n)j"
       R"(ull}],"udfs":[["Note","2.5"]],"wbsPath":["P1 Plant","A Area"]})"},
      {"critical paths", critical_path_result_to_json(critical_paths()),
       R"({"activities":[{"code":"A7","critical":true,"finish":"2024-03-06T12:00:00","floatToTargetDays":null,"id")"
       R"(:7,"kind":"Task","lateFinish":null,"lateStart":"2024-03-05T08:00:00","name":"Pour slab","nearCritical":t)"
       R"(rue,"p6Critical":false,"p6TotalFloatDays":0.0,"path":1,"remainingDays":2.5,"start":"2024-03-04T08:00:00")"
       R"(,"status":"NotStarted","totalFloatDays":-1.0,"wbs":"A Area"}],"agreement":{"both":2,"neither":4,"norvoOn)"
       R"(ly":1,"p6Only":0},"criticalCount":2,"dataDate":"2024-03-01T08:00:00","engineNote":null,"engineVerdict":")"
       R"(matches P6","incompleteCount":5,"nearCriticalCount":1,"nearCriticalDays":10.0,"norvoFinish":"2024-03-08T)"
       R"(16:00:00","p6Finish":null,"paths":[{"activityIds":[6,7],"finish":null,"floatDays":0.0,"index":1,"start":)"
       R"("2024-03-01T08:00:00"}],"relationships":[{"driving":true,"kind":"SF","lagHrs":8.0,"predecessorId":6,"sla)"
       R"(ckHrs":-4.0,"successorId":7}],"target":{"activityId":7,"code":"A7","date":"2024-03-06T12:00:00","name":")"
       R"(Pour slab"},"targets":[{"activityId":null,"code":null,"date":null,"name":"Project finish"}],"truncated":)"
       R"(true})"},
      {"logic trace", trace_result_to_json(trace()),
       R"({"activities":[{"code":"A7","critical":true,"finish":"2024-03-06T12:00:00","floatToTargetDays":null,"id")"
       R"(:7,"kind":"Task","lateFinish":null,"lateStart":"2024-03-05T08:00:00","name":"Pour slab","nearCritical":t)"
       R"(rue,"p6Critical":false,"p6TotalFloatDays":0.0,"path":1,"remainingDays":2.5,"start":"2024-03-04T08:00:00")"
       R"(,"status":"NotStarted","totalFloatDays":-1.0,"wbs":"A Area"}],"relationships":[{"driving":true,"kind":"S)"
       R"(F","lagHrs":8.0,"predecessorId":6,"slackHrs":-4.0,"successorId":7}],"root":7,"truncated":false})"},
  };
  for (const Case& c : cases) {
    // Names the reply in a failure message, since each case fails at the same statement.
    SCOPED_TRACE(c.name);
    // An EXPECT lets the remaining replies be compared after a mismatch.
    EXPECT_EQ(wire::reply_text(c.reply), c.text);
  }
  // The views written as text, without their trees, give the same bytes.
  EXPECT_EQ(schedule_view_text(schedule_view()), cases[0].text);
  // The inputs are built afresh for the second form, and the text is the one the tree was held to,
  // so the two ways of writing cannot drift apart.
  EXPECT_EQ(activity_detail_text(activity_detail()), cases[1].text);
  // Each writer gets its own output, so text() holds a single reply.
  wire::ReplyOut paths;
  write_critical_path_result(paths, critical_paths());
  EXPECT_EQ(paths.text(), cases[2].text);
  wire::ReplyOut traced;
  write_trace_result(traced, trace());
  EXPECT_EQ(traced.text(), cases[3].text);
}

}  // namespace
}  // namespace norvo::analytics
