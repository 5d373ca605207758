// The record engine with a record of one's own: defaulted fields and a codec of one's own.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "norvo/json/reader.hpp"
#include "norvo/model/record_engine.hpp"

namespace norvo {
namespace {

enum class Shade : uint8_t { Light, Dark };
// The spellings stand in the order of the enumerators: Dark is 1 and takes the second one.
inline constexpr std::array<std::string_view, 2> kShadeSpellings = {"light", "dark"};
// The argument's value is not used; its type alone picks the table for Shade.
constexpr const auto& enum_spellings(Shade) { return kShadeSpellings; }

// Hours kept in memory, days on the wire.
struct DaysCodec {
  // 12 hours are written as 0.5 days, and read() turns 0.5 back into 12.
  static void write(json::JsonOut out, const double& hours) { json::write_json_number(out, hours / 24.0); }
  template <json::ValueSource S>
  static Status read(S& src, double& hours) {
    auto days = src.read_f64();
    if (!days) return days.take_error();
    // Reached only after a good read, so `hours` keeps its old value on an error.
    hours = *days * 24.0;
    return ok_status();
  }
};

// The initial values matter: a defaulted field that is absent from the text keeps what stands
// here, such as 10 for `limit`.
struct Setting {
  int64_t id = 0;
  std::optional<std::string> note;
  uint64_t limit = 10;
  Shade shade = Shade::Light;
  double span_hrs = 0.0;
  std::vector<std::string> tags;
  // Compares every member. A record whose span_hrs is NaN does not equal itself, so it has to be
  // compared by its text.
  bool operator==(const Setting&) const = default;
};

}  // namespace

// Stands outside the unnamed namespace, because a specialization must be declared in a namespace
// that encloses its template.
template <>
struct records::Record<Setting> {
  // The name appears in error messages. The order of the fields below sets both the order in which
  // they are written and their places in the array form, so moving one changes what both forms
  // mean.
  static constexpr std::string_view name = "Setting";
  static constexpr auto fields = std::make_tuple(  //
      required_field("id", &Setting::id), optional_field("note", &Setting::note),
      defaulted_field("limit", &Setting::limit), defaulted_field("shade", &Setting::shade),
      required_field<DaysCodec>("spanDays", &Setting::span_hrs), defaulted_field("tags", &Setting::tags));
};

namespace {

// Reads one record and, through finish, refuses anything that follows it.
Result<Setting> read_setting(std::string_view text) {
  json::JsonTextReader reader(text);
  Setting s;
  if (auto st = records::read_record(reader, s); !st) return st.take_error();
  if (auto st = reader.finish(); !st) return st.take_error();
  return s;
}

// A record's text, written at once through a pointer, is the text its values' writers give one by one:
// texts that need escapes or are too long for the direct path, values of a codec of their own between
// the others, nulls, enumerations and numbers that are not finite.
TEST(RecordEngine, RecordTextIsTheValueWritersText) {
  const std::string long_note(5000, 'n');
  // The rows include the smallest i64, the largest u64, a NaN, which is written as null, and a
  // negative zero.
  const Setting cases[] = {
      {7, std::nullopt, 10, Shade::Light, 12.0, {}},
      {-9223372036854775807 - 1, std::string("say \"hi\"\n"), 18446744073709551615u, Shade::Dark, 1e300, {"a", "b"}},
      {0, long_note, 0, Shade::Dark, std::numeric_limits<double>::quiet_NaN(), {long_note}},
      {1, std::string("\x01\x7f \xC3\xA9"), 3, Shade::Light, -0.0, {"\\"}},
  };
  for (const Setting& c : cases) {
    // Builds the expected text by hand in the order of the record's fields; a new field has to be
    // added here too.
    std::string expected = "{";
    json::JsonObjectWriter w{json::JsonOut(expected)};
    w.key("id");
    json::write_json_int(w.out(), c.id);
    w.key("note");
    // An absent note is written as null; its key is not left out.
    if (c.note)
      json::write_json_string(w.out(), *c.note);
    else
      json::write_json_null(w.out());
    w.key("limit");
    json::write_json_uint(w.out(), c.limit);
    w.key("shade");
    json::write_json_string(w.out(), c.shade == Shade::Dark ? "dark" : "light");
    w.key("spanDays");
    // Must divide just as DaysCodec does, or the last digits could differ.
    json::write_json_number(w.out(), c.span_hrs / 24.0);
    w.key("tags");
    json::write_json_string_array(c.tags, w.out());
    expected += '}';
    std::string text;
    records::write_record(json::JsonOut(text), c);
    EXPECT_EQ(text, expected);
  }
}

// The keys come in another order than the fields, and 1.5 days become 36 hours. `note` has no
// default of its own here but may be absent as well, and is then empty.
TEST(RecordEngine, DefaultedFieldsKeepTheirDefaultsWhenAbsent) {
  auto s = read_setting(R"({"spanDays":1.5,"id":3})");
  ASSERT_TRUE(s.ok()) << s.error().text();
  EXPECT_EQ(*s, (Setting{3, std::nullopt, 10, Shade::Light, 36.0, {}}));
  std::string out;
  records::write_record(out, *s);
  // Writing puts the fields back in the record's order and includes those the input left out.
  EXPECT_EQ(out, R"({"id":3,"note":null,"limit":10,"shade":"light","spanDays":1.5,"tags":[]})");
  auto back = read_setting(out);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, *s);
}

// Without the option used in the next test, even defaulted fields must be present in an array. The
// error gives the number of elements found, 3, and stands at the closing bracket, column 9.
TEST(RecordEngine, EveryFieldTakesItsPlaceInTheArrayForm) {
  auto s = read_setting(R"([3,"n",5,"dark",0.5,["a","b"]])");
  ASSERT_TRUE(s.ok()) << s.error().text();
  EXPECT_EQ(*s, (Setting{3, "n", 5, Shade::Dark, 12.0, {"a", "b"}}));
  auto short_form = read_setting(R"([3,"n",5])");
  ASSERT_FALSE(short_form.ok());
  EXPECT_EQ(short_form.error().message, "invalid length 3, expected struct Setting with 6 elements at line 1 column 9");
}

TEST(RecordEngine, ShortArraysMayLeaveOffTrailingDefaultedFieldsWhereAsked) {
  // Does what read_setting does, but lets missing elements at the end take their defaults.
  auto read_short = [](std::string_view text) -> Result<Setting> {
    json::JsonTextReader reader(text);
    Setting s;
    if (auto st = records::read_record<records::ShortArrays::TakeDefaults>(reader, s); !st) return st.take_error();
    if (auto st = reader.finish(); !st) return st.take_error();
    return s;
  };
  auto s = read_short(R"([3,"n",5,"dark",0.5])");
  ASSERT_TRUE(s.ok()) << s.error().text();
  // Only `tags` was left off, and it stays empty.
  EXPECT_EQ(*s, (Setting{3, "n", 5, Shade::Dark, 12.0, {}}));
  // "limit" and "shade" have defaults, "spanDays" (field 4) has none: the length named is its place.
  auto too_short = read_short(R"([3,"n"])");
  ASSERT_FALSE(too_short.ok());
  EXPECT_EQ(too_short.error().message, "invalid length 4, expected struct Setting with 6 elements at line 1 column 7");
  auto too_long = read_short(R"([3,"n",5,"dark",0.5,[],1])");
  ASSERT_FALSE(too_long.ok());
  // rfind from position 0 tests how the message begins, which leaves its position out of the
  // check.
  EXPECT_EQ(too_long.error().message.rfind("trailing characters", 0), 0u) << too_long.error().message;
}

TEST(RecordEngine, RequiredFieldsAndEnumerationsAreChecked) {
  auto missing = read_setting(R"({"id":3,"limit":1})");
  ASSERT_FALSE(missing.ok());
  // A missing field can be known only once the object ends, so the error stands at the closing
  // brace, column 18. The absent `note`, `shade` and `tags` raise no error.
  EXPECT_EQ(missing.error().message, "missing field `spanDays` at line 1 column 18");
  auto shade = read_setting(R"({"id":3,"spanDays":1,"shade":"grey"})");
  ASSERT_FALSE(shade.ok());
  // The message lists the spellings in table order and stands behind the closing quote of the
  // value, column 35.
  EXPECT_EQ(shade.error().message, "unknown variant `grey`, expected one of `light`, `dark` at line 1 column 35");
  EXPECT_EQ(records::enum_from_spelling<Shade>("dark"), Shade::Dark);
  EXPECT_EQ(records::enum_spelling(Shade::Dark), "dark");
  EXPECT_EQ(records::record_array_text<Setting>(), "struct Setting with 6 elements");
}

}  // namespace
}  // namespace norvo
