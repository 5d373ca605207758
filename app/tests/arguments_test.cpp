// A command's body: what its tree will cost, estimated as the text comes, and the body read with its
// long strings apart.
#include <gtest/gtest.h>
#include <malloc.h>

#include <string>
#include <vector>

#include "arguments_cost.hpp"
#include "arguments_reading.hpp"

namespace norvo::app {
namespace {

using nlohmann::json;

size_t heap_in_use() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

ArgumentsCost cost_of(const std::string& text, size_t piece = 7) {
  ArgumentsCost c;
  for (size_t at = 0; at < text.size(); at += piece) c.feed(std::string_view(text).substr(at, piece));
  return c;
}

std::string repeated(const std::string& open, const std::string& item, int n, const std::string& close) {
  std::string s = open;
  for (int i = 0; i < n; ++i) s += (i ? "," : "") + item;
  return s + close;
}

// The estimate is never below what the tree really takes, and not so far above it that real arguments
// would be refused: for shapes of every kind, the cheap and the expensive.
TEST(ArgumentsCost, BoundsTheTreeTheParserBuilds) {
  const std::string edit =
      R"({"id":"e-1","enabled":true,"event":null,"op":"duration","activity":"A1000","mode":"delta","value":5})";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"numbers", repeated("[", "1", 200000, "]")},
      {"short strings", repeated("[", R"("A1000")", 100000, "]")},
      {"longer strings", repeated("[", R"("Install pipe spool section 12")", 50000, "]")},
      {"empty arrays", repeated("[", "[]", 100000, "]")},
      {"empty objects", repeated("[", "{}", 100000, "]")},
      {"one member", R"({"k":1})"},
      {"many members",
       [] {
         std::string s = "{";
         for (int i = 0; i < 50000; ++i) s += (i ? ",\"" : "\"") + std::to_string(i) + "\":" + std::to_string(i);
         return s + "}";
       }()},
      {"long keys",
       [] {
         std::string s = "{";
         for (int i = 0; i < 20000; ++i) s += (i ? ",\"" : "\"") + std::string(40, 'k') + std::to_string(i) + "\":0";
         return s + "}";
       }()},
      {"edit list", R"({"datasetId":1,"projectId":2,"edits":)" + repeated("[", edit, 20000, "]") + "}"},
      {"nested", repeated("[", "[[1,2],[3,[4,5]]]", 30000, "]")},
  };
  for (const auto& c : cases) {
    const ArgumentsCost cost = cost_of(c.text);
    ASSERT_TRUE(cost.long_texts().empty()) << c.name;
    malloc_trim(0);
    const size_t before = heap_in_use();
    json tree = json::parse(c.text);
    const size_t tree_bytes = heap_in_use() - before;
    EXPECT_LE(tree_bytes, cost.bytes()) << c.name;
    EXPECT_LE(cost.bytes(), 3 * tree_bytes + 4096) << c.name << ": far above the tree of " << tree_bytes;
  }
}

TEST(ArgumentsCost, FindsLongStringValuesAndLeavesNamesAndShortOnes) {
  const std::string long_text(kLongText + 10, 'x');
  const std::string text =
      R"({"a":")" + long_text + R"(","b":["short",")" + long_text + R"("],")" + long_text + R"(":1})";
  const ArgumentsCost cost = cost_of(text, 1000);
  ASSERT_EQ(cost.long_texts().size(), 2u);
  EXPECT_EQ(text.substr(cost.long_texts()[0].begin, 1), "\"");
  EXPECT_EQ(cost.long_texts()[0].end - cost.long_texts()[0].begin, long_text.size() + 2);
  EXPECT_EQ(text.substr(cost.long_texts()[1].begin + 1, 3), "xxx");
  // A long text costs about its own length, not the parser's buffers besides.
  const ArgumentsCost one = cost_of(R"({"content":")" + long_text + R"("})", 1000);
  EXPECT_GE(one.bytes(), long_text.size());
  EXPECT_LT(one.bytes(), long_text.size() + 4096);
}

