// The schedule payload as a whole: the document's keys, its two forms and the errors of reading it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "norvo/model/schedule_json.hpp"

namespace norvo {
namespace {

// The exact output for an empty schedule, with no blanks between tokens. It is also the base for
// other inputs below, and the columns 407 and 391 in the error table follow from its length of 405
// characters, so changing a key here moves those numbers.
constexpr const char* kEmptySchedule =
    R"({"source":{"kind":"xer","fileName":null,"p6Version":null,"exportDate":null,"exportUser":null,)"
    R"("databaseName":null,"currency":null,"sha256":null},"projects":[],"scheduleOptions":[],"calendars":[],)"
    R"("wbs":[],"activities":[],"relationships":[],"resources":[],"resourceRates":[],"assignments":[],)"
    R"("codeTypes":[],"codes":[],"codeAssignments":[],"udfTypes":[],"udfValues":[],"expenses":[],"tables":[],)"
    R"("warnings":[]})";

// The same schedule by position: the source first, then one empty list for each of the other
// seventeen keys. The source stays an object, so the two forms may be mixed within one document.
constexpr const char* kEmptyArrayForm = R"([{"kind":"xer"},[],[],[],[],[],[],[],[],[],[],[],[],[],[],[],[],[]])";

// The value both constants above stand for; only the source kind differs from a default schedule.
Schedule empty_schedule() {
  Schedule s;
  s.source.kind = "xer";
  return s;
}

// Unlike the helper for single records, this keeps the position in the message, since the columns
// are part of what is tested.
std::string error_of(std::string_view text) {
  auto r = schedule_from_json(text);
  return r ? "ok" : r.error().message;
}

TEST(ScheduleJson, EmptyScheduleIsTheEighteenKeysInOrder) {
  EXPECT_EQ(write_schedule_json(empty_schedule()), kEmptySchedule);
  auto back = schedule_from_json(kEmptySchedule);
  ASSERT_TRUE(back.ok()) << back.error().text();
  EXPECT_EQ(*back, empty_schedule());
}

// "warnings" comes first and "source" last, the reverse of the written order, and blanks surround
// the document. The two projects use different forms within one list.
TEST(ScheduleJson, KeysInAnyOrderAndUnknownKeysOfAnyShapeRead) {
  const std::string text =
      R"( {"warnings":["w"],"extra":{"deep":[1,2,{"x":[null,true,"s",-1.5e3]}]},"tables":[],"expenses":[],)"
      R"("udfValues":[],"udfTypes":[],"codeAssignments":[],"codes":[],"codeTypes":[],"assignments":[],)"
      R"("resourceRates":[],"resources":[],"relationships":[],"activities":[],"wbs":[],"calendars":[],)"
      R"("scheduleOptions":[],"projects":[{"id":1,"shortName":"A"},[2,"B",null,null,null,null,null,null,null,null,null,null,null]],)"
      "\"source\":{\"kind\":\"xer\"}} \n\r\t ";
  auto s = schedule_from_json(text);
  ASSERT_TRUE(s.ok()) << s.error().text();
  ASSERT_EQ(s->projects.size(), 2u);
  EXPECT_EQ(s->projects[1].short_name, "B");
  EXPECT_EQ(s->warnings, std::vector<std::string>{"w"});
}

TEST(ScheduleJson, ArrayFormReadsTheSameSchedule) {
  auto s = schedule_from_json(kEmptyArrayForm);
  ASSERT_TRUE(s.ok()) << s.error().text();
  EXPECT_EQ(*s, empty_schedule());
}

// The unknown value is 5000 arrays deep. Skipping it must neither hit a nesting limit nor fail on
// the depth.
TEST(ScheduleJson, DeepNestingUnderAnUnknownKeyIsSkipped) {
  std::string deep(5000, '[');
  deep += std::string(5000, ']');
  std::string text = kEmptySchedule;
  // Position 1 is just behind the opening brace, so the added comma separates the new key from
  // "source".
  text.insert(1, "\"junk\":" + deep + ",");
  EXPECT_EQ(error_of(text), "ok");
}

struct ErrorCase {
  const char* what;
  // An owning string, because some rows assemble their input at run time.
  std::string input;
  const char* expected;  // the whole message, position included
};

class ScheduleJsonErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ScheduleJsonErrors, ReportTheFirstErrorWithItsPosition) {
  EXPECT_EQ(error_of(GetParam().input), GetParam().expected) << GetParam().what;
}

// Works only for a key that holds an empty list and is followed by another key. For an unknown
// key, find returns npos and erase throws std::out_of_range.
std::string without_key(const std::string& key) {
  std::string text = kEmptySchedule;
  const std::string needle = "\"" + key + "\":[]";
  auto at = text.find(needle);
  text.erase(at, needle.size() + 1);  // and the comma after it
  return text;
}

const ErrorCase kErrors[] = {
    {"empty text", "", "EOF while parsing a value at line 1 column 0"},
    {"null", "null", "invalid type: null, expected struct Schedule at line 1 column 4"},
    {"a number", "5", "invalid type: integer `5`, expected struct Schedule at line 1 column 1"},
    {"trailing characters", std::string(kEmptySchedule) + " x", "trailing characters at line 1 column 407"},
    {"projects twice", R"({"projects":[],"projects":5})", "duplicate field `projects` at line 1 column 25"},
    {"no expenses", without_key("expenses"), "missing field `expenses` at line 1 column 391"},
    {"no source and no warnings", R"({"projects":[]})", "missing field `source` at line 1 column 15"},
    {"warnings null", R"({"warnings":null})", "invalid type: null, expected a sequence at line 1 column 16"},
    {"array form of 17", R"([{"kind":"xer"},[],[],[],[],[],[],[],[],[],[],[],[],[],[],[],[]])",
     "invalid length 17, expected struct Schedule with 18 elements at line 1 column 64"},
    {"array form of 19", R"([{"kind":"xer"},[],[],[],[],[],[],[],[],[],[],[],[],[],[],[],[],[],[]])",
     "trailing characters at line 1 column 68"},
    {"array form with a trailing comma", R"([{"kind":"xer"},[],[],[],[],[],[],[],[],[],[],[],[],[],[],[],[],[],])",
     "trailing comma at line 1 column 68"},
    {"array form cut short", R"([{"kind":"xer"},[],[],[],[],[],[],[],[],[],[],[],[],[],[],[],[],[])",
     "EOF while parsing a list at line 1 column 66"},
    {"a key that is no string", R"({5:1})", "key must be a string at line 1 column 2"},
    {"a key without its colon", R"({"source" 1})", "expected `:` at line 1 column 11"},
    {"a lone comma before the brace", R"({"source":{"kind":"x"},})", "trailing comma at line 1 column 24"},
    {"an error on a later line", "{\n\"projects\":[{\"id\":1.5}]}",
     "invalid type: floating point `1.5`, expected i64 at line 2 column 21"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScheduleJsonErrors, ::testing::ValuesIn(kErrors));

// Quotes, backslashes and control characters are escaped; the slash, the two UTF-8 bytes of é and
// 0x7F pass through unchanged.
TEST(ScheduleJson, TextsAreEscapedOnlyWhereNeeded) {
  Schedule s = empty_schedule();
  s.warnings = {"q\" b\\ n\n t\t \x01 / \xC3\xA9 \x7F"};
  const std::string text = write_schedule_json(s);
  EXPECT_NE(text.find(R"("warnings":["q\" b\\ n\n t\t \u0001 / )"
                      "\xC3\xA9 \x7F"
                      R"("])"),
            std::string::npos)
      << text;
  auto back = schedule_from_json(text);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back->warnings, s.warnings);
}

