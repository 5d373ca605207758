/*
 * Checks the exact text of the JSON value writers and that JsonTextReader gets the same values
 * back from it. The writers append to a string the caller owns; JsonObjectWriter adds the keys and
 * commas, while the braces are left to the caller. Strings are tried with every kind of byte that
 * needs an escape, numbers at the limits of their types.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "norvo/json/read_values.hpp"
#include "norvo/json/reader.hpp"
#include "norvo/json/writer.hpp"

namespace norvo::json {
namespace {

TEST(JsonWriter, StringEscapes) {
  std::string out;
  write_json_string(out, "q\"b\\n\nt\t\x01\x1f\b\f\r/\xC3\xA9\x7F");
  EXPECT_EQ(out, "\"q\\\"b\\\\n\\nt\\t\\u0001\\u001f\\b\\f\\r/\xC3\xA9\x7F\"");
  out.clear();
  // The length is given because a plain literal would end at its zero byte.
  write_json_string(out, std::string("a\0b", 3));
  EXPECT_EQ(out, "\"a\\u0000b\"");
}

TEST(JsonWriter, EveryByteThatNeedsAnEscapeIsFoundAtEveryPlace) {
  // Words of eight bytes are checked at once: each byte that needs an escape, and bytes next to those
  // that do not (space, 0x7F, 0x80 and beyond, the letters beside the quote and the backslash), at
  // every place of a text of 19 bytes, and as a key.
  const std::string around = "abcdefghijklmnopqrs";
  for (int c :
       std::initializer_list<int>{0x00, 0x01, 0x1f, '"', '\\', ' ', '!', '#', '[', ']', 0x7f, 0x80, 0xdc, 0xff}) {
    for (std::size_t at = 0; at < around.size(); ++at) {
      std::string text = around;
      text[at] = static_cast<char>(c);
      std::string out;
      write_json_string(out, text);
      std::string key_out = "{";
      JsonObjectWriter w(key_out);
      // A first key puts a comma before the key under test and shifts where its text starts.
      w.key("k");
      write_json_bool(w.out(), true);
      w.key(text);
      write_json_bool(w.out(), false);
      key_out += "}";
      const bool escaped = c < 0x20 || c == '"' || c == '\\';
      // Two quotes are always added. A control byte grows from one byte to six, so 19 + 2 + 5 =
      // 26, and a quote or backslash to two, giving 22. This holds because the control bytes in
      // the list have no short escape; a newline would add only 1.
      EXPECT_EQ(out.size(), text.size() + 2 + (escaped ? (c < 0x20 ? 5 : 1) : 0)) << c << " at " << at;
      if (c < 0x80) {  // a lone byte from 0x80 up is copied but is no UTF-8 to read back
        JsonTextReader r(out);
        EXPECT_EQ(*r.read_string(), text) << c << " at " << at;
      }
      // A key must be escaped exactly like a string value.
      EXPECT_EQ(key_out, "{\"k\":true," + out + ":false}") << c << " at " << at;
    }
  }
}

TEST(JsonWriter, EscapedTextReadsBack) {
  std::string text;
  for (int c = 0; c < 0x80; ++c) text.push_back(static_cast<char>(c));
  text += "\xC3\xA9\xF0\x9F\x98\x80";
  std::string out;
  write_json_string(out, text);
  JsonTextReader r(out);
  auto back = r.read_string();
  ASSERT_TRUE(back.ok()) << back.error().message;
  EXPECT_EQ(*back, text);
}

// The keys of an object and the value writers after them.
TEST(JsonWriter, KeysAndValues) {
  // The caller writes the opening brace here and the closing one at the end.
  std::string out = "{";
  JsonObjectWriter w(out);
  EXPECT_FALSE(w.has_key());
  w.key("s");
  write_json_string(w.out(), "x");
  EXPECT_TRUE(w.has_key());
  w.key("null");
  write_json_null(w.out());
  w.key("i");
  // Written as a subtraction because 9223372036854775808 does not fit a signed type before the
  // minus is applied.
  write_json_int(w.out(), -9223372036854775807 - 1);
  w.key("u");
  write_json_uint(w.out(), 18446744073709551615u);
  // Writes both the key and the value, so no w.key call goes before it.
  write_minute_field(w, "m", 1440);
  w.key("n");
  write_json_number(w.out(), 8);
  w.key("nan");
  // JSON has no NaN or infinity, so both are written as null.
  write_json_number(w.out(), std::numeric_limits<double>::quiet_NaN());
  w.key("inf");
  write_json_number(w.out(), -std::numeric_limits<double>::infinity());
  w.key("big");
  write_json_number(w.out(), 1e16);
  w.key("b");
  write_json_bool(w.out(), false);
  w.key("dt");
  write_json_datetime(w.out(), LocalDateTime{2024, 3, 5, 8, 0, 0, 500'000'000});
  w.key("l");
  write_json_string_array({"a", "b\"c"}, w.out());
  w.key("a \"quoted\" key");
  write_json_string_array({}, w.out());
  out.push_back('}');
  EXPECT_EQ(out,
            "{\"s\":\"x\",\"null\":null,\"i\":-9223372036854775808,\"u\":18446744073709551615,\"m\":1440,"
            "\"n\":8.0,\"nan\":null,\"inf\":null,\"big\":1e+16,\"b\":false,\"dt\":\"2024-03-05T08:00:00.500\","
            "\"l\":[\"a\",\"b\\\"c\"],\"a \\\"quoted\\\" key\":[]}");
  JsonTextReader r(out);
  EXPECT_TRUE(r.skip_value().ok());
  EXPECT_TRUE(r.finish().ok());
}

TEST(JsonWriter, ListsOfTextsAndWorkPeriods) {
  std::string out;
  // Both calls append to the same string, hence "[][]"; it is cleared before each later check.
  write_json_string_array({}, out);
  write_work_period_json({}, out);
  EXPECT_EQ(out, "[][]");
  out.clear();
  write_json_string_array({"a", "\n"}, out);
  EXPECT_EQ(out, "[\"a\",\"\\n\"]");
  out.clear();
  write_work_period_json({{480, 720}, {780, 1440}}, out);
  EXPECT_EQ(out, "[{\"start_min\":480,\"end_min\":720},{\"start_min\":780,\"end_min\":1440}]");
}

TEST(JsonWriter, NumbersReadBackExactly) {
  for (double v : {0.1, 1500.25, 1e15, 1e16, 1e-6, 5e-324, -0.0, 123456.789e-300, 2.0 / 3.0}) {
    std::string out;
    write_json_number(out, v);
    JsonTextReader r(out);
    auto back = r.read_f64();
    ASSERT_TRUE(back.ok()) << out;
    // -0.0 equals 0.0, so comparing the values alone would miss a lost sign.
    EXPECT_EQ(std::signbit(*back), std::signbit(v)) << out;
    EXPECT_EQ(*back, v) << out;
  }
}

}  // namespace
}  // namespace norvo::json
