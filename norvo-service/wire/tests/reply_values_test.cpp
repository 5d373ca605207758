/*
 * Builds small reply values with the makers of the wire code and compares their text with literal
 * JSON. The text comes from `text_of`, so a changed number form, key order or treatment of absent
 * values shows as a differing string. The tests share no state and can run in any order. The last
 * one needs no JSON: it checks how a string is cut to a number of characters.
 */
#include "norvo/wire/reply_values.hpp"

#include <array>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "reply_check.hpp"

namespace norvo::wire {
namespace {

using testing::text_of;

TEST(ReplyValues, AddOrderPlaysNoPart) {
  Json a = Json::object();
  json_field_value(a, "totalFloatDays", json_number(1.5));
  json_field_string(a, "activityId", "A7");
  json_field_opt_string(a, "p6Finish", std::nullopt);
  json_field_bool(a, "critical", true);
  Json b = Json::object();
  json_field_bool(b, "critical", true);
  json_field_opt_string(b, "p6Finish", std::nullopt);
  json_field_string(b, "activityId", "A7");
  json_field_value(b, "totalFloatDays", json_number(1.5));
  EXPECT_EQ(text_of(a), text_of(b));
  EXPECT_EQ(text_of(a), R"({"activityId":"A7","critical":true,"p6Finish":null,"totalFloatDays":1.5})");
}

TEST(ReplyValues, DigitsThenUpperThenLower) {
  // Keys compare as bytes, not as numbers: "10" stands before "9" because '1' is less than '9'.
  // The integers given become doubles and print with a decimal.
  const Json o = json_object_from_f64_map({{"b", 1}, {"a", 2}, {"B", 3}, {"9", 4}, {"10", 5}});
  EXPECT_EQ(text_of(o), R"({"10":5.0,"9":4.0,"B":3.0,"a":2.0,"b":1.0})");
}

TEST(ReplyValues, NumberForms) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(text_of(json_array_from_values({json_number(3), json_number(std::nan("")), json_number(inf),
                                            json_number(-inf), json_number(-0.0), json_number(2.5)})),
            "[3.0,null,null,null,0.0,2.5]");
  EXPECT_TRUE(json_number(3).is_number_float());
  const Json map = json_object_from_f64_map({{"nan", std::nan("")}, {"whole", 3}});
  EXPECT_EQ(text_of(map), R"({"nan":null,"whole":3.0})");
}

TEST(ReplyValues, AbsentOptionalsAreNullAndEmptyListsAreArrays) {
  Json o = Json::object();
  json_field_opt_string(o, "text", std::nullopt);
  json_field_opt_string(o, "given", std::string());
  // An empty list and an empty string are values and keep their own forms; just the absent
  // optional turns into null.
  json_field_value(o, "names", json_string_array({}));
  json_field_value(o, "values", json_array_from_values({}));
  EXPECT_EQ(text_of(o), R"({"given":"","names":[],"text":null,"values":[]})");
  EXPECT_EQ(json_opt_string(std::nullopt), Json(nullptr));
}

TEST(ReplyValues, DatesAndDateTimes) {
  EXPECT_EQ(text_of(json_datetime(LocalDateTime{2024, 3, 1, 8, 0, 0, 250'000'000})), R"("2024-03-01T08:00:00.250")");
  EXPECT_EQ(text_of(json_date(LocalDate{2024, 3, 1})), R"("2024-03-01")");
  // A year above 9999 gets a plus sign, and a short one is padded to four digits, so 5 becomes
  // 0005.
  EXPECT_EQ(text_of(json_array_from_values({json_date(LocalDate{10000, 1, 1}), json_date(LocalDate{5, 6, 7})})),
            R"(["+10000-01-01","0005-06-07"])");
}

TEST(ReplyValues, ValueMakersCopyAsTheyAre) {
  // Parsing keeps 1 an integer and 2.0 a float, and both forms must survive the copy; the inner
  // keys b and a come out sorted.
  const Json stored = Json::parse(R"({"z":[1,2.0,{"b":null,"a":"x"}]})");
  EXPECT_EQ(text_of(json_array_from_values({stored, Json(5)})), R"([{"z":[1,2.0,{"a":"x","b":null}]},5])");
  EXPECT_EQ(text_of(json_object_from_value_map({{"k", stored}})), R"({"k":{"z":[1,2.0,{"a":"x","b":null}]}})");
  EXPECT_EQ(text_of(json_string_array({"a", "b"})), R"(["a","b"])");
  EXPECT_EQ(text_of(json_string_array({})), "[]");
}

TEST(ReplyValues, WorkWeek) {
  std::array<std::vector<WorkPeriod>, 7> week{};
  // One day is filled. The other six must still print as empty arrays, since a day is known by its
  // position alone.
  week[1] = {{480, 720}, {780, 1020}};
  EXPECT_EQ(text_of(work_week_to_json(week)), "[[],[[480,720],[780,1020]],[],[],[],[],[]]");
  EXPECT_EQ(text_of(work_periods_to_json({})), "[]");
}

TEST(ReplyValues, TakeChars) {
  EXPECT_EQ(take_chars("abc", 2), "ab");
  EXPECT_EQ(take_chars("abc", 10), "abc");
  // Characters are counted, not bytes: the first two take three bytes here, as the accented letter
  // has two.
  EXPECT_EQ(take_chars("\xC3\xA9t\xC3\xA9", 2), "\xC3\xA9t");
  EXPECT_EQ(take_chars("\xE2\x82\xAC\xE2\x82\xAC", 1), "\xE2\x82\xAC");
  EXPECT_EQ(take_chars("\xE2\x82", 1), "\xE2");  // a cut sequence counts byte by byte
}

}  // namespace
}  // namespace norvo::wire
