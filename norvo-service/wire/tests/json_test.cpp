/*
 * Pins how replies are written as text, how deep a value may nest, and how incoming and stored
 * text is parsed. Bad input is met differently by direction: the writer replaces it and still
 * produces text, parse_json_text returns an error with a message, and parse_stored_json gives
 * null. The depth tests build their values by loop, so the expected level counts follow from the
 * loop bounds.
 */
#include "norvo/wire/json.hpp"

#include <gtest/gtest.h>

#include "reply_check.hpp"

namespace norvo::wire {
namespace {

using testing::keys_in_byte_order;

TEST(ReplyText, ReplacesInvalidUtf8InsteadOfFailing) {
  Json reply = Json::object();
  reply["name"] = std::string("Pump \xE9 station\xFF");  // windows-1252 bytes that slipped through
  std::string text;
  ASSERT_NO_THROW(text = reply_text(reply));
  // Each bad byte becomes EF BF BD, the UTF-8 form of U+FFFD, and the valid space after \xE9 is
  // kept.
  EXPECT_EQ(text, "{\"name\":\"Pump \xEF\xBF\xBD station\xEF\xBF\xBD\"}");
}

TEST(ReplyText, CompactWithSortedKeysAndFloatForm) {
  Json reply = Json::object();
  reply["b"] = 5.0;
  reply["a"] = int64_t{5};
  reply["B"] = Json::array();
  reply["10"] = nullptr;
  reply["9"] = true;
  // Order is by byte, not by number or letter: "10" precedes "9" because '1' < '9', and "B"
  // precedes "a". The double keeps its ".0", so a reader can tell it from the integer.
  EXPECT_EQ(reply_text(reply), R"({"10":null,"9":true,"B":[],"a":5,"b":5.0})");
  EXPECT_TRUE(testing::value_keys_in_byte_order(reply));
}

TEST(ReplyCheck, FindsUnsortedKeysAtAnyDepth) {
  EXPECT_TRUE(keys_in_byte_order(R"({"a":[{"x":1,"y":{"activityId":1,"activityIds":[]}}],"b":2})"));
  EXPECT_FALSE(keys_in_byte_order(R"({"a":[{"y":1,"x":2}]})"));
  EXPECT_FALSE(keys_in_byte_order(R"({"b":1,"a":2})"));
  // A repeated key fails too, so the order must be strictly rising.
  EXPECT_FALSE(keys_in_byte_order(R"({"a":1,"a":2})"));
  EXPECT_FALSE(keys_in_byte_order(R"({"a":)"));
}

TEST(JsonDepth, MeasuresWithoutRecursion) {
  EXPECT_TRUE(json_depth_within(Json(5), 0));
  EXPECT_TRUE(json_depth_within(Json::array(), 1));
  EXPECT_FALSE(json_depth_within(Json::array(), 0));
  // Four levels: object, array, object, empty array. The scalar 1 adds none.
  const Json four = Json::parse(R"({"a":[1,{"b":[]}]})");
  EXPECT_TRUE(json_depth_within(four, 4));
  EXPECT_FALSE(json_depth_within(four, 3));
  Json deep = Json::array();
  // 200 wraps around the first empty array make 201 levels.
  for (int i = 0; i < 200; ++i) deep = Json::array({std::move(deep)});
  EXPECT_FALSE(json_depth_within(deep));
  EXPECT_TRUE(json_depth_within(deep, 201));
  EXPECT_FALSE(json_depth_within(deep, 200));
}

TEST(ParseJsonText, CapsNestingBeforeBuilding) {
  std::string deep(100000, '[');
  deep += std::string(100000, ']');
  auto r = parse_json_text(deep);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "JSON text nests deeper than 128 levels");
  // Brackets inside strings do not count.
  auto s = parse_json_text("{\"a\":\"" + std::string(500, '[') + "\"}");
  ASSERT_TRUE(s.ok());
  EXPECT_EQ((*s)["a"].get<std::string>().size(), 500u);
}

TEST(ParseJsonText, KeepsNumberForms) {
  // The last number is 2^64, one past the largest uint64_t, so it can only be kept as a float.
  auto r = parse_json_text(R"({"i":5,"f":5.0,"n":-3,"big":18446744073709551616})");
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE((*r)["i"].is_number_unsigned());
  EXPECT_TRUE((*r)["f"].is_number_float());
  // nlohmann's is_number_integer is also true for unsigned values, hence the second half of the
  // check.
  EXPECT_TRUE((*r)["n"].is_number_integer() && !(*r)["n"].is_number_unsigned());
  EXPECT_TRUE((*r)["big"].is_number_float());
}

TEST(ParseJsonText, ReportsMalformedText) {
  auto r = parse_json_text("{\"a\":");
  ASSERT_FALSE(r.ok());
  // rfind with position 0 tests the prefix only, which leaves the rest of the parser's wording
  // free.
  EXPECT_EQ(r.error().message.rfind("parse error", 0), 0u) << r.error().message;
}

TEST(ParseStoredJson, NullWhenMissingOrUnreadable) {
  EXPECT_TRUE(parse_stored_json(std::string_view("{")).is_null());
  EXPECT_TRUE(parse_stored_json(std::optional<std::string>{}).is_null());
  EXPECT_TRUE(parse_stored_json(std::string_view("\"\xFF\"")).is_null());
  EXPECT_EQ(parse_stored_json(std::string_view(R"({"x":[1,2]})")), Json::parse(R"({"x":[1,2]})"));
}

}  // namespace
}  // namespace norvo::wire