TEST(ScheduleJson, NumbersAndDateTimesUseThePayloadForms) {
  Schedule s = empty_schedule();
  // The values sit on both sides of the change to exponent form: 1e15 is written out and 1e16 is
  // not, 0.00001 is written out and 0.000001 becomes 1e-6.
  const double values[] = {8, 0.1, 1500.25, 1e15, 1e16, 0.00001, 0.000001, -0.0};
  for (double v : values) {
    Relationship r;
    r.lag_hrs = v;
    s.relationships.push_back(r);
  }
  Activity a;
  // The last member counts nanoseconds. The fraction is written with three, six or nine digits,
  // whichever is the shortest that loses nothing, and left out when zero.
  a.early_start = LocalDateTime{2024, 3, 5, 8, 0, 0, 500'000'000};
  a.early_finish = LocalDateTime{2024, 3, 5, 8, 0, 0, 1'000};
  a.late_start = LocalDateTime{2024, 3, 5, 8, 0, 0, 1};
  a.late_finish = LocalDateTime{2024, 3, 5, 8, 0, 0, 0};
  s.activities.push_back(a);
  const std::string text = write_schedule_json(s);
  // The closing brace, right behind the last key, makes the search match the whole number and not
  // just its beginning.
  for (const char* form : {"8.0", "0.1", "1500.25", "1000000000000000.0", "1e+16", "0.00001", "1e-6", "-0.0"})
    EXPECT_NE(text.find(std::string("\"lagHrs\":") + form + "}"), std::string::npos) << form;
  EXPECT_NE(text.find(R"("earlyStart":"2024-03-05T08:00:00.500")"), std::string::npos);
  EXPECT_NE(text.find(R"("earlyFinish":"2024-03-05T08:00:00.000001")"), std::string::npos);
  EXPECT_NE(text.find(R"("lateStart":"2024-03-05T08:00:00.000000001")"), std::string::npos);
  EXPECT_NE(text.find(R"("lateFinish":"2024-03-05T08:00:00")"), std::string::npos);
  auto back = schedule_from_json(text);
  ASSERT_TRUE(back.ok()) << back.error().text();
  EXPECT_EQ(*back, s);
  // Needed besides the equality above, because -0.0 == 0.0 holds and a lost sign would go
  // unnoticed.
  EXPECT_TRUE(std::signbit(back->relationships.back().lag_hrs));
}

// This overload stops after the schedule and leaves the rest to the caller, whereas the text
// overload refuses anything but blanks there.
TEST(ScheduleJson, ReaderOverloadLeavesTheReaderBehindTheSchedule) {
  const std::string text = std::string(kEmptySchedule) + ", 42";
  json::JsonTextReader reader(text);
  auto s = schedule_from_json(reader);
  ASSERT_TRUE(s.ok()) << s.error().text();
  // The offset counts from zero, so it points at the comma.
  EXPECT_EQ(reader.offset(), std::string(kEmptySchedule).size());
}

}  // namespace
}  // namespace norvo
