// The JSON form of the model's records: what each reads, what it refuses and with which message.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "norvo/json/reader.hpp"
#include "norvo/model/schedule_fields.hpp"

namespace norvo {
namespace {

// Reads one T from the whole text. The text passes only if read_value accepts the value and
// finish() then accepts what the reader is left with. The first of the two to fail supplies the
// error, and the value read so far is dropped, so a caller gets either a full record or an error,
// never a half-filled record.
template <class T>
Result<T> read_text(std::string_view text) {
  json::JsonTextReader reader(text);
  // The empty braces leave optionals empty and plain numbers at zero, so a key the text leaves out
  // does not show up as an indeterminate value in the tests below.
  T value{};
  if (auto st = records::read_value(reader, value); !st) return st.take_error();
  // This has to follow read_value, because it judges the input from the point where the value
  // ended.
  if (auto st = reader.finish(); !st) return st.take_error();
  return value;
}

// The message without its " at line {} column {}".
std::string without_position(const std::string& message) {
  const auto at = message.rfind(" at line ");
  // A message that carries no position comes back whole.
  return at == std::string::npos ? message : message.substr(0, at);
}

// Reduces a read to one string that a table can compare: "ok" on success, otherwise the message
// without its position. The record itself is discarded, so an "ok" row proves only that the text
// was accepted; what the fields hold is checked in the separate tests further down. The signature
// matches Case::run, which is why the rows can store &outcome<Project> and the like.
template <class T>
std::string outcome(std::string_view text) {
  auto r = read_text<T>(text);
  return r ? "ok" : without_position(r.error().message);
}

// Returns the JSON text that write_value produces for the value, starting from an empty string so
// that the result can be compared as a whole.
template <class T>
std::string written(const T& value) {
  std::string out;
  records::write_value(out, value);
  return out;
}

// One row of the table. The record type is hidden behind the function pointer, which lets rows for
// different records share one array and one test body.
struct Case {
  const char* what;
  // An instance of outcome<T>; choosing T here decides which record the input is read as.
  std::string (*run)(std::string_view);
  // Turned into a string_view up to its first NUL, so an input with an embedded NUL character
  // cannot be expressed in this table.
  const char* input;
  // Either "ok" or the full message with only the position removed, so a change of wording in a
  // message fails the row.
  const char* expected;
};

// The nine keys an activity cannot do without, kept without braces so that activity_with can add
// more. There is no comma at the end: whatever is appended has to bring its own. The durations are
// written as integers on purpose, to be read into floating-point fields.
constexpr const char* kActivityNine =
    R"("id":1,"projectId":2,"code":"A","name":"n","kind":"Task","status":"NotStarted",)"
    R"("originalDurationHrs":8,"remainingDurationHrs":0,"drivingPath":false)";

// Builds an activity object from the nine required keys plus extra, which must be empty or start
// with a comma. For example, ,"WbsId":5 gives an object of ten keys, while the same text without
// its comma would be malformed JSON. The extra keys come last, so repeating one of the nine there
// triggers the duplicate error at the second occurrence.
std::string activity_with(std::string_view extra) {
  std::string s = "{";
  s += kActivityNine;
  s += extra;
  s += "}";
  return s;
}

// Carries one table row into the test body through GetParam(); it needs no set-up of its own.
class RecordReading : public ::testing::TestWithParam<Case> {};

// Runs the row's reader on its input and compares the result with the expected text. The
// description and the input are streamed into the failure message because a Case has no printer of
// its own.
TEST_P(RecordReading, GivesTheExpectedOutcome) {
  const Case& c = GetParam();
  EXPECT_EQ(c.run(c.input), c.expected) << c.what << ": " << c.input;
}

// Absent optional keys are accepted in an object, but the array form needs every element, null
// included. With several required keys absent, the first in field order is named: a project with
// neither id nor shortName reports id. A duplicate is reported as soon as its key is met, before
// missing keys are considered, as "resource kind twice" shows. Too few array elements give
// "invalid length", one too many gives "trailing characters", and a comma before the bracket gives
// "trailing comma". Integer fields refuse 12.0 and 1e3 by their written form, although both are
// whole numbers.
const Case kCases[] = {
    // Source, project, options, table summaries.
    {"source with kind only", &outcome<SourceInfo>, R"({"kind":"xer"})", "ok"},
    {"source array of 8", &outcome<SourceInfo>, R"(["xer",null,null,null,null,null,null,null])", "ok"},
    {"source array of 7", &outcome<SourceInfo>, R"(["xer",null,null,null,null,null,null])",
     "invalid length 7, expected struct SourceInfo with 8 elements"},
    {"source array of 9", &outcome<SourceInfo>, R"(["xer",null,null,null,null,null,null,null,null])",
     "trailing characters"},
    {"source array ending in a comma", &outcome<SourceInfo>, R"(["xer",null,null,null,null,null,null,null,])",
     "trailing comma"},
    {"source without kind", &outcome<SourceInfo>, R"({"fileName":"a"})", "missing field `kind`"},
    {"source kind null", &outcome<SourceInfo>, R"({"kind":null})", "invalid type: null, expected a string"},
    {"source kind a number", &outcome<SourceInfo>, R"({"kind":5})", "invalid type: integer `5`, expected a string"},
    {"source as a string", &outcome<SourceInfo>, R"("xer")",
     "invalid type: string \"xer\", expected struct SourceInfo"},
    {"optional given nul", &outcome<SourceInfo>, R"({"kind":"x","currency":nul})", "expected ident"},
    {"project without name", &outcome<Project>, R"({"id":1,"shortName":"P"})", "ok"},
    {"project without shortName", &outcome<Project>, R"({"id":1})", "missing field `shortName`"},
    {"project without id and shortName", &outcome<Project>, R"({"name":"x"})", "missing field `id`"},
    {"project id twice", &outcome<Project>, R"({"id":1,"shortName":"P","id":1})", "duplicate field `id`"},
    {"project id 12.0", &outcome<Project>, R"({"id":12.0,"shortName":"P"})",
     "invalid type: floating point `12.0`, expected i64"},
    {"project id a string", &outcome<Project>, R"({"id":"12","shortName":"P"})",
     "invalid type: string \"12\", expected i64"},
    {"project id at the top of i64", &outcome<Project>, R"({"id":9223372036854775807,"shortName":"P"})", "ok"},
    {"project id above i64", &outcome<Project>, R"({"id":9223372036854775808,"shortName":"P"})",
     "invalid value: integer `9223372036854775808`, expected i64"},
    {"project date without seconds", &outcome<Project>, R"({"id":1,"shortName":"P","dataDate":"2024-03-05T08:00"})",
     "premature end of input"},
    {"project date with a blank for T", &outcome<Project>,
     R"({"id":1,"shortName":"P","dataDate":"2024-03-05 08:00:00"})", "input contains invalid characters"},
    {"project date with a zone", &outcome<Project>, R"({"id":1,"shortName":"P","dataDate":"2024-03-05T08:00:00Z"})",
     "trailing input"},
    {"project date month 13", &outcome<Project>, R"({"id":1,"shortName":"P","dataDate":"2024-13-05T08:00:00"})",
     "input is out of range"},
    {"project date a number", &outcome<Project>, R"({"id":1,"shortName":"P","dataDate":5})",
     "invalid type: integer `5`, expected a formatted date and time string"},
    {"project date with a fraction", &outcome<Project>,
     R"({"id":1,"shortName":"P","dataDate":"2024-03-05T08:00:00.5"})", "ok"},
    {"options with empty raw", &outcome<ScheduleOptions>, R"({"projectId":1,"raw":{}})", "ok"},
    {"options without raw", &outcome<ScheduleOptions>, R"({"projectId":1,"retainedLogic":true})",
     "missing field `raw`"},
    {"options raw null", &outcome<ScheduleOptions>, R"({"projectId":1,"raw":null})",
     "invalid type: null, expected a map"},
    {"options raw value null", &outcome<ScheduleOptions>, R"({"projectId":1,"raw":{"a":null}})",
     "invalid type: null, expected a string"},
    {"options raw value a number", &outcome<ScheduleOptions>, R"({"projectId":1,"raw":{"a":5}})",
     "invalid type: integer `5`, expected a string"},
    {"summary rows -1", &outcome<TableSummary>, R"({"name":"T","rows":-1,"fields":1,"modelled":true})",
     "invalid value: integer `-1`, expected u64"},
    {"summary rows 2.5", &outcome<TableSummary>, R"({"name":"T","rows":2.5,"fields":1,"modelled":true})",
     "invalid type: floating point `2.5`, expected u64"},
    {"summary rows 1e3", &outcome<TableSummary>, R"({"name":"T","rows":1e3,"fields":1,"modelled":true})",
     "invalid type: floating point `1000.0`, expected u64"},
    {"summary rows at the top of u64", &outcome<TableSummary>,
     R"({"name":"T","rows":18446744073709551615,"fields":1,"modelled":true})", "ok"},
    {"summary modelled null", &outcome<TableSummary>, R"({"name":"T","rows":1,"fields":1,"modelled":null})",
     "invalid type: null, expected a boolean"},

    // Calendars and work periods.
    {"calendar without the four optional keys", &outcome<Calendar>,
     R"({"id":1,"name":"c","kind":"CA_Base","isDefault":false,"week":[[],[],[],[],[],[],[]],"exceptions":{},"parseWarnings":[]})",
     "ok"},
    {"calendar week of six", &outcome<Calendar>,
     R"({"id":1,"name":"c","kind":"k","isDefault":false,"week":[[],[],[],[],[],[]],"exceptions":{},"parseWarnings":[]})",
     "invalid length 6, expected an array of length 7"},
    {"calendar week of eight", &outcome<Calendar>,
     R"({"id":1,"name":"c","kind":"k","isDefault":false,"week":[[],[],[],[],[],[],[],[]],"exceptions":{},"parseWarnings":[]})",
     "trailing characters"},
    {"calendar week an object", &outcome<Calendar>,
     R"({"id":1,"name":"c","kind":"k","isDefault":false,"week":{},"exceptions":{},"parseWarnings":[]})",
     "invalid type: map, expected an array of length 7"},
    {"calendar week null", &outcome<Calendar>,
     R"({"id":1,"name":"c","kind":"k","isDefault":false,"week":null,"exceptions":{},"parseWarnings":[]})",
     "invalid type: null, expected an array of length 7"},
    {"calendar weekday null", &outcome<Calendar>,
     R"({"id":1,"name":"c","kind":"k","isDefault":false,"week":[null,[],[],[],[],[],[]],"exceptions":{},"parseWarnings":[]})",
     "invalid type: null, expected a sequence"},
    {"calendar period a number", &outcome<Calendar>,
     R"({"id":1,"name":"c","kind":"k","isDefault":false,"week":[[5],[],[],[],[],[],[]],"exceptions":{},"parseWarnings":[]})",
     "invalid type: integer `5`, expected struct WorkPeriod"},
    {"calendar without exceptions", &outcome<Calendar>,
     R"({"id":1,"name":"c","kind":"k","isDefault":false,"week":[[],[],[],[],[],[],[]],"parseWarnings":[]})",
     "missing field `exceptions`"},
    {"calendar without parseWarnings", &outcome<Calendar>,
     R"({"id":1,"name":"c","kind":"k","isDefault":false,"week":[[],[],[],[],[],[],[]],"exceptions":{}})",
     "missing field `parseWarnings`"},
    {"calendar without isDefault", &outcome<Calendar>,
     R"({"id":1,"name":"c","kind":"k","week":[[],[],[],[],[],[],[]],"exceptions":{},"parseWarnings":[]})",
     "missing field `isDefault`"},
    {"calendar isDefault null", &outcome<Calendar>,
     R"({"id":1,"name":"c","kind":"k","isDefault":null,"week":[[],[],[],[],[],[],[]],"exceptions":{},"parseWarnings":[]})",
     "invalid type: null, expected a boolean"},
    {"calendar without name and week", &outcome<Calendar>,
     R"({"id":1,"kind":"k","isDefault":true,"exceptions":{},"parseWarnings":[]})", "missing field `name`"},
    {"calendar array of ten", &outcome<Calendar>, R"([1,"c","k",null,null,false,null,null,[[],[],[],[],[],[],[]],{}])",
     "invalid length 10, expected struct Calendar with 11 elements"},
    {"calendar exception key a date-time", &outcome<Calendar>,
     R"({"id":1,"name":"c","kind":"k","isDefault":false,"week":[[],[],[],[],[],[],[]],"exceptions":{"2024-01-01T00:00:00":[]},"parseWarnings":[]})",
     "trailing input"},
    {"calendar exception key 30 February", &outcome<Calendar>,
     R"({"id":1,"name":"c","kind":"k","isDefault":false,"week":[[],[],[],[],[],[],[]],"exceptions":{"2024-02-30":[]},"parseWarnings":[]})",
     "input is out of range"},
    {"calendar exception key a word", &outcome<Calendar>,
     R"({"id":1,"name":"c","kind":"k","isDefault":false,"week":[[],[],[],[],[],[],[]],"exceptions":{"holiday":[]},"parseWarnings":[]})",
     "input contains invalid characters"},
    {"calendar exceptions null", &outcome<Calendar>,
     R"({"id":1,"name":"c","kind":"k","isDefault":false,"week":[[],[],[],[],[],[],[]],"exceptions":null,"parseWarnings":[]})",
     "invalid type: null, expected a map"},
    {"period as a pair", &outcome<WorkPeriod>, "[480,960]", "ok"},
    {"period with end_min only", &outcome<WorkPeriod>, R"({"end_min":960})", "missing field `start_min`"},
    {"period in camel case", &outcome<WorkPeriod>, R"({"startMin":480,"end_min":960})", "missing field `start_min`"},
    {"period start twice", &outcome<WorkPeriod>, R"({"start_min":1,"start_min":2,"end_min":3})",
     "duplicate field `start_min`"},
    {"period of one value", &outcome<WorkPeriod>, "[480]",
     "invalid length 1, expected struct WorkPeriod with 2 elements"},
    {"period of three values", &outcome<WorkPeriod>, "[480,960,1]", "trailing characters"},
    {"minute 65535", &outcome<WorkPeriod>, "[0,65535]", "ok"},
    {"minute 65536", &outcome<WorkPeriod>, "[0,65536]", "invalid value: integer `65536`, expected u16"},
    {"minute -1", &outcome<WorkPeriod>, "[-1,5]", "invalid value: integer `-1`, expected u16"},
    {"minute 480.5", &outcome<WorkPeriod>, "[480.5,5]", "invalid type: floating point `480.5`, expected u16"},
    {"inverted period", &outcome<WorkPeriod>, "[900,100]", "ok"},

    // WBS nodes and relationships.
    {"wbs without parentId", &outcome<WbsNode>,
     R"({"id":1,"projectId":2,"code":"c","name":"n","seq":0,"isProjectNode":true})", "ok"},
    {"wbs without seq", &outcome<WbsNode>, R"({"id":1,"projectId":2,"code":"c","name":"n","isProjectNode":true})",
     "missing field `seq`"},
    {"wbs without isProjectNode", &outcome<WbsNode>, R"({"id":1,"projectId":2,"code":"c","name":"n","seq":0})",
     "missing field `isProjectNode`"},
    {"wbs without projectId and code", &outcome<WbsNode>, R"({"id":1,"name":"n","seq":0,"isProjectNode":true})",
     "missing field `projectId`"},
    {"wbs seq with a fraction", &outcome<WbsNode>,
     R"({"id":1,"projectId":2,"code":"c","name":"n","seq":1.5,"isProjectNode":true})",
     "invalid type: floating point `1.5`, expected i64"},
    {"relationship without predecessor and successor", &outcome<Relationship>,
     R"({"id":1,"projectId":1,"predecessorProjectId":1,"kind":"FS","lagHrs":0})", "missing field `successorId`"},
    {"relationship array of six", &outcome<Relationship>, R"([10,20,30,1,1,"FS"])",
     "invalid length 6, expected struct Relationship with 7 elements"},
    {"relationship kind in lower case", &outcome<Relationship>, R"([10,20,30,1,1,"fs",0])",
     "unknown variant `fs`, expected one of `FS`, `SS`, `FF`, `SF`"},
    {"relationship kind with a hyphen", &outcome<Relationship>, R"([10,20,30,1,1,"F-S",0])",
     "unknown variant `F-S`, expected one of `FS`, `SS`, `FF`, `SF`"},
    {"relationship kind null", &outcome<Relationship>, R"([10,20,30,1,1,null,0])", "expected value"},
    {"relationship kind a number", &outcome<Relationship>, R"([10,20,30,1,1,3,0])", "expected value"},
    {"relationship kind one-key object", &outcome<Relationship>, R"([10,20,30,1,1,{"SS":null},0])", "ok"},
    {"relationship kind one-key object with a value", &outcome<Relationship>, R"([10,20,30,1,1,{"SS":5},0])",
     "invalid type: integer `5`, expected unit"},
    {"relationship kind empty object", &outcome<Relationship>, R"([10,20,30,1,1,{},0])", "expected value"},
    {"relationship kind object of two keys", &outcome<Relationship>, R"([10,20,30,1,1,{"SS":null,"FS":null},0])",
     "expected value"},
    {"relationship kind object with an unknown key", &outcome<Relationship>, R"([10,20,30,1,1,{"XX":null},0])",
     "unknown variant `XX`, expected one of `FS`, `SS`, `FF`, `SF`"},
    {"relationship lag null", &outcome<Relationship>, R"([10,20,30,1,1,"FS",null])",
     "invalid type: null, expected f64"},
    {"relationship list element a string", &outcome<std::vector<Relationship>>, R"(["x"])",
     "invalid type: string \"x\", expected struct Relationship"},
    {"relationship list null", &outcome<std::vector<Relationship>>, "null", "invalid type: null, expected a sequence"},

    // Activities and constraints.
    {"activity with the nine required keys", &outcome<Activity>,
     R"({"id":1,"projectId":2,"code":"A","name":"n","kind":"Task","status":"NotStarted","originalDurationHrs":8,"remainingDurationHrs":0,"drivingPath":false})",
     "ok"},
    {"activity without drivingPath", &outcome<Activity>,
     R"({"id":1,"projectId":2,"code":"A","name":"n","kind":"Task","status":"NotStarted","originalDurationHrs":8,"remainingDurationHrs":0})",
     "missing field `drivingPath`"},
    {"activity without code and status", &outcome<Activity>,
     R"({"id":1,"projectId":2,"name":"n","kind":"Task","originalDurationHrs":8,"remainingDurationHrs":0,"drivingPath":false})",
     "missing field `code`"},
    {"activity duration null", &outcome<Activity>,
     R"({"id":1,"projectId":2,"code":"A","name":"n","kind":"Task","status":"NotStarted","originalDurationHrs":null,"remainingDurationHrs":0,"drivingPath":false})",
     "invalid type: null, expected f64"},
    {"activity kind in lower case", &outcome<Activity>,
     R"({"id":1,"projectId":2,"code":"A","name":"n","kind":"task","status":"NotStarted","originalDurationHrs":8,"remainingDurationHrs":0,"drivingPath":false})",
     "unknown variant `task`, expected one of `Task`, `ResourceDependent`, `StartMilestone`, `FinishMilestone`, "
     "`LevelOfEffort`, `WbsSummary`, `Unknown`"},
    {"activity status a P6 code", &outcome<Activity>,
     R"({"id":1,"projectId":2,"code":"A","name":"n","kind":"Task","status":"TK_Active","originalDurationHrs":8,"remainingDurationHrs":0,"drivingPath":false})",
     "unknown variant `TK_Active`, expected one of `NotStarted`, `InProgress`, `Completed`"},
    {"activity kind null", &outcome<Activity>,
     R"({"id":1,"projectId":2,"code":"A","name":"n","kind":null,"status":"NotStarted","originalDurationHrs":8,"remainingDurationHrs":0,"drivingPath":false})",
     "expected value"},
    {"activity array of 35", &outcome<Activity>,
     R"([1,2,null,null,null,"A","n","Task","NotStarted",null,null,8,0,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,false,null,null,null])",
     "invalid length 35, expected struct Activity with 36 elements"},
    {"activity array of 36", &outcome<Activity>,
     R"([1,2,null,null,null,"A","n","Task","NotStarted",null,null,8,0,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,false,null,null,null,null])",
     "ok"},
    {"constraint null", &outcome<std::optional<Constraint>>, "null", "ok"},
    {"constraint without date", &outcome<Constraint>, R"({"kind":"StartOn","p6Code":"CS_MSO"})", "ok"},
    {"constraint without p6Code", &outcome<Constraint>, R"({"kind":"StartOn"})", "missing field `p6Code`"},
    {"constraint without kind and p6Code", &outcome<Constraint>, R"({"date":null})", "missing field `kind`"},
    {"constraint array of two", &outcome<Constraint>, R"(["StartOn",null])",
     "invalid length 2, expected struct Constraint with 3 elements"},
    {"constraint a number", &outcome<Constraint>, "3", "invalid type: integer `3`, expected struct Constraint"},
    {"constraint kind unknown spelling", &outcome<Constraint>, R"({"kind":"CS_MSO","p6Code":"CS_MSO"})",
     "unknown variant `CS_MSO`, expected one of `StartOn`, `StartOnOrAfter`, `StartOnOrBefore`, `FinishOn`, "
     "`FinishOnOrAfter`, `FinishOnOrBefore`, `MandatoryStart`, `MandatoryFinish`, `AsLateAsPossible`, `Unknown`"},

    // Resources, rates, assignments, expenses.
    {"resource without three optionals", &outcome<Resource>,
     R"({"id":1,"shortName":"R","name":"n","kind":"RT_Labor","active":true})", "ok"},
    {"resource without active", &outcome<Resource>, R"({"id":1,"shortName":"R","name":"n","kind":"RT_Labor"})",
     "missing field `active`"},
    {"resource without id and name", &outcome<Resource>, R"({"shortName":"R","kind":"RT_Labor","active":true})",
     "missing field `id`"},
    {"resource kind twice", &outcome<Resource>, R"({"id":1,"kind":"a","kind":"a"})", "duplicate field `kind`"},
    {"resource array of seven", &outcome<Resource>, R"([1,null,null,"R","n","RT_Labor",null])",
     "invalid length 7, expected struct Resource with 8 elements"},
    {"rate with ResourceId in another case", &outcome<ResourceRate>, R"({"id":1,"ResourceId":2})",
     "missing field `resourceId`"},
    {"rate costPerQty null", &outcome<ResourceRate>, R"({"id":1,"resourceId":2,"costPerQty":null})", "ok"},
    {"assignment array of eleven", &outcome<ResourceAssignment>, R"([1,2,3,null,null,0,0,0,0,0,0])",
     "invalid length 11, expected struct ResourceAssignment with 12 elements"},
    {"assignment budgetedCost null", &outcome<ResourceAssignment>, R"([1,2,3,null,null,0,0,0,null,0,0,null])",
     "invalid type: null, expected f64"},
    {"expense budgetedCost null", &outcome<Expense>, R"([1,2,3,"e",null,0,0])", "invalid type: null, expected f64"},

    // Codes and user fields.
    {"code type with three keys", &outcome<ActivityCodeType>, R"({"id":1,"name":"t","seq":0})", "ok"},
    {"code assignment without projectId", &outcome<ActivityCodeAssignment>, R"({"activityId":1,"typeId":2,"codeId":3})",
     "missing field `projectId`"},
    {"code without typeId and value", &outcome<ActivityCode>, R"({"id":1,"description":"d","seq":0})",
     "missing field `typeId`"},
    {"code seq 2.0", &outcome<ActivityCode>, R"({"id":1,"typeId":1,"value":"v","description":"d","seq":2.0})",
     "invalid type: floating point `2.0`, expected i64"},
    {"code array of five", &outcome<ActivityCode>, R"([1,2,null,"v","d"])",
     "invalid length 5, expected struct ActivityCode with 6 elements"},
    {"code array of six with a null parent", &outcome<ActivityCode>, R"([1,2,null,"v","d",3])", "ok"},
    {"code array of six with a null value", &outcome<ActivityCode>, R"([1,2,null,null,"d",3])",
     "invalid type: null, expected a string"},
    {"udf type list element a string", &outcome<std::vector<UdfType>>, R"(["x"])",
     "invalid type: string \"x\", expected struct UdfType"},
    {"udf type list element null", &outcome<std::vector<UdfType>>, "[null]",
     "invalid type: null, expected struct UdfType"},
    {"udf value with two keys", &outcome<UdfValue>, R"({"typeId":1,"foreignId":2})", "ok"},
};

// Each row becomes a test of its own, numbered by its place in the table. Inserting a row shifts
// the numbers behind it, so identify a failure by its description rather than its number.
INSTANTIATE_TEST_SUITE_P(Cases, RecordReading, ::testing::ValuesIn(kCases));

// Covers the two directions together: an object may leave optional keys out, but the writer puts
// every key back in field order, with null for what is empty. The comparison uses the whole text,
// so a new, renamed or moved field has to be changed here too.
TEST(RecordJson, ActivityWithNineKeysReadsTheRestAsNoneAndWritesAll36) {
  auto a = read_text<Activity>(activity_with(""));
  // Stops the test on a failed read, since the lines below dereference the result; the error text
  // is printed to show why.
  ASSERT_TRUE(a.ok()) << a.error().text();
  // The input holds the integer 8, which a floating-point field accepts.
  EXPECT_EQ(a->original_duration_hrs, 8.0);
  EXPECT_FALSE(a->wbs_id);
  EXPECT_FALSE(a->primary_constraint);
  const std::string text = written(*a);
  // The durations come out as 8.0 and 0.0 although they were read from 8 and 0: the writer formats
  // the stored double and does not remember how the input spelled it.
  EXPECT_EQ(text,
            R"({"id":1,"projectId":2,"wbsId":null,"calendarId":null,"primaryResourceId":null,"code":"A","name":"n",)"
            R"("kind":"Task","status":"NotStarted","durationType":null,"percentCompleteType":null,)"
            R"("originalDurationHrs":8.0,"remainingDurationHrs":0.0,"physicalPercentComplete":null,)"
            R"("actualStart":null,"actualFinish":null,"earlyStart":null,"earlyFinish":null,"lateStart":null,)"
            R"("lateFinish":null,"plannedStart":null,"plannedFinish":null,"remainingEarlyStart":null,)"
            R"("remainingEarlyFinish":null,"expectedFinish":null,"suspendDate":null,"resumeDate":null,)"
            R"("totalFloatHrs":null,"freeFloatHrs":null,"primaryConstraint":null,"secondaryConstraint":null,)"
            R"("drivingPath":false,"floatPath":null,"floatPathOrder":null,"priority":null,"guid":null})");
}

// Keys the record does not know are passed over whatever their value, nested arrays and objects
// included. Known keys must match in case as well, so a misspelled key is not an error but simply
// leaves its field unset.
TEST(RecordJson, UnknownKeysAreSkippedAndKeysCompareExactly) {
  auto a = read_text<Activity>(activity_with(R"(,"WbsId":5,"extra":{"a":[1,{"b":null}]},"more":[[[]]])"));
  ASSERT_TRUE(a.ok()) << a.error().text();
  // "WbsId" differs from "wbsId" only in its first letter. Under a comparison that ignored case
  // the field would hold 5 here.
  EXPECT_FALSE(a->wbs_id);
  // The duplicate check applies to a first null as well.
  auto dup = read_text<Activity>(activity_with(R"(,"totalFloatHrs":null,"totalFloatHrs":1)"));
  // The first value is null and leaves the optional empty, so the reader cannot detect a repeat by
  // asking whether the field has a value; it has to remember that the key was seen.
  ASSERT_FALSE(dup.ok());
  EXPECT_EQ(without_position(dup.error().message), "duplicate field `totalFloatHrs`");
}

// Follows constraints and enumerations through their alternative spellings: a constraint as an
// object or as an array, an enumeration as a string or as an object with one key whose value is
// null. The writer uses a single spelling for each, so the output can differ from the input while
// the record stays equal.
TEST(RecordJson, ConstraintsKeepTheirCodeAndOneKeyEnumerationsRead) {
  auto a = read_text<Activity>(activity_with(
      R"(,"primaryConstraint":{"kind":"Unknown","date":null,"p6Code":"cs_mso"},)"
      R"("secondaryConstraint":["StartOnOrAfter","2024-03-05T08:00:00","CS_MSOA"],"kind":{"Task":null})"));
  // The second "kind" would be valid by itself, and both constraints before it are well formed, so
  // the repeated key is the only thing that can fail.
  ASSERT_FALSE(a.ok());  // "kind" given twice
  EXPECT_EQ(without_position(a.error().message), "duplicate field `kind`");

  // The same constraints again, now with "kind" given once and in its object form, so the read
  // goes through and the fields can be inspected.
  auto b = read_text<Activity>(
      R"({"id":1,"projectId":2,"code":"A","name":"n","kind":{"FinishMilestone":null},"status":"Completed",)"
      R"("originalDurationHrs":8,"remainingDurationHrs":0,"drivingPath":true,)"
      R"("primaryConstraint":{"kind":"Unknown","date":null,"p6Code":"cs_mso"},)"
      R"("secondaryConstraint":["StartOnOrAfter","2024-03-05T08:00:00","CS_MSOA"]})");
  ASSERT_TRUE(b.ok()) << b.error().text();
  // The object {"FinishMilestone":null} reads exactly like the string "FinishMilestone".
  EXPECT_EQ(b->kind, ActivityKind::FinishMilestone);
  ASSERT_TRUE(b->primary_constraint);
  EXPECT_EQ(b->primary_constraint->kind, ConstraintKind::Unknown);
  // The code stays as it was given, lower case included, even though the kind is Unknown. Deriving
  // it from the kind on writing would lose the original text.
  EXPECT_EQ(b->primary_constraint->p6_code, "cs_mso");
  // Tests the outer optional before the inner one; the && keeps an empty constraint from being
  // dereferenced, and the next check relies on both.
  ASSERT_TRUE(b->secondary_constraint && b->secondary_constraint->date);
  EXPECT_EQ(b->secondary_constraint->date->hour, 8);
  const std::string text = written(*b);
  // Read as a one-key object, written as a plain string.
  EXPECT_NE(text.find(R"("kind":"FinishMilestone")"), std::string::npos);
  EXPECT_NE(text.find(R"("primaryConstraint":{"kind":"Unknown","date":null,"p6Code":"cs_mso"})"), std::string::npos);
  // Read as an array of three, written as an object with its keys named; the order kind, date,
  // p6Code is the same in both forms.
  EXPECT_NE(
      text.find(R"("secondaryConstraint":{"kind":"StartOnOrAfter","date":"2024-03-05T08:00:00","p6Code":"CS_MSOA"})"),
      std::string::npos);
  // Reading the written text back must give an equal record, which also covers the fields that are
  // not inspected one by one above.
  auto again = read_text<Activity>(text);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(*again, *b);
}

// In the array form only the position tells the two activities apart: id, successor, predecessor,
// the two project ids, kind, lag. Reversing successor and predecessor would still parse but turn
// the link around, so the test uses different numbers for them.
TEST(RecordJson, RelationshipArrayFormListsTheSuccessorFirst) {
  auto r = read_text<Relationship>(R"([10,20,30,1,1,"FS",8])");
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(r->id, 10);
  // The second element, 20, is the successor and the third, 30, the predecessor.
  EXPECT_EQ(r->successor_id, 20);
  EXPECT_EQ(r->predecessor_id, 30);
  EXPECT_EQ(r->lag_hrs, 8.0);
  // The object form keeps the order of the array form, so the two layouts have to be changed
  // together.
  EXPECT_EQ(
      written(*r),
      R"({"id":10,"successorId":20,"predecessorId":30,"projectId":1,"predecessorProjectId":1,"kind":"FS","lagHrs":8.0})");
  // A round trip with negative and zero integers and a negative, fractional lag. The value -2.5 is
  // exact in binary, so comparing for equality is sound.
  Relationship lead{-5, 0, 7, 0, 3, RelationshipKind::SF, -2.5};
  auto back = read_text<Relationship>(written(lead));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, lead);
}

// Reads a calendar that mixes both forms of a work period, lists its exception dates out of order
// and repeats one of them. The output has to show one uniform form: periods as objects with
// start_min first, exceptions by ascending date.
TEST(RecordJson, CalendarWeekAndExceptionsWriteInOrder) {
  auto c = read_text<Calendar>(
      R"({"id":7,"name":"Std","kind":"CA_Base","isDefault":true,"hoursPerDay":8,)"
      R"("week":[[],[[480,720],{"end_min":1020,"start_min":780}],[],[],[],[],[]],)"
      R"("exceptions":{"2024-12-25":[],"2024-01-01":[[480,600]],"2024-12-25":[[60,120]]},"parseWarnings":["w"]})");
  ASSERT_TRUE(c.ok()) << c.error().text();
  EXPECT_FALSE(c->project_id);
  EXPECT_FALSE(c->hours_per_week);
  // Three entries are given but only two dates. Unlike a repeated record key, a repeated key
  // inside a map is not an error.
  ASSERT_EQ(c->exceptions.size(), 2u);
  // 1 January stands second in the input yet comes first here, so iteration follows the date and
  // not the input. The extra parentheses are needed because the commas inside the braces would
  // otherwise split the macro's arguments.
  EXPECT_EQ(c->exceptions.begin()->first, (LocalDate{2024, 1, 1}));
  // The empty list given first for 25 December is replaced, not merged.
  EXPECT_EQ(c->exceptions.rbegin()->second, (std::vector<WorkPeriod>{{60, 120}}));  // the later list wins
  // The second period of the Monday-like slot at index 1 was given with end_min before start_min;
  // the written order is fixed regardless. Absent optionals such as projectId appear as null.
  EXPECT_EQ(
      written(*c),
      R"({"id":7,"name":"Std","kind":"CA_Base","projectId":null,"baseCalendarId":null,"isDefault":true,)"
      R"("hoursPerDay":8.0,"hoursPerWeek":null,)"
      R"("week":[[],[{"start_min":480,"end_min":720},{"start_min":780,"end_min":1020}],[],[],[],[],[]],)"
      R"("exceptions":{"2024-01-01":[{"start_min":480,"end_min":600}],"2024-12-25":[{"start_min":60,"end_min":120}]},)"
      R"("parseWarnings":["w"]})");
  // An empty exception list is a non-working date, distinct from no entry.
  Calendar empty_day;
  // Assigning the empty braces creates the map entry, and with it the date, while its list stays
  // empty.
  empty_day.exceptions[LocalDate{2024, 5, 1}] = {};
  auto back = read_text<Calendar>(written(empty_day));
  ASSERT_TRUE(back.ok());
  // Looks for the key itself. A writer that dropped empty lists would give 0 here and turn the
  // date back into an ordinary weekday.
  EXPECT_EQ(back->exceptions.count(LocalDate{2024, 5, 1}), 1u);
  EXPECT_EQ(*back, empty_day);
}

// The raw options form a map from text to text. Its keys are sorted by byte value, so capitals
// come before small letters: B is 0x42, a is 0x61 and b is 0x62. "b" and "B" are therefore two
// separate entries.
TEST(RecordJson, RawOptionsAreOrderedByBytesAndALaterKeyWins) {
  auto o = read_text<ScheduleOptions>(R"({"projectId":1,"raw":{"b":"1","B":"2","a":"3","a":"4"}})");
  ASSERT_TRUE(o.ok()) << o.error().text();
  // "a" was given as 3 and then as 4, and only 4 is left. The order B, a, b does not depend on the
  // order of the input, which keeps the output the same for equal records.
  EXPECT_EQ(written(*o),
            R"({"projectId":1,"retainedLogic":null,"progressOverride":null,"lagCalendar":null,"floatType":null,)"
            R"("openCritical":null,"outerDependType":null,"useExpectedEnd":null,"multipleLongestPaths":null,)"
            R"("raw":{"B":"2","a":"4","b":"1"}})");
}

// JSON has no spelling for NaN or infinity, so the writer puts null in their place, and null reads
// back as an empty optional. The value is lost on the way, which is why these checks look at the
// single field instead of comparing whole records.
TEST(RecordJson, NonFiniteOptionalNumbersComeBackAsNone) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  Project p;
  p.short_name = "P";
  p.critical_float_hrs = inf;
  auto pb = read_text<Project>(written(p));
  ASSERT_TRUE(pb.ok());
  EXPECT_FALSE(pb->critical_float_hrs);

