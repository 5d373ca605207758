// Whole replies of the commands whose records are written in the commands and the core, on small
// schedules: every key, null against absent, number forms and list order. Times that change from run to
// run are replaced by "<time>" before the comparison.
#include <gtest/gtest.h>

#include <regex>

#include "command_support.hpp"

namespace norvo::commands {
namespace {

using ReplyFormTest = testing::CommandTest;

// The reply with every date-time inside its texts (at any depth) written "<time>".
Json without_times(Json value) {
  // Matches a date followed by a space or T and at least hours and minutes; seconds and their
  // fraction are optional. "2024-02-01 08:00" and "2024-02-01T08:00:00.25" are both swallowed
  // whole, while a bare date such as "2024-12-24" stays as it is. The regex is static, so it is
  // built once although the function calls itself for each nested value.
  static const std::regex kTime(R"(\d{4}-\d{2}-\d{2}[ T]\d{2}:\d{2}(:\d{2}(\.\d+)?)?)");
  // Only the matching part of a text is replaced, so a label such as "A · XER · 2024-02-01 08:00"
  // keeps its project and source and becomes "A · XER · <time>".
  if (value.is_string()) return std::regex_replace(value.get<std::string>(), kTime, "<time>");
  // Looping over an object yields its values, so keys are left alone even if they look like times.
  // Each child is moved into the call and its result written back to the same place, which keeps
  // list order and keys intact.
  if (value.is_object() || value.is_array())
    for (Json& v : value) v = without_times(std::move(v));
  // Numbers, booleans and null arrive here and pass through unchanged, so a null date stays
  // distinct from a masked one.
  return value;
}

// Compares the dumped text, not the Json values, because Json equality treats 0 and 0.0 as the
// same number and the text does not. The expected forms are raw literals, where a backslash is an
// ordinary character: \"deck\" stands exactly as the dump writes the escaped quotes. Adjacent
// literals are joined by the compiler, so a break between them adds nothing to the text.
void expect_form(const Json& reply, std::string_view form) { EXPECT_EQ(reply.dump(), form); }

// Covers references that lead nowhere as well as ordinary rows. A1060 keeps calendar 77 and WBS
// 7777 although neither is in the reply's lists, while A1070 has null for both. A constraint that
// is not recognised is written "Unknown" with its date kept; no constraint at all gives null for
// both keys.
TEST_F(ReplyFormTest, ScenarioEditorContext) {
  // The calendars of this schedule differ in hours per day, which makes the day figures sensitive
  // to the divisor. A1010 is on calendar 2 with 7.5 hours a day, so its 16.0 original days are 120
  // hours and its 5.333333333333333 remaining days are 40 hours. Dividing by 8 instead would give
  // 15 and 5.
  const int64_t d = import_rich();
  // A calendar's week holds seven lists of working periods in minutes from midnight: [480,720] is
  // 08:00 to 12:00. Calendars 4 to 8 show five equal days starting at 08:00 and as long as
  // hoursPerDay: 8 hours end at 480 + 480 = 960, 10 hours at 480 + 600 = 1080. Calendar 6 claims
  // 30 hours, which cannot fit, and gets the whole day, [0,1440]. Calendar 3 shows the same week
  // as calendar 2.
  expect_form(
      ok("scenario_context", {{"datasetId", d}, {"projectId", 100}}),
      R"json({"activities":[{"calendarId":1,"code":"A1000","constraint":"StartOn",)json"
      R"json("constraintDate":"2024-01-08T08:00:00","critical":false,"finish":"2024-01-08T08:00:00","id":2001,)json"
      R"json("kind":"StartMilestone","name":"Notice to proceed","originalDays":0.0,"remainingDays":0.0,)json"
      R"json("start":"2024-01-08T08:00:00","status":"Completed","totalFloatDays":null,"wbsId":1001},)json"
      R"json({"calendarId":2,"code":"A1010","constraint":"StartOnOrAfter","constraintDate":"2024-01-09T07:00:00",)json"
      R"json("critical":false,"finish":"2024-03-07T12:00:00","id":2002,"kind":"Task",)json"
      R"json("name":"Design \"deck\" \\ piers","originalDays":16.0,"remainingDays":5.333333333333333,)json"
      R"json("start":"2024-01-09T07:00:00","status":"InProgress","totalFloatDays":0.6666666666666666,)json"
      R"json("wbsId":1001},{"calendarId":3,"code":"A1020","constraint":"StartOnOrBefore",)json"
      R"json("constraintDate":"2024-03-11T00:00:00","critical":false,"finish":"2024-03-21T14:00:00","id":2003,)json"
      R"json("kind":"ResourceDependent","name":"Résumé of piles","originalDays":10.0,"remainingDays":10.0,)json"
      R"json("start":"2024-03-08T14:00:00","status":"NotStarted","totalFloatDays":0.625,"wbsId":1002},)json"
      R"json({"calendarId":4,"code":"A1030","constraint":"FinishOnOrAfter",)json"
      R"json("constraintDate":"2024-06-28T17:00:00","critical":true,"finish":"2024-06-03T08:00:00","id":2004,)json"
      R"json("kind":"FinishMilestone","name":"Deck complete","originalDays":0.0,"remainingDays":0.0,)json"
      R"json("start":"2024-06-03T08:00:00","status":"NotStarted","totalFloatDays":0.0,"wbsId":1002},)json"
      R"json({"calendarId":5,"code":"A1040","constraint":"MandatoryFinish",)json"
      R"json("constraintDate":"2024-12-20T17:00:00","critical":false,"finish":null,"id":2005,)json"
      R"json("kind":"LevelOfEffort","name":"Site supervision","originalDays":0.0,"remainingDays":0.0,)json"
      R"json("start":null,"status":"InProgress","totalFloatDays":null,"wbsId":1002},{"calendarId":6,)json"
      R"json("code":"A1050","constraint":"Unknown","constraintDate":"2024-01-01T00:00:00","critical":false,)json"
      R"json("finish":null,"id":2006,"kind":"WbsSummary","name":"Summary","originalDays":33.333333333333336,)json"
      R"json("remainingDays":0.016666666666666666,"start":null,"status":"Completed","totalFloatDays":null,)json"
      R"json("wbsId":1002},{"calendarId":77,"code":"A1060","constraint":null,"constraintDate":null,)json"
      R"json("critical":false,"finish":"2024-03-01T17:00:00","id":2007,"kind":"Unknown","name":"Ctrlchar",)json"
      R"json("originalDays":1.0,"remainingDays":1.0,"start":"2024-03-01T08:00:00","status":"NotStarted",)json"
      R"json("totalFloatDays":65.0,"wbsId":7777},{"calendarId":null,"code":"A1070","constraint":null,)json"
      R"json("constraintDate":null,"critical":false,"finish":"2024-03-01T12:00:00","id":2008,"kind":"Unknown",)json"
      R"json("name":"No WBS, no calendar","originalDays":0.0,"remainingDays":0.5,"start":"2024-03-01T08:00:00",)json"
      R"json("status":"NotStarted","totalFloatDays":65.5,"wbsId":null}],"baseFinish":"2024-06-03T08:00:00",)json"
      R"json("calendars":[{"activities":1,"exceptionCount":3,"hoursPerDay":8.0,"hoursPerWeek":40.0,"id":1,)json"
      R"json("kind":"CA_Base","name":"Standard 5 Day","upcomingExceptions":[{"date":"2024-12-24","periods":[[480,)json"
      R"json(720]]}],"week":[[],[[480,720],[780,1020]],[[480,720],[780,1020]],[[480,720],[780,1020]],[[480,720],)json"
      R"json([780,1020]],[[480,720],[780,1020]],[]]},{"activities":1,"exceptionCount":4,"hoursPerDay":7.5,)json"
      R"json("hoursPerWeek":37.5,"id":2,"kind":"CA_Project","name":"Project 6 Day",)json"
      R"json("upcomingExceptions":[{"date":"2024-04-18","periods":[]},{"date":"2024-12-24","periods":[[480,)json"
      R"json(720]]}],"week":[[],[[420,900]],[[420,900]],[[420,900]],[[420,900]],[[420,900]],[[420,660]]]},)json"
      R"json({"activities":1,"exceptionCount":1,"hoursPerDay":8.0,"hoursPerWeek":null,"id":3,"kind":"CA_Project",)json"
      R"json("name":"Derived, no week","upcomingExceptions":[{"date":"2024-07-27","periods":[]}],"week":[[],)json"
      R"json([[420,900]],[[420,900]],[[420,900]],[[420,900]],[[420,900]],[[420,660]]]},{"activities":1,)json"
      R"json("exceptionCount":0,"hoursPerDay":8.0,"hoursPerWeek":null,"id":4,"kind":"CA_Rsrc",)json"
      R"json("name":"Orphan derived","upcomingExceptions":[],"week":[[],[[480,960]],[[480,960]],[[480,960]],)json"
      R"json([[480,960]],[[480,960]],[]]},{"activities":1,"exceptionCount":0,"hoursPerDay":10.0,)json"
      R"json("hoursPerWeek":null,"id":5,"kind":"CA_Base","name":"Empty text","upcomingExceptions":[],"week":[[],)json"
      R"json([[480,1080]],[[480,1080]],[[480,1080]],[[480,1080]],[[480,1080]],[]]},{"activities":1,)json"
      R"json("exceptionCount":0,"hoursPerDay":30.0,"hoursPerWeek":null,"id":6,"kind":"","name":"Broken text",)json"
      R"json("upcomingExceptions":[],"week":[[],[[0,1440]],[[0,1440]],[[0,1440]],[[0,1440]],[[0,1440]],[]]},)json"
      R"json({"activities":0,"exceptionCount":0,"hoursPerDay":8.0,"hoursPerWeek":null,"id":7,"kind":"CA_Base",)json"
      R"json("name":"Unparsable","upcomingExceptions":[],"week":[[],[[480,960]],[[480,960]],[[480,960]],[[480,)json"
      R"json(960]],[[480,960]],[]]},{"activities":0,"exceptionCount":0,"hoursPerDay":8.0,"hoursPerWeek":null,)json"
      R"json("id":8,"kind":"CA_Project","name":"Nested base","upcomingExceptions":[],"week":[[],[[480,960]],)json"
      R"json([[480,960]],[[480,960]],[[480,960]],[[480,960]],[]]}],"codeTypes":[{"id":7001,"name":"Phase",)json"
      R"json("values":[{"count":1,"description":"Detailed design","id":7102,"value":"DES.D"}]},{"id":7002,)json"
      R"json("name":"Area","values":[{"count":1,"description":"North bank","id":7103,"value":"N"}]}],)json"
      R"json("costs":{"budget":12260.0,"currency":"EUR","labourRemaining":3400.0,"remaining":4200.0},)json"
      R"json("dataDate":"2024-03-01T08:00:00","p6Finish":"2024-11-29T17:00:00","projectKey":"guid:AbCdEf+/gh==",)json"
      R"json("relationships":[{"kind":"FS","lagDays":0.0,"pred":"A1000","succ":"A1010"},{"kind":"SS",)json"
      R"json("lagDays":2.0,"pred":"A1010","succ":"A1020"},{"kind":"FF","lagDays":-1.0,"pred":"A1020",)json"
      R"json("succ":"A1030"},{"kind":"SF","lagDays":0.25,"pred":"A1000","succ":"A1040"},{"kind":"FS",)json"
      R"json("lagDays":0.0,"pred":"A1030","succ":"A1050"},{"kind":"FS","lagDays":1.25,"pred":"A1010",)json"
      R"json("succ":"A1020"}],"resources":[{"activities":1,"code":"OPER","id":3001,"kind":"RT_Labor",)json"
      R"json("name":"Crane operator"}],"wbs":[{"code":"BRIDGE","id":1000,"isProjectNode":true,)json"
      R"json("name":"Bridge over the river","parentId":900,"seq":0},{"code":"BRIDGE.DES","id":1001,)json"
      R"json("isProjectNode":false,"name":"Design","parentId":1000,"seq":10},{"code":"BRIDGE.CON","id":1002,)json"
      R"json("isProjectNode":false,"name":"Construction — main","parentId":1000,"seq":20}]})json");
}

// Compares a scenario that changes one duration with one that changes nothing. A1020 goes from 10
// days to 15, which shows as finishLater 1, yet the project finish and the milestone A1030 stay at
// 2024-06-03, so deltaDays is 0.0 for both. Activity counts and project movement are therefore
// checked apart from each other.
TEST_F(ReplyFormTest, SavedScenarioComparisonAndItsSummary) {
  const int64_t d = import_rich();
  const Json edit = {{"id", "e1"}, {"op", "duration"}, {"activity", "A1020"}, {"mode", "set"}, {"value", 15}};
  const int64_t id = ok("scenario_save",
                        {{"datasetId", d}, {"projectId", 100}, {"name", "Late"}, {"edits", Json::array({edit})}})["id"];
  // Saved without an "edits" key, which is accepted and reported as edits 0 and applied 0. Its row
  // shows what the comparison gives for an unchanged plan.
  const int64_t none = ok("scenario_save", {{"datasetId", d}, {"projectId", 100}, {"name", "None"}})["id"];
  // The inner braces hold two integers, so they become the JSON array [1,2] and not an object. The
  // reply lists the scenarios in that order, and under each milestone it uses the same ids as text
  // keys, "1" and "2".
  const Json cmp = ok("scenario_compare", {{"datasetId", d}, {"projectId", 100}, {"ids", {id, none}}});
  expect_form(
      cmp,
      R"json({"baseCritical":1,"baseFinish":"2024-06-03T08:00:00","milestones":[{"base":"2024-06-03T08:00:00",)json"
      R"json("code":"A1030","name":"Deck complete","scenarios":{"1":{"date":"2024-06-03T08:00:00",)json"
      R"json("deltaDays":0.0},"2":{"date":"2024-06-03T08:00:00","deltaDays":0.0}}}],)json"
      R"json("p6Finish":"2024-11-29T17:00:00","scenarios":[{"added":0,"applied":1,"critical":1,"deleted":0,)json"
      R"json("deltaDays":0.0,"edits":1,"enteredCritical":0,"failed":0,"finish":"2024-06-03T08:00:00",)json"
      R"json("finishEarlier":0,"finishLater":1,"id":1,"kind":"what-if","leftCritical":0,"milestonesSlipped":0,)json"
      R"json("name":"Late","version":1},{"added":0,"applied":0,"critical":1,"deleted":0,"deltaDays":0.0,)json"
      R"json("edits":0,"enteredCritical":0,"failed":0,"finish":"2024-06-03T08:00:00","finishEarlier":0,)json"
      R"json("finishLater":0,"id":2,"kind":"what-if","leftCritical":0,"milestonesSlipped":0,"name":"None",)json"
      R"json("version":1}]})json");
  // Read back from the saved scenario after the comparison has run, since the summary holds
  // computed results such as finish, critical and deltaDays along with the time of the run.
  Json summary = ok("scenario_get", {{"id", id}})["lastSummary"];
  // Has to come before the time is overwritten: assigning to a missing key creates it, so without
  // this check an absent or null ranAt would still match the expected form.
  ASSERT_TRUE(summary["ranAt"].is_string()) << summary.dump();
  summary["ranAt"] = "<time>";
  expect_form(summary,
              R"json({"applied":1,"baseFinish":"2024-06-03T08:00:00","critical":1,"deltaDays":0.0,"failed":0,)json"
              R"json("finish":"2024-06-03T08:00:00","ranAt":"<time>"})json");
}

// Project A again, with a data date, beside a project C.
constexpr const char* kOtherXer =
    "ERMHDR\t8.2\t2024-01-01\tProject\tadmin\tadmin\tdb\tProject Management\tUSD\n"
    "%T\tPROJECT\n%F\tproj_id\tproj_short_name\tlast_recalc_date\n%R\t1\tA\t2024-02-01 08:00\n%R\t3\tC\t\n"
    "%T\tTASK\n%F\ttask_id\tproj_id\ttask_code\ttask_name\n%R\t11\t1\tA1\tone\n%R\t31\t3\tC1\tthree\n%E\n";

// Dataset numbers in the expected refs follow the order of the calls: "ds:1:1" is project 1 of the
// first import, "ds:2:3" project 3 of other.xer. Adding or moving an import or a snapshot shifts
// them. The scenario and the engine's result have refs of their own kind, "sc:1" and "eng:1:1".
TEST_F(ReplyFormTest, Versions) {
  const int64_t d = import_two_projects();
  // Project A and C of another file are other versions; a snapshot and another file's project are baselines.
  ok("import_xer_path", {{"path", write_file("other.xer", kOtherXer).string()}});
  // The registered baseline is expected under "ds:1:2" and the snapshot made afterwards under
  // dataset 3. This import of the same two projects under another file name therefore yields
  // dataset 1 again and uses up no new number.
  const int64_t other = import_two_projects("again.xer");
  // Approved at creation, so the list holds one approved baseline beside the registered one, which
  // is given no flag and comes out as false. The baseline created last is listed first: id 2
  // before id 1.
  ok("baseline_create", {{"datasetId", d}, {"projectId", 1}, {"name", "Tender"}, {"approved", true}});
  ok("baseline_register", {{"datasetId", d}, {"projectId", 1}, {"sourceDatasetId", other}, {"sourceProjectId", 2}});
  ok("scenario_save", {{"datasetId", d}, {"projectId", 1}, {"name", "Plan"}});
  const Json reply = ok("versions", {{"datasetId", d}, {"projectId", 1}});
  // Times sit inside labels and names as well as in fields of their own, so masking goes by
  // pattern over the whole reply and not by key. Project A of other.xer has a recalculation date
  // and shows "<time>" as its dataDate, whereas C has an empty one and shows null. A counts as the
  // same project under the key "code:a"; C does not.
  expect_form(
      without_times(reply),
      R"json({"baselines":[{"baseline":{"approved":false,"createdAt":"<time>","createdBy":null,"dataDate":null,)json"
      R"json("datasetId":1,"id":2,"name":"B · XER · <time>","notes":null,"origin":"dataset","projectId":2,)json"
      R"json("sourceKey":null,"sourceLabel":"B · XER · <time>","version":2},"finish":null,"ref":"ds:1:2"},)json"
      R"json({"baseline":{"approved":true,"createdAt":"<time>","createdBy":null,"dataDate":null,"datasetId":3,)json"
      R"json("id":1,"name":"Tender","notes":null,"origin":"norvo-snapshot","projectId":1,"sourceKey":null,)json"
      R"json("sourceLabel":"A · XER · <time>","version":1},"finish":null,"ref":"ds:3:1"}],)json"
      R"json("current":{"label":"A · XER · <time>","ref":"ds:1:1"},"currentFinish":null,)json"
      R"json("engine":{"label":"Current (engine) · A · XER · <time>","ref":"eng:1:1"},)json"
      R"json("others":[{"dataDate":"<time>","kind":"original","label":"A · XER · <time>","name":null,)json"
      R"json("ref":"ds:2:1","sameProject":true,"shortName":"A"},{"dataDate":null,"kind":"original",)json"
      R"json("label":"C · XER · <time>","name":null,"ref":"ds:2:3","sameProject":false,"shortName":"C"}],)json"
      R"json("p6Baselines":[],)json"
      R"json("p6Note":"P6 baselines are listed for projects opened live from a P6 database. For XER files,)json"
      R"json( import the baseline XER or create a Norvo baseline.","projectKey":"code:a","scenarios":[{"id":1,)json"
      R"json("kind":"what-if","name":"Plan","ref":"sc:1","updatedAt":"<time>","version":1}]})json");
}

// The summaries the planners and the reconciliation keep with their runs, and the reconciliation's reply
// around its report.
TEST_F(ReplyFormTest, RunSummariesOfThePlannersAndTheReconciliation) {
  const int64_t d = import_rich();
  const Json ids = {{"datasetId", d}, {"projectId", 100}};
  // Copies the shared ids for each call and adds the config to the copy, so one planner's settings
  // cannot leak into the arguments of the next.
  const auto with_config = [&](Json config) {
    Json args = ids;
    args["config"] = std::move(config);
    return args;
  };
  // The order of the five recording calls is part of the expected text. Levelling comes first and
  // the reconciliation last, so the reconciliation has runId 5 and list_runs, which puts the
  // newest run first, starts with it and ends with levelling.
  ok("resource_level", with_config({{"maxIterations", 50}}));
  // One factor of 80 percent on every activity divides the labour cost: 3400 / 0.80 = 4250, the
  // labourCostAfter expected below.
  Json productivity =
      with_config({{"factors", Json::parse(R"([{"id":"all","scope":{"kind":"all"},"factorPct":80}])")}});
  // Set beside "config" and not inside it, unlike the factors.
  productivity["record"] = true;
  ok("productivity_run", productivity);
  // Two days off the finish of 2024-06-03T08:00 give the target 2024-06-01T08:00. It is not
  // reached and no step is taken, yet the run is still recorded with its summary.
  ok("compression_run", with_config({{"daysToSave", 2}}));
  // From this target to the finish of 2024-06-03T08:00 is 33 days and 8 hours, written as
  // daysNeeded 33.33. Here "met" is a number, while the compression summary has a boolean under
  // the same key.
  ok("recovery_run", with_config({{"target", "2024-05-01T00:00:00"}}));
  Json reconciled = ok("cpm_reconcile", ids);
  // Checked before the report is replaced, because the assignment below would cover up a missing
  // or null report.
  ASSERT_TRUE(reconciled["reconciliation"].is_object()) << reconciled.dump();
  // Leaves only the frame around the report to compare: the diagnostics, the elapsed time and the
  // run id.
  reconciled["reconciliation"] = "<report>";
  // The sample ids can be traced to the schedule: 2005 and 2006 are the level-of-effort and
  // summary activities, 2007 names calendar 77, which is not in the file, and 2008 has no
  // calendar. FLOAT_TYPE concerns the project's options, so it counts 1 with an empty sample list.
  expect_form(
      testing::masked(reconciled, {"elapsedMs"}),
      R"json({"diagnostics":[{"code":"LOE_WBS_SUMMARY","count":2,)json"
      R"json("message":"Level of Effort / WBS Summary activities are not recalculated (dates kept from P6)",)json"
      R"json("sampleActivityIds":[2005,2006],"severity":"unsupported"},)json"
      R"json({"code":"RSRC_DEPENDENT_ACTIVITY_CALENDAR","count":1,)json"
      R"json("message":"Resource-dependent activities without a primary-resource calendar were scheduled on the activity calendar",)json"
      R"json("sampleActivityIds":[2003],"severity":"info"},{"code":"MISSING_CALENDAR","count":2,)json"
      R"json("message":"Activities whose calendar is missing were scheduled on the project default calendar",)json"
      R"json("sampleActivityIds":[2007,2008],"severity":"warning"},{"code":"SUSPEND_RESUME","count":1,)json"
      R"json("message":"Suspend/resume dates are ignored by this engine version","sampleActivityIds":[2002],)json"
      R"json("severity":"unsupported"},{"code":"EXTERNAL_RELATIONSHIPS","count":2,)json"
      R"json("message":"Relationships to activities outside this project/file are ignored (external dates not applied)",)json"
      R"json("sampleActivityIds":[2002,2003],"severity":"unsupported"},{"code":"FLOAT_TYPE","count":1,)json"
      R"json("message":"Total float computed as Smallest float per project options","sampleActivityIds":[],)json"
      R"json("severity":"info"}],"elapsedMs":"<varies>","reconciliation":"<report>","runId":5})json");
  Json summaries = Json::array();
  // Because summaries is an array, the braces append a two-element array of type and summary. On
  // an object the same call would insert a key instead.
  for (const Json& run : ok("list_runs")) summaries.push_back({run["runType"], run["summary"]});
  expect_form(
      summaries,
      R"json([["cpm-reconciliation",{"activitiesCompared":5,"earlyFinishExactPct":0.0,)json"
      R"json("norvoFinish":"2024-06-03T08:00:00","p6Finish":"2024-11-29T17:00:00","staleP6Activities":0,)json"
      R"json("verdict":"fail"}],["recovery",{"best":"Crash critical activities","bestCost":0.0,)json"
      R"json("bestFinish":"2024-06-03T08:00:00","daysNeeded":33.33,"met":0,"strategies":3,)json"
      R"json("target":"2024-05-01T00:00:00"}],["compression",{"daysSaved":0.0,"directCost":0.0,)json"
      R"json("finish":"2024-06-03T08:00:00","met":false,"netCost":0.0,"steps":0,"target":"2024-06-01T08:00:00"}],)json"
      R"json(["productivity",{"deltaDays":0.0,"finish":"2024-06-03T08:00:00","groups":1,"labourCostAfter":4250.0,)json"
      R"json("labourCostBefore":3400.0}],["levelling",{"delayed":0,"deltaDays":0.0,)json"
      R"json("finish":"2024-06-03T08:00:00","unresolved":1,"withinFloat":false}]])json");
}

// The short replies of the baseline and saved-scenario commands and of app_info.
TEST_F(ReplyFormTest, ShortReplies) {
  const int64_t d = import_two_projects();
  // Gathers the replies in call order so that one comparison covers them all; a new call in
  // between changes the expected list and may shift the ids.
  Json replies = Json::array();
  // Kept for its id, which the update and the delete below need. Creating a baseline also stores a
  // snapshot, hence datasetId 2 in the reply beside the baseline's own id 1.
  const Json created = ok("baseline_create", {{"datasetId", d}, {"projectId", 1}, {"name", "Tender"}});
  replies.push_back(created);
  replies.push_back(ok("baseline_update", {{"id", created["id"]}, {"approved", true}}));
  // Registers a project that is already imported, so the reply has only the new baseline id and no
  // datasetId.
  replies.push_back(
      ok("baseline_register", {{"datasetId", d}, {"projectId", 1}, {"sourceDatasetId", d}, {"sourceProjectId", 2}}));
  // Answers with a "deleted" key, while deleting a scenario answers {"ok":true}; the two forms are
  // not interchangeable for a caller.
  replies.push_back(ok("baseline_delete", {{"id", created["id"]}}));
  const Json saved = ok("scenario_save", {{"datasetId", d}, {"projectId", 1}, {"name", "Plan"}});
  replies.push_back(saved);
  replies.push_back(ok("scenario_delete", {{"id", saved["id"]}}));
  expect_form(
      replies,
      R"json([{"datasetId":2,"id":1},{"ok":true},{"id":2},{"deleted":1},{"id":1,"version":1},{"ok":true}])json");
  // Points the service at a path inside the test's own directory, so the reply does not depend on
  // where the test program lies. Nothing is created there; only the path is reported.
  service_->exe_path = dir_.path() / "bin" / "norvo";
  // Two kinds of masking work together: masked replaces the three values that differ by build or
  // machine, and form writes the test directory as "<dir>". The text from form is parsed again
  // because expect_form takes Json.
  expect_form(Json::parse(form(testing::masked(ok("app_info"), {"platform", "version", "engineVersion"}))),
              R"json({"dataDir":"<dir>/data","engineVersion":"<varies>","exePath":"<dir>/bin/norvo",)json"
              R"json("platform":"<varies>","version":"<varies>"})json");
}

// The summaries a delay analysis leaves on its saved scenario and a turnaround plan keeps with its run.
TEST_F(ReplyFormTest, DelayAndTurnaroundSummaries) {
  const int64_t d = import_rich();
  // Each edit names the event it belongs to, and the ids E1 and E2 must match those in the events
  // list below.
  const Json edits = Json::array(
      {{{"id", "a"}, {"event", "E1"}, {"op", "duration"}, {"activity", "A1020"}, {"mode", "delta"}, {"value", 3}},
       {{"id", "b"}, {"event", "E2"}, {"op", "duration"}, {"activity", "A1010"}, {"mode", "delta"}, {"value", 2}}});
  // E2 has no party on purpose of the form: its share is expected under "Unassigned", beside
  // "Owner" for E1.
  const Json events =
      Json::array({{{"id", "E1"}, {"name", "Piles"}, {"party", "Owner"}}, {{"id", "E2"}, {"name", "Deck"}}});
  const int64_t id = ok("scenario_save", {{"datasetId", d},
                                          {"projectId", 100},
                                          {"name", "Claims"},
                                          {"kind", "delay"},
                                          {"edits", edits},
                                          {"events", events}})["id"];
  // Has to run before scenario_get, since the summary compared next is the one the analysis leaves
  // on the scenario.
  ok("delay_analysis", {{"scenarioId", id}});
  expect_form(
      testing::masked(ok("scenario_get", {{"id", id}})["lastSummary"], {"ranAt"}),
      R"json({"byParty":{"Owner":0.0,"Unassigned":0.0},"combinedDays":0.0,"deltaDays":0.0,"events":2,)json"
      R"json("finish":"2024-06-03T08:00:00","interactionDays":0.0,"ranAt":"<varies>","sumIsolatedDays":0.0})json");
  // The seed and the number of iterations are fixed to keep the run repeatable. No window is given
  // in the config, so windowHours comes back as null.
  ok("turnaround_run",
     {{"datasetId", d}, {"projectId", 100}, {"config", {{"shift", "24x7"}, {"iterations", 20}, {"seed", 3}}}});
  // The newest run is first in the list, so index 0 is the turnaround run. Its planHours are
  // elapsed hours: from the data date 2024-03-01T08:00 to 2024-06-03T08:00 is 94 days, and 94 * 24
  // = 2256.
  expect_form(ok("list_runs")[0]["summary"],
              R"json({"onTimePct":null,"p80":null,"planFinish":"2024-06-03T08:00:00","planHours":2256.0,)json"
              R"json("shift":"2 × 12 h shifts, 7 days (round the clock)","windowHours":null})json");
}

}  // namespace
}  // namespace norvo::commands
