// The text writer against the tree's text: every value it writes must come out byte for byte as
// `reply_text` writes the same value built as a tree.
#include "norvo/wire/reply_out.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "norvo/model/record_engine.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"
#include "norvo/wire/reply.hpp"

namespace norvo::wire {
namespace {

// Gives the writer's text for one double, with nothing around it, to be held against the tree's
// text. `take` is called on an rvalue because the writer is used up by it.
std::string number_text(double v) {
  ReplyOut out;
  out.number(v);
  return std::move(out).take();
}

// The same for a string; a string_view carries its own length, so a zero byte inside the text
// reaches the writer.
std::string string_text(std::string_view s) {
  ReplyOut out;
  out.string(s);
  return std::move(out).take();
}

TEST(ReplyOut, NumbersAsTheTreeWritesThem) {
  // The list holds both zeros, whole numbers, magnitudes where a short decimal form may turn into
  // an exponent, the limits of double down to the smallest subnormal 5e-324, and the three values
  // JSON has no number for.
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double values[] = {0.0,
                           -0.0,
                           3.0,
                           -3.0,
                           0.1,
                           1.0 / 3.0,
                           2.5,
                           1e-4,
                           1e-5,
                           0.00012345,
                           123456789012345.0,
                           1e15,
                           1e16,
                           1e17,
                           1.5e300,
                           -2.25e-300,
                           5e-324,
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::lowest(),
                           std::numeric_limits<double>::min(),
                           8.0 / 24.0 * 7.0,
                           std::nan(""),
                           kInf,
                           -kInf};
  for (double v : values) EXPECT_EQ(number_text(v), reply_text(json_number(v))) << v;
  // Bit patterns of every exponent, and sums of the kind durations and lags are.
  std::mt19937_64 rng(7);
  // The seed is fixed and the standard defines this generator's sequence, so a failure comes back
  // on the next run. A double has 2048 exponent patterns, so 20000 draws give about ten to a
  // pattern, NaN patterns among them.
  for (int i = 0; i < 20000; ++i) {
    uint64_t bits = rng();
    double v;
    // Copies the bits as they are; a cast would convert the integer's value and reach just a
    // narrow band of large whole numbers.
    std::memcpy(&v, &bits, sizeof v);
    // ASSERT ends the test at the first difference instead of printing thousands, and the bits
    // name the double exactly where its printed decimal is rounded.
    ASSERT_EQ(number_text(v), reply_text(json_number(v))) << bits;
    // Dividing by 60 and then by 8 gives fractions that do not end: a draw of 100 becomes 1.666...
    // and then 0.20833..., so the full run of digits has to agree.
    const double hours = static_cast<double>(rng() % 100000) / 60.0;
    ASSERT_EQ(number_text(hours / 8.0), reply_text(json_number(hours / 8.0))) << hours;
  }
}

TEST(ReplyOut, TextsAsTheTreeWritesThem) {
  // The text with a zero byte is built with its length, 12, since a constructor from a plain
  // literal would stop at the zero after four characters.
  std::vector<std::string> texts = {"",
                                    "Pour slab",
                                    "quote \" and backslash \\ and slash /",
                                    "tab\tnew line\ncarriage\rform\fback\b",
                                    std::string("nul \0 inside", 12),
                                    "\x01\x1f\x7f",
                                    "Überbau – Straße 東京 😀",
                                    "\xC3",                   // cut two-byte sequence
                                    "a\xC3(b",                // a lead byte before ASCII
                                    "\xE2\x82",               // cut three-byte sequence at the end
                                    "\xC0\xAF",               // overlong slash
                                    "\xED\xA0\x80",           // an encoded surrogate
                                    "\xF4\x90\x80\x80",       // above U+10FFFF
                                    "\xFF\xFE windows-1252",  // bytes that start nothing
                                    "\x80 lone continuation",
                                    "caf\xE9 \"quoted\""};  // invalid and escaped together
  // The `x` after the byte shows whether a broken sequence swallows its neighbour: a lead byte
  // such as 0xC3 finds no continuation there, and both writers must treat the `x` alike.
  for (int b = 0; b < 256; ++b) texts.push_back(std::string(1, static_cast<char>(b)) + "x");
  // The index labels a failure because many texts do not print. The first 16 are the fixed ones,
  // so index 50 is byte 34, the double quote.
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(string_text(texts[i]), reply_text(Json(texts[i]))) << i;
}

enum class Shade { Light, Dark };
constexpr std::array<std::string_view, 2> kShades = {"Light", "Dark"};
// Found through the namespace of its argument, whose value is not looked at. The span points at a
// constexpr array of static storage, so it stays valid after the return.
std::span<const std::string_view> enum_spellings(Shade) { return kShades; }

struct Inner {
  int64_t id = 0;
  std::optional<LocalDate> day;
  bool operator==(const Inner&) const = default;
};

// One member for each shape of value the comparison covers: text, numbers of three types, enum,
// dates, nested records, lists, a map, a pair of own making and a stored tree.
struct Outer {
  std::string name;
  double zeta = 0.0;
  std::optional<double> alpha;
  uint64_t count = 0;
  int32_t delta = 0;
  Shade shade = Shade::Light;
  std::optional<LocalDateTime> when;
  std::vector<Inner> inners;
  std::vector<WorkPeriod> periods;
  std::map<std::string, double> by_name;
  std::vector<uint8_t> days;
  std::optional<Inner> single;
  Json stored;
};

// These two make the same value, once as a tree and once as text, and have to be changed together:
// three days give [3,"days"] from both.
Json days_tree(const std::vector<uint8_t>& days) { return Json::array({days.size(), "days"}); }
void write_pair(ReplyOut& out, const std::vector<uint8_t>& days) {
  out.begin_array();
  out.u64(days.size());
  out.string("days");
  out.end_array();
}

}  // namespace
}  // namespace norvo::wire

