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
  json_field_f64(a, "totalFloatDays", 1.5);
  json_field_i64(a, "activityId", 7);
  json_field_opt_datetime(a, "p6Finish", std::nullopt);
  json_field_i64_list(a, "activityIds", {1, 2});
  Json b = Json::object();
  json_field_i64_list(b, "activityIds", {1, 2});
  json_field_opt_datetime(b, "p6Finish", std::nullopt);
  json_field_i64(b, "activityId", 7);
  json_field_f64(b, "totalFloatDays", 1.5);
  EXPECT_EQ(text_of(a), text_of(b));
  EXPECT_EQ(text_of(a), R"({"activityId":7,"activityIds":[1,2],"p6Finish":null,"totalFloatDays":1.5})");
}

TEST(ReplyValues, DigitsThenUpperThenLower) {
  const Json o = json_object_from_f64_map({{"b", 1}, {"a", 2}, {"B", 3}, {"9", 4}, {"10", 5}});
  EXPECT_EQ(text_of(o), R"({"10":5.0,"9":4.0,"B":3.0,"a":2.0,"b":1.0})");
}

TEST(ReplyValues, NumberForms) {
  Json o = Json::object();
  json_field_f64(o, "whole", 3);
  json_field_f64(o, "nan", std::nan(""));
  json_field_f64(o, "inf", std::numeric_limits<double>::infinity());
  json_field_opt_f64(o, "ninf", -std::numeric_limits<double>::infinity());
  json_field_opt_f64(o, "none", std::nullopt);
  json_field_i64(o, "neg", -3);
  json_field_u64(o, "count", 3);
  json_field_f64_list(o, "list", {1, std::nan(""), 2.5});
  EXPECT_EQ(text_of(o),
            R"({"count":3,"inf":null,"list":[1.0,null,2.5],"nan":null,"neg":-3,"ninf":null,"none":null,"whole":3.0})");
  EXPECT_TRUE(o["whole"].is_number_float());
  EXPECT_TRUE(o["neg"].is_number_integer());
}

TEST(ReplyValues, AbsentOptionalsAreNullAndEmptyListsAreArrays) {
  Json o = Json::object();
  json_field_opt_string(o, "text", std::nullopt);
  json_field_opt_i64(o, "id", std::nullopt);
  json_field_opt_bool(o, "flag", std::nullopt);
  json_field_opt_datetime(o, "when", std::nullopt);
  json_field_string_list(o, "names", {});
  json_field_date_list(o, "days", {});
  json_field_f64_list(o, "values", {});
  EXPECT_EQ(text_of(o), R"({"days":[],"flag":null,"id":null,"names":[],"text":null,"values":[],"when":null})");
}

TEST(ReplyValues, DatesAndDateTimes) {
  Json o = Json::object();
  json_field_datetime(o, "at", LocalDateTime{2024, 3, 1, 8, 0, 0, 250'000'000});
  json_field_date(o, "day", LocalDate{2024, 3, 1});
  json_field_date_list(o, "days", {LocalDate{10000, 1, 1}, LocalDate{5, 6, 7}});
  EXPECT_EQ(text_of(o), R"({"at":"2024-03-01T08:00:00.250","day":"2024-03-01","days":["+10000-01-01","0005-06-07"]})");
  EXPECT_EQ(json_opt_datetime(std::nullopt), Json(nullptr));
}

TEST(ReplyValues, ValueMakersCopyAsTheyAre) {
  const Json stored = Json::parse(R"({"z":[1,2.0,{"b":null,"a":"x"}]})");
  EXPECT_EQ(text_of(json_array_from_values({stored, Json(5)})), R"([{"z":[1,2.0,{"a":"x","b":null}]},5])");
  EXPECT_EQ(text_of(json_object_from_value_map({{"k", stored}})), R"({"k":{"z":[1,2.0,{"a":"x","b":null}]}})");
  EXPECT_EQ(text_of(json_string_array({"a", "b"})), R"(["a","b"])");
  EXPECT_EQ(text_of(json_string_array({})), "[]");
}

TEST(ReplyValues, WorkWeek) {
  std::array<std::vector<WorkPeriod>, 7> week{};
  week[1] = {{480, 720}, {780, 1020}};
  EXPECT_EQ(text_of(work_week_to_json(week)), "[[],[[480,720],[780,1020]],[],[],[],[],[]]");
  EXPECT_EQ(text_of(work_periods_to_json({})), "[]");
}

TEST(ReplyValues, TakeChars) {
  EXPECT_EQ(take_chars("abc", 2), "ab");
  EXPECT_EQ(take_chars("abc", 10), "abc");
  EXPECT_EQ(take_chars("\xC3\xA9t\xC3\xA9", 2), "\xC3\xA9t");
  EXPECT_EQ(take_chars("\xE2\x82\xAC\xE2\x82\xAC", 1), "\xE2\x82\xAC");
  EXPECT_EQ(take_chars("\xE2\x82", 1), "\xE2");  // a cut sequence counts byte by byte
}

}  // namespace
}  // namespace norvo::wire
