/*
 * Feeds JSON texts to JsonTextReader and checks both the decoded values and the exact wording and
 * position of its errors. The helpers at the top run one text to its end by typed reads or by
 * skip_value, call finish only if that went well, and return "ok" or the first error's message, so
 * that tables of texts and messages can be compared directly. PieceSource hands the same texts
 * over in small pieces, to show that a streamed read gives the same result as a read of the whole
 * text. Later tests go through single reads, the record value readers of records::read_value, and
 * hand-driven arrays and objects. In those, the calls must follow the text: begin, next_element or
 * next_key, read_colon before a value, then the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "norvo/json/reader.hpp"
#include "norvo/model/record_engine.hpp"

namespace norvo::json {
namespace {

// Reads any value through the typed operations only (as a record reader would); with `out`, writes every
// value decoded, one per line (keys before their values): what the reader made of it.
Status walk(JsonTextReader& r, std::string* out = nullptr) {
  // Without `out` this does nothing, so the error tests and the value tests run the very same
  // reads.
  const auto note = [&](const std::string& text) {
    if (out) *out += text;
  };
  // The kind only picks the branch; the typed read in that branch still has to take the value, and
  // can still fail on it.
  auto kind = r.peek_kind();
  if (!kind) return kind.take_error();
  switch (*kind) {
    case ValueKind::Null: {
      // Only the error is checked, not whether a null was found, since the kind has already said
      // so.
      auto v = r.try_null();
      if (!v) return v.take_error();
      note("null\n");
      return ok_status();
    }
    case ValueKind::Bool: {
      auto v = r.read_bool();
      if (!v) return v.take_error();
      note(*v ? "true\n" : "false\n");
      return ok_status();
    }
    case ValueKind::Number: {
      // Every number is read as a double here, so 1e400 fails a walk with "number out of range"
      // although its grammar is right, while skip_value lets it pass.
      auto v = r.read_f64();
      if (!v) return v.take_error();
      // std::to_string gives six decimals: 12.5e-3 is noted as 0.012500.
      note(std::to_string(*v) + "\n");
      return ok_status();
    }
    case ValueKind::String: {
      auto v = r.read_string();
      if (!v) return v.take_error();
      note("\"" + std::string(*v) + "\"\n");
      return ok_status();
    }
    case ValueKind::Array: {
      if (auto st = r.begin_array(); !st) return st;
      for (;;) {
        bool more = false;
        // next_element deals with the commas and the closing bracket itself. When `more` comes
        // back false the array is already closed, so no end_array follows.
        if (auto st = r.next_element(more); !st) return st;
        if (!more) return ok_status();
        if (auto st = walk(r, out); !st) return st;
      }
    }
    case ValueKind::Object: {
      if (auto st = r.begin_object(); !st) return st;
      // One string serves all keys of this object. A nested object has its own, because walk calls
      // itself.
      std::string key;
      for (;;) {
        bool more = false;
        if (auto st = r.next_key(more, key); !st) return st;
        if (!more) return ok_status();
        note(key + ":");
        // next_key stops behind the key, so the colon has to be read before the value.
        if (auto st = r.read_colon(); !st) return st;
        if (auto st = walk(r, out); !st) return st;
      }
    }
  }
  // Each case above returns, so only a kind the switch does not name would get here.
  return ok_status();
}

// Gives the message of the first error in a text, or "ok". `limit` is the reader's nesting limit.
std::string walk_error(std::string_view text, uint32_t limit = 128) {
  JsonTextReader r(text, limit);
  auto st = walk(r);
  // finish looks for anything left behind the value, as in "1 2". It runs only after a good walk,
  // so it cannot hide an earlier error.
  if (st) st = r.finish();
  return st ? std::string("ok") : st.error().message;
}

// A text handed to the reader a few bytes at a time.
class PieceSource : public TextSource {
 public:
  // The text is held as a view, so it must outlive the source. `piece` must be at least 1: with 0,
  // more() would append nothing and still return true.
  PieceSource(std::string_view text, std::size_t piece) : text_(text), piece_(piece) {}
  // Appends to `out` and leaves what is already there. The last piece may be shorter: seven bytes
  // in pieces of 3 come as 3, 3 and 1, and the call after that returns false.
  bool more(std::string& out) override {
    if (at_ == text_.size()) return false;
    const std::size_t n = std::min(piece_, text_.size() - at_);
    out.append(text_.substr(at_, n));
    at_ += n;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t piece_;
  // Count of bytes handed out so far; it stays at or below the size of the text because each step
  // is cut to what is left.
  std::size_t at_ = 0;
};

// The counterpart of walk_error for a streamed text. The source is declared before the reader that
// draws from it, so it is destroyed after it.
std::string walk_error_streamed(std::string_view text, std::size_t piece) {
  PieceSource source(text, piece);
  JsonTextReader r(source);
  auto st = walk(r);
  if (st) st = r.finish();
  return st ? std::string("ok") : st.error().message;
}

// The counterpart of walk_error for skip_value: the text is checked but no value is handed back.
std::string skip_error(std::string_view text) {
  JsonTextReader r(text);
  auto st = r.skip_value();
  if (st) st = r.finish();
  return st ? std::string("ok") : st.error().message;
}

TEST(JsonReader, SyntaxErrorsWithPositions) {
  // `text` is a std::string and is passed on as a view. Bad UTF-8 is reported behind the closing
  // quote, not at the bad byte: a quote, 0xff and a quote give column 3. A bad escape is reported
  // at the byte that breaks it.
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"[1,2", "EOF while parsing a list at line 1 column 4"},
      {"[", "EOF while parsing a list at line 1 column 1"},
      {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
      {"{\"a\"", "EOF while parsing an object at line 1 column 4"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"\"ab\\", "EOF while parsing a string at line 1 column 4"},
      {"\"\\u12", "EOF while parsing a string at line 1 column 5"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"{\"a\":", "EOF while parsing a value at line 1 column 5"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"[[] 1]", "expected `,` or `]` at line 1 column 5"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"nulx", "expected ident at line 1 column 4"},
      {"trxe", "expected ident at line 1 column 3"},
      {"[fals]", "expected ident at line 1 column 6"},
      {"x", "expected value at line 1 column 1"},
      {"[1,x]", "expected value at line 1 column 4"},
      {"]", "expected value at line 1 column 1"},
      {"\"\\x\"", "invalid escape at line 1 column 3"},
      {"\"\\u12G4\"", "invalid escape at line 1 column 7"},
      {"01", "invalid number at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-x", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.x", "invalid number at line 1 column 3"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"1e+", "EOF while parsing a value at line 1 column 3"},
      {"1ex", "invalid number at line 1 column 3"},
      {"1e400", "number out of range at line 1 column 5"},
      {"-1.5e309", "number out of range at line 1 column 8"},
      {"\"\xff\"", "invalid unicode code point at line 1 column 3"},
      {"\"\xc0\xaf\"", "invalid unicode code point at line 1 column 4"},      // overlong
      {"\"\xed\xa0\x80\"", "invalid unicode code point at line 1 column 5"},  // surrogate
      {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"{\"a\":1,2:3}", "key must be a string at line 1 column 8"},
      {"\"\\udc00\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
      {"\"\\ud800x\"", "unexpected end of hex escape at line 1 column 8"},
      {"\"\\ud800\"", "unexpected end of hex escape at line 1 column 8"},
      {"\"\\ud800\\x\"", "unexpected end of hex escape at line 1 column 9"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"[1, ]", "trailing comma at line 1 column 5"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"{} x", "trailing characters at line 1 column 4"},
      {"[\n1,\n  x]", "expected value at line 3 column 3"},
      {"{\r\n\"a\"\r\n:1\r\n,}", "trailing comma at line 4 column 2"},
  };
  // Pieces of one byte put a cut between every two bytes, so each escape, literal and number is
  // split at every place it can be.
  for (const auto& c : cases) {
    EXPECT_EQ(walk_error(c.text), c.message) << c.text;
    // A streamed text cut anywhere gives the same errors at the same places.
    for (std::size_t piece : {1, 2, 3})
      EXPECT_EQ(walk_error_streamed(c.text, piece), c.message) << c.text << " in pieces of " << piece;
  }
}

// Every value of a text, decoded, one per line: what a reader made of it.
std::string values_of(JsonTextReader& r) {
  // A failure returns the message in place of the values. The messages contain " at line ", which
  // is how the caller tells the two apart.
  std::string out;
  if (auto st = walk(r, &out); !st) return st.error().message;
  if (auto st = r.finish(); !st) return st.error().message;
  return out;
}

// Covers what a cut can split: signs, exponents, UTF-8 characters, surrogate pairs, escapes, CR LF
// and blanks behind the value.
TEST(JsonReader, StreamedTextReadsAsTheWholeText) {
  std::string long_string(70000, 'x');
  // Makes one two-byte character inside the long string: 0xC3 replaces the x at index 1000 and
  // 0xA9 goes in behind it. With the opening quote they are bytes 1001 and 1002 of the text. As
  // 1002 divides by 1, 2 and 3, pieces of those sizes end right between the two bytes.
  long_string[1000] = '\xc3';
  long_string.insert(1001, "\xa9");
  const std::string texts[] = {
      R"([1, -0, 12.5e-3, 18446744073709551615, -9223372036854775808, 1e300, 0.000001])",
      "[\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\", \"\\u00e9\\ud83d\\ude00\\n\\\"\\\\\\/\"]",
      "{\"a\":{\"b\":[true,false,null]},\r\n \"c\" : [[], {}, [[1]]]}\n\t ",
      "\"" + long_string + "\"",
  };
  for (const std::string& text : texts) {
    JsonTextReader whole(text);
    const std::string expected = values_of(whole);
    // Without this check, a text that fails in both readers with the same message would count as a
    // match.
    ASSERT_EQ(expected.find(" at line "), std::string::npos) << expected;
    // In pieces of 4096 the long text of 70003 bytes takes 18 pieces, so even the largest size
    // here needs many refills.
    for (std::size_t piece : {1, 2, 3, 5, 4096}) {
      PieceSource source(text, piece);
      JsonTextReader streamed(source);
      EXPECT_EQ(values_of(streamed), expected) << text.substr(0, 80) << " in pieces of " << piece;
      // The offset counts from the start of the whole text, not of the current piece. The third
      // text ends in blanks, which finish has to take too for this to hold.
      EXPECT_EQ(streamed.offset(), text.size());
    }
  }
}

// Skipping must report what a walk reports, at the same place. Many rows are rows of the walk test
// inside an array, so the column is one higher: "01" fails at column 2 and "[01]" at column 3.
// Escapes and UTF-8 are checked as well, although no text is handed back.
TEST(JsonReader, SkipValueFindsTheSameSyntaxErrors) {
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"[1,2", "EOF while parsing a list at line 1 column 4"},
      {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"[[] 1]", "expected `,` or `]` at line 1 column 5"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"[nulx]", "expected ident at line 1 column 5"},
      {"{\"a\":x}", "expected value at line 1 column 6"},
      {"[\"\\x\"]", "invalid escape at line 1 column 4"},
      {"[01]", "invalid number at line 1 column 3"},
      {"[\"\xff\"]", "invalid unicode code point at line 1 column 4"},
      {"[\"\\ud800x\"]", "unexpected end of hex escape at line 1 column 9"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"[] 1", "trailing characters at line 1 column 4"},
      // A skipped number is checked for its grammar, not its range.
      {"[1e400]", "ok"},
      {"[[[{\"a\":[{},[],\"x\",-1.5e-3,true,false,null]}]]]", "ok"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(skip_error(c.text), c.message) << c.text;
  }
}

// A limit of n lets n - 1 levels open and refuses the nth at its opening bracket. With 128, the
// 128th bracket fails at column 128; with 2, the second brace of {"a":{"b":1}} fails at column 6.
TEST(JsonReader, NestingLimit) {
  // Builds n empty arrays inside each other: 3 gives "[[[]]]".
  const auto nested = [](int n) {
    return std::string(static_cast<std::size_t>(n), '[') + std::string(static_cast<std::size_t>(n), ']');
  };
  EXPECT_EQ(walk_error(nested(127)), "ok");
  EXPECT_EQ(walk_error(nested(128)), "recursion limit exceeded at line 1 column 128");
  EXPECT_EQ(walk_error("{\"a\":{\"b\":1}}", 2), "recursion limit exceeded at line 1 column 6");
  // Skipping counts no levels and does not recurse, whatever the depth.
  EXPECT_EQ(skip_error(nested(200000)), "ok");
  // A limit of 2 leaves room for just the outer array, so the four arrays inside it can be passed
  // only by skipping them.
  JsonTextReader r("[[[[[1]]]]]", 2);
  ASSERT_TRUE(r.begin_array().ok());
  bool more = false;
  ASSERT_TRUE(r.next_element(more).ok());
  ASSERT_TRUE(more);
  ASSERT_TRUE(r.skip_value().ok());
  // end_array closes the array without another next_element call, as the caller knows that no
  // element is left.
  ASSERT_TRUE(r.end_array().ok());
  // The level taken by begin_array is given back by end_array, and the skip in between used none,
  // so the full limit of 2 is left.
  EXPECT_EQ(r.remaining_depth(), 2u);
  EXPECT_TRUE(r.finish().ok());
}

// Runs one read on a fresh reader and gives "ok" or the error's message. T must be named by the
// caller, because the default null pointer offers nothing to deduce it from. `out` is written only
// when the read succeeds. finish is not called, so text behind the value goes unnoticed here.
template <class T, class F>
std::string read_text(std::string_view text, F read, T* out = nullptr) {
  JsonTextReader r(text);
  auto v = read(r);
  if (!v) return v.error().message;
  if (out) *out = *v;
  return "ok";
}

// An integer that fits i64 or u64 but not the type asked for is an "invalid value"; one that fits
// neither is described as a floating point of the wrong "type". So for i64, 9223372036854775808
// (2^63) is still named as an integer, while 18446744073709551616 (2^64) becomes
// `1.8446744073709552e+19`.
TEST(JsonReader, IntegerReads) {
  const auto i64 = [](JsonTextReader& r) { return r.read_i64(); };
  const auto u64 = [](JsonTextReader& r) { return r.read_u64(); };
  const auto u16 = [](JsonTextReader& r) { return r.read_u16(); };
  int64_t i = 0;
  uint64_t u = 0;
  uint16_t m = 0;
  EXPECT_EQ(read_text<int64_t>("9223372036854775807", i64, &i), "ok");
  EXPECT_EQ(i, INT64_MAX);
  EXPECT_EQ(read_text<int64_t>(" -9223372036854775808", i64, &i), "ok");
  EXPECT_EQ(i, INT64_MIN);
  // Read as an integer, the minus sign of zero is lost; read_f64 keeps it.
  EXPECT_EQ(read_text<int64_t>("-0", i64, &i), "ok");
  EXPECT_EQ(i, 0);
  EXPECT_EQ(read_text<uint64_t>("18446744073709551615", u64, &u), "ok");
  EXPECT_EQ(u, UINT64_MAX);
  EXPECT_EQ(read_text<uint16_t>("65535", u16, &m), "ok");
  EXPECT_EQ(m, 65535);

  // A fraction or an exponent makes a number a floating point even when its value is whole, as
  // with 12.0 and 1e3. Scalars are reported behind the value, but arrays and objects before their
  // bracket: "[1]" gives column 0 and " {}" column 1.
  const struct {
    const char* text;
    int kind;  // 0 i64, 1 u64, 2 u16
    const char* message;
  } cases[] = {
      {"9223372036854775808", 0, "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 19"},
      {"18446744073709551615", 0, "invalid value: integer `18446744073709551615`, expected i64 at line 1 column 20"},
      {"18446744073709551616", 0,
       "invalid type: floating point `1.8446744073709552e+19`, expected i64 at line 1 column 20"},
      {"-9223372036854775809", 0,
       "invalid type: floating point `-9.223372036854776e+18`, expected i64 at line 1 column 20"},
      {"12.0", 0, "invalid type: floating point `12.0`, expected i64 at line 1 column 4"},
      {"1e3", 0, "invalid type: floating point `1000.0`, expected i64 at line 1 column 3"},
      {"\"12\"", 0, "invalid type: string \"12\", expected i64 at line 1 column 4"},
      {"null", 0, "invalid type: null, expected i64 at line 1 column 4"},
      {"true", 0, "invalid type: boolean `true`, expected i64 at line 1 column 4"},
      {"[1]", 0, "invalid type: sequence, expected i64 at line 1 column 0"},
      {" {}", 0, "invalid type: map, expected i64 at line 1 column 1"},
      {"-1", 1, "invalid value: integer `-1`, expected u64 at line 1 column 2"},
      {"1.5", 1, "invalid type: floating point `1.5`, expected u64 at line 1 column 3"},
      {"false", 1, "invalid type: boolean `false`, expected u64 at line 1 column 5"},
      {"65536", 2, "invalid value: integer `65536`, expected u16 at line 1 column 5"},
      {"-1", 2, "invalid value: integer `-1`, expected u16 at line 1 column 2"},
      {"480.5", 2, "invalid type: floating point `480.5`, expected u16 at line 1 column 5"},
      {"nul", 2, "EOF while parsing a value at line 1 column 3"},
  };
  for (const auto& c : cases) {
    // Only the message matters here, so no place for the value is passed.
    std::string got = c.kind == 0   ? read_text<int64_t>(c.text, i64)
                      : c.kind == 1 ? read_text<uint64_t>(c.text, u64)
                                    : read_text<uint16_t>(c.text, u16);
    EXPECT_EQ(got, c.message) << c.text;
  }
}

// A number too small for a double becomes zero without an error, whereas one too large is refused.
// 9007199254740993 is 2^53 + 1, halfway between two doubles, and goes to the even one, 2^53.
TEST(JsonReader, FloatReads) {
  const auto f64 = [](JsonTextReader& r) { return r.read_f64(); };
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"5", 5.0},
      {"0.1", 0.1},
      {"1500.25", 1500.25},
      {"-2.5E-3", -2.5e-3},
      {"1e+16", 1e16},
      {"18446744073709551616", 18446744073709551616.0},
      {"1e-400", 0.0},
      {"4.9406564584124654e-324", 4.9406564584124654e-324},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"0.30000000000000004", 0.30000000000000004},
      {"9007199254740993", 9007199254740992.0},  // correctly rounded
  };
  for (const auto& c : cases) {
    // No row expects -1, so a value that was not stored would show.
    double d = -1;
    EXPECT_EQ(read_text<double>(c.text, f64, &d), "ok") << c.text;
    // Compared exactly, without a tolerance: the reader has to give the nearest double. As 0.0
    // equals -0.0 here, the sign of zero is checked separately below.
    EXPECT_EQ(d, c.value) << c.text;
  }
  double z = 1;
  ASSERT_EQ(read_text<double>("-0", f64, &z), "ok");
  EXPECT_TRUE(z == 0.0 && std::signbit(z));
  // A number that underflows to zero still keeps its sign.
  ASSERT_EQ(read_text<double>("-1e-400", f64, &z), "ok");
  EXPECT_TRUE(z == 0.0 && std::signbit(z));
  EXPECT_EQ(read_text<double>("null", f64), "invalid type: null, expected f64 at line 1 column 4");
  EXPECT_EQ(read_text<double>("\"5\"", f64), "invalid type: string \"5\", expected f64 at line 1 column 3");
  EXPECT_EQ(read_text<double>("1.8e308", f64), "number out of range at line 1 column 7");
}

TEST(JsonReader, Strings) {
  const auto str = [](JsonTextReader& r) { return r.read_string(); };
  const struct {
    std::string text;
    std::string value;
  } cases[] = {
      {"\"\"", ""},
      {"\"abc\"", "abc"},
      {"\"q\\\"b\\\\s\\/n\\nt\\tr\\rb\\bf\\f\"", "q\"b\\s/n\nt\tr\rb\bf\f"},
      {"\"\\u0041\\u00e9\\u20AC\"", "A\xC3\xA9\xE2\x82\xAC"},
      {"\"\\ud83d\\ude00\"", "\xF0\x9F\x98\x80"},
      {"\"\\u0000\"", std::string("\0", 1)},
      {"\"caf\xC3\xA9 \xF0\x9F\x98\x80 \x7F\"", "caf\xC3\xA9 \xF0\x9F\x98\x80 \x7F"},
  };
  for (const auto& c : cases) {
    std::string s;
    EXPECT_EQ(read_text<std::string>(c.text, str, &s), "ok") << c.text;
    EXPECT_EQ(s, c.value) << c.text;
  }
  // A value of the wrong type is read to its end before it is refused, so the message can name it
  // and "-5" is reported at column 2.
  EXPECT_EQ(read_text<std::string>("5", str), "invalid type: integer `5`, expected a string at line 1 column 1");
  EXPECT_EQ(read_text<std::string>("-5", str), "invalid type: integer `-5`, expected a string at line 1 column 2");
  EXPECT_EQ(read_text<std::string>("nul", str), "EOF while parsing a value at line 1 column 3");
  const auto boolean = [](JsonTextReader& r) { return r.read_bool(); };
  EXPECT_EQ(read_text<bool>("null", boolean), "invalid type: null, expected a boolean at line 1 column 4");
  // The message shows the decoded text with its quote escaped again. The column counts the six
  // bytes of the input, backslash included.
  EXPECT_EQ(read_text<bool>("\"a\\\"b\"", boolean),
            "invalid type: string \"a\\\"b\", expected a boolean at line 1 column 6");
  bool b = false;
  EXPECT_EQ(read_text<bool>(" true", boolean, &b), "ok");
  EXPECT_TRUE(b);
}

TEST(JsonReader, OptionalReadersAndDates) {
  {
    // Steps through one array so that a null, a text, an empty text and a broken literal meet the
    // same optional reader in turn.
    JsonTextReader r("[null, \"x\", \"\", nul]");
    ASSERT_TRUE(r.begin_array().ok());
    bool more = false;
    ASSERT_TRUE(r.next_element(more).ok());
    auto a = records::read_value<std::optional<std::string>>(r);
    ASSERT_TRUE(a.ok());
    EXPECT_FALSE(a->has_value());
    ASSERT_TRUE(r.next_element(more).ok());
    auto b = records::read_value<std::optional<std::string>>(r);
    ASSERT_TRUE(b.ok());
    EXPECT_EQ(b->value(), "x");
    ASSERT_TRUE(r.next_element(more).ok());
    auto c = records::read_value<std::optional<std::string>>(r);
    ASSERT_TRUE(c.ok());
    ASSERT_TRUE(c->has_value());  // the empty string is a text, not none
    ASSERT_TRUE(r.next_element(more).ok());
    auto d = records::read_value<std::optional<std::string>>(r);
    // A literal that starts like null but breaks off is an error, not an absent value. The byte
    // that breaks it is the closing bracket at column 20.
    ASSERT_FALSE(d.ok());
    EXPECT_EQ(d.error().message, "expected ident at line 1 column 20");
  }
  const auto opt_id = [](JsonTextReader& r) { return records::read_value<std::optional<int64_t>>(r); };
  EXPECT_EQ(read_text<std::optional<int64_t>>("nul", opt_id), "EOF while parsing a value at line 1 column 3");
  EXPECT_EQ(read_text<std::optional<int64_t>>("12.0", opt_id),
            "invalid type: floating point `12.0`, expected i64 at line 1 column 4");
  std::optional<int64_t> id;
  EXPECT_EQ(read_text<std::optional<int64_t>>("42", opt_id, &id), "ok");
  EXPECT_EQ(id, 42);
  // Starts with a value, so that the null has to clear it.
  std::optional<double> num = 1.0;
  EXPECT_EQ(read_text<std::optional<double>>(
                "null", [](JsonTextReader& r) { return records::read_value<std::optional<double>>(r); }, &num),
            "ok");
  EXPECT_FALSE(num);
  std::optional<bool> yes;
  EXPECT_EQ(read_text<std::optional<bool>>(
                "false", [](JsonTextReader& r) { return records::read_value<std::optional<bool>>(r); }, &yes),
            "ok");
  EXPECT_EQ(yes, false);

  // A date must have its seconds and may not carry a zone. Both errors are reported behind the
  // closing quote: 16 characters and two quotes give column 18, 20 characters and two quotes give
  // column 22.
  const auto opt_dt = [](JsonTextReader& r) { return records::read_value<std::optional<LocalDateTime>>(r); };
  std::optional<LocalDateTime> t;
  EXPECT_EQ(read_text<std::optional<LocalDateTime>>("\"2024-03-05T08:00:00.5\"", opt_dt, &t), "ok");
  ASSERT_TRUE(t);
  // The fraction is scaled to nanoseconds: .5 is 500000000, not 5.
  EXPECT_EQ(t->nanosecond, 500'000'000u);
  EXPECT_EQ(read_text<std::optional<LocalDateTime>>("null", opt_dt, &t), "ok");
  EXPECT_FALSE(t);
  EXPECT_EQ(read_text<std::optional<LocalDateTime>>("\"2024-03-05T08:00\"", opt_dt),
            "premature end of input at line 1 column 18");
  EXPECT_EQ(read_text<std::optional<LocalDateTime>>("\"2024-03-05T08:00:00Z\"", opt_dt),
            "trailing input at line 1 column 22");
  EXPECT_EQ(read_text<std::optional<LocalDateTime>>("5", opt_dt),
            "invalid type: integer `5`, expected a formatted date and time string at line 1 column 1");
}

// A list refuses null, unlike the optional readers. An error in an element is reported at that
// element, not at the list: in ["a",1] the 1 is byte 6.
TEST(JsonReader, StringListsAndSmallUintLists) {
  const auto list = [](JsonTextReader& r) { return records::read_value<std::vector<std::string>>(r); };
  std::vector<std::string> v;
  EXPECT_EQ(read_text<std::vector<std::string>>("[\"a\", \"b\"]", list, &v), "ok");
  EXPECT_EQ(v, (std::vector<std::string>{"a", "b"}));
  // `v` still holds two texts from the read above, so the check that follows shows they are
  // replaced and not added to.
  EXPECT_EQ(read_text<std::vector<std::string>>("[]", list, &v), "ok");
  EXPECT_TRUE(v.empty());
  EXPECT_EQ(read_text<std::vector<std::string>>("null", list),
            "invalid type: null, expected a sequence at line 1 column 4");
  EXPECT_EQ(read_text<std::vector<std::string>>("[\"a\",1]", list),
            "invalid type: integer `1`, expected a string at line 1 column 6");

  // Each element has the range check of read_u16: 65536 is one above the largest value and is
  // refused.
  const auto minutes = [](JsonTextReader& r) { return records::read_value<std::vector<uint16_t>>(r); };
  std::vector<uint16_t> m;
  EXPECT_EQ(read_text<std::vector<uint16_t>>("[480, 1020]", minutes, &m), "ok");
  EXPECT_EQ(m, (std::vector<uint16_t>{480, 1020}));
  EXPECT_EQ(read_text<std::vector<uint16_t>>("[65536]", minutes),
            "invalid value: integer `65536`, expected u16 at line 1 column 6");
  EXPECT_EQ(read_text<std::vector<uint16_t>>("[1.5]", minutes),
            "invalid type: floating point `1.5`, expected u16 at line 1 column 4");
}

TEST(JsonReader, FixedLengthArraysAndSingleKeyObjects) {
  // Reads an array that must have exactly two numbers. The text given to begin_array is what an
  // error names as expected when the value is no array, as with null.
  const auto pair_then_end = [](std::string_view text) -> std::string {
    JsonTextReader r(text);
    if (auto st = r.begin_array("struct WorkPeriod"); !st) return st.error().message;
    for (int i = 0; i < 2; ++i) {
      bool more = false;
      if (auto st = r.next_element(more); !st) return st.error().message;
      // The array ended too early. The bracket has been taken by now, so "[1]" is reported at
      // column 3. fail adds the position to the words it is given.
      if (!more) return r.fail("invalid length").message;
      if (auto v = r.read_u16(); !v) return v.error().message;
    }
    // Only a closing bracket may follow the second number. A third element and a missing comma
    // both count as trailing characters, while a comma right before the bracket is a trailing
    // comma.
    if (auto st = r.end_array(); !st) return st.error().message;
    return "ok";
  };
  EXPECT_EQ(pair_then_end("[1,2]"), "ok");
  EXPECT_EQ(pair_then_end("[1]"), "invalid length at line 1 column 3");
  EXPECT_EQ(pair_then_end("[1,2,3]"), "trailing characters at line 1 column 6");
  EXPECT_EQ(pair_then_end("[1,2,]"), "trailing comma at line 1 column 6");
  EXPECT_EQ(pair_then_end("[1,2 3]"), "trailing characters at line 1 column 6");
  EXPECT_EQ(pair_then_end("[1,2"), "EOF while parsing a list at line 1 column 4");
  EXPECT_EQ(pair_then_end("null"), "invalid type: null, expected struct WorkPeriod at line 1 column 4");

  // Reads an object with exactly one key whose value is null, and gives that key back.
  const auto variant = [](std::string_view text) -> std::string {
    JsonTextReader r(text);
    if (auto st = r.begin_object(); !st) return st.error().message;
    bool more = false;
    std::string key;
    if (auto st = r.next_key(more, key); !st) return st.error().message;
    if (!more) return r.fail("expected value").message;
    if (auto st = r.read_colon(); !st) return st.error().message;
    // Three outcomes: an error is passed on, a null goes on, and any other value is left for
    // invalid_type to describe. For {"A":5} that gives "integer `5`" at column 6.
    if (auto n = r.try_null(); !n || !*n) return n ? r.invalid_type("unit").message : n.error().message;
    // Refuses a second key. The error stands behind the null, at column 9, before the comma is
    // counted.
    if (auto st = r.end_single_key_object(); !st) return st.error().message;
    return key;
  };
  EXPECT_EQ(variant("{\"Task\":null}"), "Task");
  EXPECT_EQ(variant("{}"), "expected value at line 1 column 2");
  EXPECT_EQ(variant("{\"A\":null,\"B\":null}"), "expected value at line 1 column 9");
  EXPECT_EQ(variant("{\"A\":5}"), "invalid type: integer `5`, expected unit at line 1 column 6");
  EXPECT_EQ(variant("{\"A\":null"), "EOF while parsing an object at line 1 column 9");
}

// Follows the calls a record reader makes: key, colon, then a read for a known field or a skip for
// an unknown one. The reader hands out a repeated key like any other, so finding duplicates is up
// to the caller.
TEST(JsonReader, RecordFlowAndPositions) {
  JsonTextReader r("{\"id\":1,\n \"skip\":{\"deep\":[[],{}]},\"id\":2}");
  ASSERT_TRUE(r.begin_object().ok());
  std::string key;
  bool more = false;
  ASSERT_TRUE(r.next_key(more, key).ok());
  EXPECT_EQ(key, "id");
  ASSERT_TRUE(r.read_colon().ok());
  ASSERT_TRUE(r.read_i64().ok());
  ASSERT_TRUE(r.next_key(more, key).ok());
  EXPECT_EQ(key, "skip");
  ASSERT_TRUE(r.read_colon().ok());
  ASSERT_TRUE(r.skip_value().ok());
  ASSERT_TRUE(r.next_key(more, key).ok());
  EXPECT_EQ(key, "id");
  // A duplicate is reported just behind the key, before its value.
  EXPECT_EQ(r.fail("duplicate field `id`").message, "duplicate field `id` at line 2 column 29");
  EXPECT_EQ(text_position("ab\ncd\n", 6), (TextPosition{3, 0}));
  EXPECT_EQ(text_position("ab", 99), (TextPosition{1, 2}));
}

}  // namespace
}  // namespace norvo::json