namespace norvo::records {

// A specialization has to stand in the namespace of its primary template, which is why the wire
// namespace is closed and reopened around it, and ahead of the first use that would instantiate
// it.
template <>
struct Record<wire::Inner> {
  using T = wire::Inner;
  static constexpr std::string_view name = "Inner";
  static constexpr auto fields = std::make_tuple(wire::required("id", &T::id), wire::optional("day", &T::day));
};

// In byte order the keys are 2periods, Count, alpha, byName, days, delta, inners, name, shade,
// single, stored, when, zeta. A writer that kept the table's order would start with `name` and
// differ from the tree at once.
template <>
struct Record<wire::Outer> {
  using T = wire::Outer;
  static constexpr std::string_view name = "Outer";
  // Deliberately out of byte order, with upper-case and digits among the keys.
  static constexpr auto fields = std::make_tuple(
      wire::required("name", &T::name), wire::required("zeta", &T::zeta), wire::optional("alpha", &T::alpha),
      wire::required("Count", &T::count), wire::required("delta", &T::delta), wire::required("shade", &T::shade),
      wire::optional("when", &T::when), wire::required("inners", &T::inners), wire::required("2periods", &T::periods),
      wire::required<wire::TextKeyedMap>("byName", &T::by_name),
      wire::required<wire::ReplyBy<&wire::days_tree, &wire::write_pair>>("days", &T::days),
      wire::optional("single", &T::single), wire::required<wire::AsReply>("stored", &T::stored));
};

}  // namespace norvo::records

namespace norvo::wire {
namespace {

TEST(ReplyOut, RecordsAsTheirTrees) {
  Outer o;
  o.name = "Plant \"North\"";
  o.zeta = 1.0 / 3.0;
  // The largest uint64_t: it would turn negative through a signed integer and be rounded through a
  // double.
  o.count = 18446744073709551615u;
  o.delta = -2147483647;
  o.shade = Shade::Dark;
  o.when = LocalDateTime{2024, 3, 5, 8, 0, 0, 250'000'000};
  o.inners = {Inner{1, LocalDate{2024, 2, 29}}, Inner{-2, std::nullopt}};
  o.periods = {WorkPeriod{480, 720}, WorkPeriod{780, 1020}};
  // Keys that sort as 10, B, b, with a NaN and a negative zero as map values, so the number rules
  // are checked inside a map as well.
  o.by_name = {{"b", 1.0}, {"B", std::nan("")}, {"10", -0.0}};
  o.days = {1, 2, 3};
  o.stored = Json{{"z", 1}, {"a", Json::array({1.5, nullptr, "x"})}};
  EXPECT_EQ(reply_text_of(o), reply_text(wire_json(o)));
  Outer empty;
  // `single` is absent in the first record and present here, while the other optionals and the
  // lists stay empty, so both states of it are compared.
  empty.single = Inner{};
  EXPECT_EQ(reply_text_of(empty), reply_text(wire_json(empty)));
  // A list at the top level, which also shows that nothing of the first record's state leaks into
  // the second.
  const std::vector<Outer> both = {o, empty};
  EXPECT_EQ(reply_text_of(both), reply_text(wire_json(both)));
}

TEST(ReplyOut, WrittenRepliesGiveTheirTextAndValue) {
  const Json tree = Json{{"b", 2.0}, {"a", Json::array({1, "x"})}};
  EXPECT_EQ(Reply(tree).text(), R"({"a":[1,"x"],"b":2.0})");
  // Equality of trees takes 2 and 2.0 as equal, so this checks the value; the form of the number
  // is checked by the text above.
  EXPECT_EQ(Reply::written(R"({"a":[1,"x"],"b":2.0})").value(), tree);
  EXPECT_TRUE(Reply::written("null").is_written());
  EXPECT_FALSE(Reply(tree).is_written());
}

TEST(ReplyOut, MembersSetOnAWrittenReplyAsOnItsTree) {
  // Texts that a plain search for a key would misread: a `runId` nested below the top level, a
  // string holding a comma, a quote and a brace, unclosed brackets inside a string, and a key with
  // an escaped quote.
  const Json trees[] = {Json::object(),
                        Json{{"a", 1}},
                        Json{{"zz", 1}},
                        Json{{"a", Json::array({1, Json{{"runId", 2}}})}, {"s", "x,\"}y"}, {"z", nullptr}},
                        Json{{"runId", Json{{"deep", "{["}}}, {"b", 1.5}},
                        Json{{"quote\"key", 1}, {"s", 2}}};
  for (const Json& tree : trees) {
    for (const char* key : {"runId", "a", "zzz", "", "quote\"key"}) {
      // Both replies are made anew for each key, since setting a member changes them. The empty
      // key sorts before the others and "zzz" after them; keys already present must be replaced,
      // not doubled.
      Reply written = Reply::written(reply_text(tree));
      Reply built(tree);
      written.set_member(key, 42);
      built.set_member(key, 42);
      EXPECT_EQ(std::move(written).text(), std::move(built).text()) << reply_text(tree) << " " << key;
    }
  }
}

}  // namespace
}  // namespace norvo::wire