  // The fields are set by position; the fifth one, number, holds the NaN.
  UdfValue v{1, 2, std::nullopt, std::nullopt, nan, std::nullopt, std::nullopt};
  // Compares the text directly, to show that the null comes from the writer and not from a lenient
  // reader.
  EXPECT_EQ(written(v),
            R"({"typeId":1,"foreignId":2,"projectId":null,"text":null,"number":null,"date":null,"codeId":null})");
  auto vb = read_text<UdfValue>(written(v));
  ASSERT_TRUE(vb.ok());
  EXPECT_FALSE(vb->number);

  Resource r;
  // The negative infinity takes the same path as the positive one above.
  r.default_units_per_hr = -inf;
  auto rb = read_text<Resource>(written(r));
  ASSERT_TRUE(rb.ok());
  EXPECT_FALSE(rb->default_units_per_hr);
}

// An empty string and null are different values for an optional text: the first is present and
// empty, the second absent. The two inputs differ only in their last element.
TEST(RecordJson, OptionalTextsKeepTheEmptyString) {
  auto a = read_text<ResourceAssignment>(R"([1,2,0,null,null,0,0,0,0,0,0,""])");
  ASSERT_TRUE(a.ok()) << a.error().text();
  // Has to hold before the next line dereferences the optional.
  ASSERT_TRUE(a->resource_kind);
  EXPECT_EQ(*a->resource_kind, "");
  // The writer must keep the distinction as well; writing null for an empty text would make the
  // two cases equal after a round trip.
  EXPECT_NE(written(*a).find(R"("resourceKind":"")"), std::string::npos);
  auto b = read_text<ResourceAssignment>(R"([1,2,0,null,null,0,0,0,0,0,0,null])");
  ASSERT_TRUE(b.ok());
  EXPECT_FALSE(b->resource_kind);
}

// The conversion goes one way only: an integer is accepted for a floating-point field, whereas the
// table above refuses 12.0 and 2.0 for integer fields.
TEST(RecordJson, IntegerNumbersReadAsFloatsAndWriteInTheFloatForm) {
  auto v = read_text<UdfValue>(R"({"typeId":1,"foreignId":2,"number":2})");
  ASSERT_TRUE(v.ok());
  // An empty optional does not equal 2.0, so this also proves that the number is present.
  EXPECT_EQ(v->number, 2.0);
  EXPECT_NE(written(*v).find(R"("number":2.0)"), std::string::npos);
}

}  // namespace
}  // namespace norvo
