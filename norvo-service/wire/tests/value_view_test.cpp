/*
 * Pins down the texts that describe a JSON value in an error, and the behaviour of JsonValueView,
 * which reads an already-parsed value through the pull-style calls of a value source. The
 * description supplies the "found" half of a message, the templates complete the sentence, and the
 * view's typed reads are held to the same wording. The container tests follow the required call
 * order: begin, then next_element or next_key before each item, and read_colon before a member's
 * value. The later tests run the shared list reader over the view and check its nesting limit.
 */
#include "norvo/wire/value_view.hpp"

#include <gtest/gtest.h>

#include "norvo/json/messages.hpp"
#include "norvo/model/record_engine.hpp"
#include "norvo/wire/wire_error.hpp"

namespace norvo::wire {
namespace {

TEST(DescribeValue, TableOfDescriptions) {
  struct Case {
    Json value;
    const char* text;
  };
  // Integers keep their form from -2^63 to 2^64-1; one more, 18446744073709551616, is a floating
  // point and prints rounded. Floating points print in plain digits from 0.0001 to 1e15 and with
  // an exponent at 1e-5 and 1e16, and a whole one keeps its ".0". The string with control
  // characters is built with an explicit length of 17, since its zero byte would otherwise end it
  // early. Letters outside ASCII are not escaped.
  const Case cases[] = {
      {Json(nullptr), "null"},
      {Json(true), "boolean `true`"},
      {Json(false), "boolean `false`"},
      {Json::parse("5"), "integer `5`"},
      {Json::parse("-5"), "integer `-5`"},
      {Json::parse("18446744073709551615"), "integer `18446744073709551615`"},
      {Json::parse("-9223372036854775808"), "integer `-9223372036854775808`"},
      {Json::parse("5.0"), "floating point `5.0`"},
      {Json::parse("1.5"), "floating point `1.5`"},
      {Json::parse("1e20"), "floating point `1e20`"},
      {Json::parse("18446744073709551616"), "floating point `1.8446744073709552e19`"},
      {Json::parse("1e-5"), "floating point `1e-5`"},
      {Json::parse("0.0001"), "floating point `0.0001`"},
      {Json::parse("-2.5e-7"), "floating point `-2.5e-7`"},
      {Json::parse("1e15"), "floating point `1000000000000000.0`"},
      {Json::parse("1e16"), "floating point `1e16`"},
      {Json::parse("-0.0"), "floating point `-0.0`"},
      {Json("500"), "string \"500\""},
      {Json(std::string("a\"b\\c\nd\re\tf\x01g\x1f"
                        "h\0i",
                        17)),
       "string \"a\\\"b\\\\c\\nd\\re\\tf\\u{1}g\\u{1f}h\\u{0}i\""},
      {Json("\xC3\xA9t\xC3\xA9"), "string \"\xC3\xA9t\xC3\xA9\""},
      {Json::array(), "sequence"},
      {Json::object(), "map"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe_value(c.value), c.text) << c.value.dump();
}

TEST(DescribeValue, Templates) {
  EXPECT_EQ(invalid_type(Json("500"), "usize").message, "invalid type: string \"500\", expected usize");
  EXPECT_EQ(invalid_value(Json(-1), "u64").message, "invalid value: integer `-1`, expected u64");
  EXPECT_EQ(invalid_length(3, "fewer elements in array").message, "invalid length 3, expected fewer elements in array");
  EXPECT_EQ(missing_field("target").message, "missing field `target`");
  EXPECT_EQ(json::duplicate_field_message("kind"), "duplicate field `kind`");
  // The number of spellings picks the phrase: one stands alone, two are joined by "or", and three
  // follow "one of" in the order given.
  const std::string_view one[] = {"set"};
  const std::string_view two[] = {"set", "delta"};
  const std::string_view three[] = {"set", "delta", "pct"};
  EXPECT_EQ(unknown_variant("add", one).message, "unknown variant `add`, expected `set`");
  EXPECT_EQ(unknown_variant("add", two).message, "unknown variant `add`, expected `set` or `delta`");
  EXPECT_EQ(unknown_variant("add", three).message, "unknown variant `add`, expected one of `set`, `delta`, `pct`");
}

TEST(JsonValueView, KeepsTheNumberForm) {
  const Json five = Json::parse("5"), five_f = Json::parse("5.0"), neg = Json::parse("-1");
  // Each is one past a limit: 9223372036854775808 is 2^63, just above the i64 range, and 65536 is
  // just above u16.
  const Json big = Json::parse("9223372036854775808"), small = Json::parse("65536");
  {
    // A whole value is not enough: 5.0 was written with a point, so the integer read refuses it by
    // type, while read_f64 below accepts it. Each case makes its own view, because a read leaves
    // the source behind its value.
    JsonValueView v(five_f);
    EXPECT_EQ(v.read_u64().error().message, "invalid type: floating point `5.0`, expected u64");
  }
  {
    JsonValueView v(five_f);
    EXPECT_EQ(*v.read_f64(), 5.0);
  }
  {
    JsonValueView v(five);
    EXPECT_EQ(*v.read_i64(), 5);
  }
  {
    JsonValueView v(neg);
    EXPECT_EQ(v.read_u64().error().message, "invalid value: integer `-1`, expected u64");
  }
  {
    JsonValueView v(big);
    EXPECT_EQ(v.read_i64().error().message, "invalid value: integer `9223372036854775808`, expected i64");
  }
  {
    JsonValueView v(small);
    EXPECT_EQ(v.read_u16().error().message, "invalid value: integer `65536`, expected u16");
  }
  {
    // A value built in code rather than parsed: a signed integer that is not negative.
    const Json built = Json(int64_t{7});
    // The parser stores 7 as unsigned, but a Json made from int64_t stores it as signed. The read
    // must therefore go by the value and not by the stored number type.
    JsonValueView v(built);
    EXPECT_EQ(*v.read_u64(), 7u);
  }
  {
    const Json s = Json("5");
    JsonValueView v(s);
    EXPECT_EQ(v.read_f64().error().message, "invalid type: string \"5\", expected f64");
  }
}

TEST(JsonValueView, ArraysAndObjects) {
  const Json value = Json::parse(R"({"b":[1,2],"a":"x"})");
  JsonValueView v(value);
  ASSERT_TRUE(v.begin_object().ok());
  bool more = false;
  std::string key;
  ASSERT_TRUE(v.next_key(more, key).ok());
  EXPECT_TRUE(more);
  EXPECT_EQ(key, "a");  // byte order, not the order written
  ASSERT_TRUE(v.read_colon().ok());
  EXPECT_EQ(*v.read_string(), "x");
  ASSERT_TRUE(v.next_key(more, key).ok());
  EXPECT_EQ(key, "b");
  ASSERT_TRUE(v.read_colon().ok());
  ASSERT_TRUE(v.begin_array().ok());
  ASSERT_TRUE(v.next_element(more).ok());
  EXPECT_EQ(*v.read_u64(), 1u);
  // Only the first of two elements was read. The message gives the array's full length, 2, not the
  // number left over.
  EXPECT_EQ(v.end_array().error().message, "invalid length 2, expected fewer elements in array");
}

TEST(JsonValueView, BufferedCopyNamesTheElementsRead) {
  const Json value = Json::parse("[1,2,3]");
  for (int read : {1, 2}) {
    // A buffered view words the leftover error differently from the direct one above: it names how
    // many elements were read, with the singular for one, in place of "fewer elements in array".
    JsonValueView v(value, JsonValueView::Copy::Buffered);
    ASSERT_TRUE(v.begin_array().ok());
    for (int i = 0; i < read; ++i) {
      bool more = false;
      ASSERT_TRUE(v.next_element(more).ok());
      // Once next_element reports more, the element must be read or skipped before the next call;
      // skipping counts as reading it for the message below.
      ASSERT_TRUE(v.skip_value().ok());
    }
    EXPECT_EQ(v.end_array().error().message, read == 1 ? "invalid length 3, expected 1 element in sequence"
                                                       : "invalid length 3, expected 2 elements in sequence");
  }
}

TEST(JsonValueView, SharedListReader) {
  const Json ok = Json::parse(R"(["a","b"])");
  JsonValueView v(ok);
  EXPECT_EQ(*records::read_value<std::vector<std::string>>(v), (std::vector<std::string>{"a", "b"}));
  const Json bad = Json::parse(R"(["a",7])");
  JsonValueView w(bad);
  // The element's error comes out unchanged, without its index, and the "a" already read is not
  // returned.
  EXPECT_EQ(records::read_value<std::vector<std::string>>(w).error().message,
            "invalid type: integer `7`, expected a string");
  // Null is not taken as an empty list.
  const Json not_list = Json(nullptr);
  JsonValueView n(not_list);
  EXPECT_EQ(records::read_value<std::vector<std::string>>(n).error().message,
            "invalid type: null, expected a sequence");
}

TEST(JsonValueView, NestingLimit) {
  Json deep = Json::array();
  // Ten wraps around an empty array make eleven levels, far more than the limit of 4 used below,
  // so the limit and not the data ends the descent.
  for (int i = 0; i < 10; ++i) deep = Json::array({deep});
  JsonValueView v(deep, JsonValueView::Copy::Direct, 4);
  ASSERT_TRUE(v.begin_array().ok());
  bool more = false;
  ASSERT_TRUE(v.next_element(more).ok());
  ASSERT_TRUE(v.begin_array().ok());
  ASSERT_TRUE(v.next_element(more).ok());
  ASSERT_TRUE(v.begin_array().ok());
  ASSERT_TRUE(v.next_element(more).ok());
  // With a limit of N, N-1 levels can be entered: three begin_array calls succeed under the limit
  // of 4, and the fourth fails.
  EXPECT_EQ(v.begin_array().error().message, "recursion limit exceeded");
}

}  // namespace
}  // namespace norvo::wire