TEST(ArgumentsCost, TheAllowanceIsTheLimitOrThreeTimesTheBody) {
  EXPECT_EQ(arguments_allowance(1000), kArgumentsTreeLimit);
  EXPECT_EQ(arguments_allowance(40u << 20), 120u << 20);
}

// Long strings read apart come out as the parser would have read them, wherever they stand.
TEST(ReadArguments, LongStringsReadApartEqualTheParsersOwn) {
  const std::string plain(kLongText + 5, 'p');
  std::string csv;
  while (csv.size() < kLongText + 100) csv += R"(\ufeff\"Pipe, \u00e9l\u00e8ve\" 5\u20ac \ud83d\ude00\r\n\/\\\t)";
  std::string utf8;
  while (utf8.size() < kLongText) utf8 += "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80 tag";
  const std::string texts[] = {plain, csv, utf8};
  for (const std::string& t : texts) {
    for (const std::string& text :
         {"\"" + t + "\"", R"({"cmd":"write_text_file","args":{"path":"/x","content":")" + t + R"("}})",
          "[1,\"" + t + "\",{\"a\":[\"" + t + "\"]},\"norvo-text-0\"]"}) {
      const ArgumentsCost cost = cost_of(text, 4096);
      ASSERT_FALSE(cost.long_texts().empty());
      auto read = read_arguments(text, cost.long_texts());
      ASSERT_TRUE(read.ok()) << read.error().text();
      EXPECT_EQ(*read, json::parse(text)) << text.substr(0, 80);
    }
  }
}

TEST(ReadArguments, AFaultInALongStringIsNamed) {
  const std::string filler(kLongText, 'a');
  const struct {
    std::string inside;
    std::string error;
  } cases[] = {
      {filler + "\\q", "invalid string: forbidden character after backslash"},
      {filler + "\\u12", "invalid string: '\\u' must be followed by 4 hex digits"},
      {filler + "\\ud800x", "invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF"},
      {filler + "\\udc00", "invalid string: surrogate U+DC00..U+DFFF must follow U+D800..U+DBFF"},
      {filler + "\xff", "invalid string: ill-formed UTF-8 byte"},
      {filler + "\xed\xa0\x80", "invalid string: ill-formed UTF-8 byte"},
      {filler + "\x01", "invalid string: control character must be escaped"},
  };
  for (const auto& c : cases) {
    const std::string text = "[\"" + c.inside + "\"]";
    EXPECT_FALSE(json::accept(text)) << c.error;
    const ArgumentsCost cost = cost_of(text, 4096);
    ASSERT_EQ(cost.long_texts().size(), 1u);
    auto read = read_arguments(text, cost.long_texts());
    ASSERT_FALSE(read.ok()) << c.error;
    EXPECT_EQ(read.error().text(), c.error + " (the string at byte 1)");
  }
}

// The parser reads a text up to its first NUL byte and no further: the long strings after it are
// not read either, so the body reads as the parser reads it, a fault past that point or not.
TEST(ReadArguments, NothingPastANulIsRead) {
  const std::string filler(kLongText, 'a');
  const std::string nul(1, '\0');
  const struct {
    std::string text;
    json value;
  } cases[] = {
      {"61" + nul + "\"" + filler + "\\q\"", 61},
      {R"({"a":")" + filler + "\"}" + nul + "[\"" + filler + "\\u12\"]", json{{"a", filler}}},
      {"[1]" + nul + "\"" + filler + "\"", json::array({1})},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(json::parse(c.text), c.value);
    const ArgumentsCost cost = cost_of(c.text, 4096);
    ASSERT_FALSE(cost.long_texts().empty());
    auto read = read_arguments(c.text, cost.long_texts());
    ASSERT_TRUE(read.ok()) << read.error().text();
    EXPECT_EQ(*read, c.value);
  }
  // A NUL inside a long string is a fault of that string, as the parser finds it.
  const std::string inside = "[\"" + filler + nul + "\"]";
  EXPECT_FALSE(json::accept(inside));
  EXPECT_FALSE(read_arguments(inside, cost_of(inside, 4096).long_texts()).ok());
}

}  // namespace
}  // namespace norvo::app
