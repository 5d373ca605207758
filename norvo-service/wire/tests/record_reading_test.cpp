// The shared reading rules, on small records declared here the way every wire record is declared.
#include "norvo/wire/record_reading.hpp"

#include <gtest/gtest.h>

namespace {

enum class Mode : uint8_t { Set, Delta, Pct };
// The position in this list must equal the enumerator's value: Delta is 1 and names[1] is "delta".
// Reordering one without the other would read the wrong mode with no error.
struct ModeNames {
  static constexpr std::array<std::string_view, 3> names{"set", "delta", "pct"};
};

struct ProbeScope {
  std::string kind;
  std::optional<int64_t> wbs_id;
  std::optional<int64_t> code_id;
  std::vector<std::string> activities;
  std::optional<int64_t> resource_id;
  std::optional<int64_t> calendar_id;
  bool operator==(const ProbeScope&) const = default;
};

// Defaults between the array's end and a required field.
struct ProbeRule {
  std::string id;
  bool enabled = true;
  ProbeScope scope;
  double min_pct = 0;
  // The initializer is not a reading default: the field is declared required below, so a record
  // without it is refused.
  double factor = 0;
  Mode mode = Mode::Set;
  std::optional<norvo::LocalDateTime> at;
  std::optional<norvo::LocalDate> day;
  bool operator==(const ProbeRule&) const = default;
};

// Every field may be left out. The non-zero 1000 lets the tests tell a kept default from a field
// that was merely zeroed.
struct ProbeMc {
  uint64_t iterations = 1000;
  std::optional<uint64_t> seed;
  std::vector<ProbeRule> rules;
  bool operator==(const ProbeMc&) const = default;
};

struct ProbeWeek {
  std::array<std::vector<uint16_t>, 7> week{};
  std::array<double, 3> uncertainty{};
  std::map<std::string, double> limits;
};

}  // namespace

using norvo::wire::CountCodec;
using norvo::wire::EnumCodec;

// The order of this tuple is the order of the array form, and its size is the count in the length
// errors. Keys are the wire names, which differ from the member names, as wbsId does from wbs_id.
template <>
struct norvo::records::Record<ProbeScope> {
  // Error texts use this name, not the C++ type's: "expected struct Scope".
  static constexpr std::string_view name = "Scope";
  static constexpr auto fields = std::make_tuple(
      wire::required("kind", &ProbeScope::kind), wire::optional("wbsId", &ProbeScope::wbs_id),
      wire::optional("codeId", &ProbeScope::code_id), wire::defaulted("activities", &ProbeScope::activities),
      wire::optional("resourceId", &ProbeScope::resource_id), wire::optional("calendarId", &ProbeScope::calendar_id));
};

// The required fields, scope and factor, sit third and fifth with defaulted ones around them. The
// array-form tests rely on exactly this layout, so moving a field changes the lengths they expect.
template <>
struct norvo::records::Record<ProbeRule> {
  static constexpr std::string_view name = "Rule";
  static constexpr auto fields =
      std::make_tuple(wire::defaulted("id", &ProbeRule::id), wire::defaulted("enabled", &ProbeRule::enabled),
                      wire::required("scope", &ProbeRule::scope), wire::defaulted("minPct", &ProbeRule::min_pct),
                      wire::required("factor", &ProbeRule::factor),
                      wire::defaulted<EnumCodec<Mode, ModeNames>>("mode", &ProbeRule::mode),
                      wire::defaulted("at", &ProbeRule::at), wire::defaulted("day", &ProbeRule::day));
};

// CountCodec reads a uint64_t but reports it as usize, while the plain seed reports u64. The seed
// is declared defaulted, not optional, and so may also be left off the end of an array.
template <>
struct norvo::records::Record<ProbeMc> {
  static constexpr std::string_view name = "McConfig";
  static constexpr auto fields =
      std::make_tuple(wire::defaulted<CountCodec>("iterations", &ProbeMc::iterations),
                      wire::defaulted("seed", &ProbeMc::seed), wire::defaulted("rules", &ProbeMc::rules));
};

// Covers arrays of fixed length, one with lists as elements and one with numbers, and a map whose
// keys are free.
template <>
struct norvo::records::Record<ProbeWeek> {
  static constexpr std::string_view name = "Week";
  static constexpr auto fields = std::make_tuple(wire::defaulted("week", &ProbeWeek::week),
                                                 wire::defaulted("uncertainty", &ProbeWeek::uncertainty),
                                                 wire::defaulted("limits", &ProbeWeek::limits));
};

namespace norvo::wire {
namespace {

// Returns the error text, or "(read)" on success, so a record that should have been refused shows
// up as a plain text mismatch.
template <class R>
std::string error_of(const char* text) {
  auto r = read_wire_record<R>(Json::parse(text));
  return r.ok() ? std::string("(read)") : r.error().message;
}
// Uses EXPECT because gtest's ASSERT macros need a function returning void. After a failure it
// returns an empty record instead of touching a result that has no value.
template <class R>
R read_ok(const char* text) {
  auto r = read_wire_record<R>(Json::parse(text));
  EXPECT_TRUE(r.ok()) << text << ": " << (r.ok() ? "" : r.error().message);
  return r.ok() ? *r : R{};
}

TEST(RecordReading, WorkedExample) {
  // Both values are bad and seed comes first in the text, yet iterations is reported: object keys
  // are visited in sorted order.
  EXPECT_EQ(error_of<ProbeMc>(R"({"seed": -1, "iterations": "500"})"), "invalid type: string \"500\", expected usize");
  EXPECT_EQ(error_of<ProbeMc>(R"({"iterations": 500, "seed": -1})"), "invalid value: integer `-1`, expected u64");
  EXPECT_EQ(error_of<ProbeMc>("null"), "invalid type: null, expected struct McConfig");
  EXPECT_EQ(error_of<ProbeMc>(R"({"iterations": 5.0})"), "invalid type: floating point `5.0`, expected usize");
  // Two kinds of refusal: 5.0 has the wrong type, while -5 is an integer outside the range and is
  // called an invalid value.
  EXPECT_EQ(error_of<ProbeMc>(R"({"iterations": -5})"), "invalid value: integer `-5`, expected usize");
  const ProbeMc mc = read_ok<ProbeMc>(R"({"iterations": 500, "seed": null})");
  EXPECT_EQ(mc.iterations, 500u);
  EXPECT_FALSE(mc.seed.has_value());
}

TEST(RecordReading, ObjectFormKeyRules) {
  // The same record with its keys in opposite order must read the same.
  const ProbeRule forward = read_ok<ProbeRule>(
      R"({"id":"r","enabled":false,"scope":{"kind":"all"},"minPct":-5,"factor":5.5,"mode":"pct","at":"2024-03-01T08:00:00","day":"2024-03-01"})");
  const ProbeRule reverse = read_ok<ProbeRule>(
      R"({"day":"2024-03-01","at":"2024-03-01T08:00:00","mode":"pct","factor":5.5,"minPct":-5,"scope":{"kind":"all"},"enabled":false,"id":"r"})");
  EXPECT_EQ(forward, reverse);
  EXPECT_EQ(forward.min_pct, -5.0);
  EXPECT_EQ(forward.mode, Mode::Pct);

  // Unknown keys, whatever they hold, and keys in another case are skipped.
  const ProbeScope s = read_ok<ProbeScope>(R"({"kind":"wbs","x":{"a":[1,null,{}]},"y":null,"WbsId":3,"wbsId":4})");
  // "WbsId":3 would have given 3 if case were ignored.
  EXPECT_EQ(s.wbs_id, 4);
  EXPECT_EQ(error_of<ProbeScope>(R"({"Kind":"all"})"), "missing field `kind`");
  // Null for an optional field is none; for a defaulted number it fails.
  EXPECT_FALSE(read_ok<ProbeScope>(R"({"kind":"all","wbsId":null})").wbs_id.has_value());
  // The default stands in for a missing key only; a null is a value and has to fit the type.
  EXPECT_EQ(error_of<ProbeRule>(R"({"scope":{"kind":"all"},"factor":1,"minPct":null})"),
            "invalid type: null, expected f64");
  // Two bad keys: the one that sorts first decides; missing fields come after every bad value.
  EXPECT_EQ(error_of<ProbeRule>(R"({"id":5,"enabled":"yes"})"), "invalid type: string \"yes\", expected a boolean");
  // scope and factor are both missing. scope is named first because missing fields follow the
  // declared order, not the alphabet.
  EXPECT_EQ(error_of<ProbeRule>(R"({})"), "missing field `scope`");
  // scope and factor are missing here too, but the bad minPct is reported before them.
  EXPECT_EQ(error_of<ProbeRule>(R"({"minPct":"x"})"), "invalid type: string \"x\", expected f64");
  // A bad value deep inside gives the same text as at the top.
  EXPECT_EQ(error_of<ProbeRule>(R"({"scope":{"kind":"all","activities":["A",7]},"factor":1})"),
            "invalid type: integer `7`, expected a string");
  EXPECT_EQ(error_of<ProbeMc>(R"({"rules":[{"scope":{"kind":"all","codeId":1.5},"factor":1}]})"),
            "invalid type: floating point `1.5`, expected i64");
}

TEST(RecordReading, NumberKinds) {
  // A floating-point field takes integers as well, including 2^64 - 1, which fits no signed 64-bit
  // integer.
  for (const char* v : {"5", "-5", "5.5", "1e3", "18446744073709551615"}) {
    const std::string text = std::string(R"({"scope":{"kind":"all"},"factor":)") + v + "}";
    EXPECT_TRUE(read_wire_record<ProbeRule>(Json::parse(text)).ok()) << v;
  }
  EXPECT_EQ(error_of<ProbeRule>(R"({"scope":{"kind":"all"},"factor":"5"})"),
            "invalid type: string \"5\", expected f64");
  // This is 2^63, one past the largest int64_t, so it must be refused rather than wrap to a
  // negative id.
  EXPECT_EQ(error_of<ProbeScope>(R"({"kind":"all","wbsId":9223372036854775808})"),
            "invalid value: integer `9223372036854775808`, expected i64");
  EXPECT_EQ(error_of<ProbeScope>(R"({"kind":"all","wbsId":"5"})"), "invalid type: string \"5\", expected i64");
}

TEST(RecordReading, ArrayForm) {
  // kind comes first and is required, so the length given is 0.
  EXPECT_EQ(error_of<ProbeScope>("[]"), "invalid length 0, expected struct Scope with 6 elements");
  // Optional fields must be given in the array form, if only as null.
  EXPECT_EQ(error_of<ProbeScope>(R"(["all",null])"), "invalid length 2, expected struct Scope with 6 elements");
  const ProbeScope s = read_ok<ProbeScope>(R"(["code",null,12,["A1"],null,null])");
  EXPECT_EQ(s.code_id, 12);
  EXPECT_EQ(s.activities, std::vector<std::string>{"A1"});
  // Fields with a default between the end and the next required field: the count is that field's place.
  EXPECT_EQ(error_of<ProbeRule>(R"(["r"])"), "invalid length 2, expected struct Rule with 8 elements");
  // Three elements are given. minPct at index 3 has a default and is passed over, then factor at
  // index 4 is required and absent, so the length reads 4, not 3.
  EXPECT_EQ(error_of<ProbeRule>(R"(["r",true,["all",null,null,[],null,null]])"),
            "invalid length 4, expected struct Rule with 8 elements");
  // Five elements reach the last required field; mode, at and day keep their defaults.
  const ProbeRule r = read_ok<ProbeRule>(R"(["r",true,["all",null,null,[],null,null],1,2])");
  EXPECT_EQ(r.factor, 2.0);
  EXPECT_EQ(r.mode, Mode::Set);
  // The six fields are filled first, and only then is the surplus element noticed.
  EXPECT_EQ(error_of<ProbeScope>(R"(["all",null,null,[],null,null,7])"),
            "invalid length 7, expected fewer elements in array");
  // Every field with a default: any shorter array, the empty one included.
  EXPECT_EQ(read_ok<ProbeMc>("[]"), ProbeMc{});
  EXPECT_EQ(read_ok<ProbeMc>("{}"), ProbeMc{});
  EXPECT_EQ(read_ok<ProbeMc>("[7]").iterations, 7u);
  // Three fields and four elements: the length reported is the whole array's, not the number of
  // fields.
  EXPECT_EQ(error_of<ProbeMc>("[1,2,[],4]"), "invalid length 4, expected fewer elements in array");
  EXPECT_EQ(error_of<ProbeMc>(R"("x")"), "invalid type: string \"x\", expected struct McConfig");
}

TEST(RecordReading, BufferedCopy) {
  // The scope array holds seven elements for six fields, so that the length check has something to
  // refuse after the split.
  const Json edit = Json::parse(R"({"id":"e1","op":"bulk","scope":["all",null,null,[],null,null,9],"pct":5})");
  // Gives a copy without the named keys; the remaining ones, nested values included, stay as they
  // were.
  const Json rest = buffered_part(edit, {"id", "op"});
  EXPECT_EQ(rest, Json::parse(R"({"scope":["all",null,null,[],null,null,9],"pct":5})"));
  // The same surplus as in the array-form test, but a buffered copy words the error by the number
  // of elements it expected.
  auto scope = read_wire_record<ProbeScope>(rest["scope"], JsonValueView::Copy::Buffered);
  ASSERT_FALSE(scope.ok());
  EXPECT_EQ(scope.error().message, "invalid length 7, expected 6 elements in sequence");
  // With a length of one the message uses the singular "element".
  auto one = read_wire_value<std::array<double, 1>>(Json::parse("[1,2]"), JsonValueView::Copy::Buffered);
  EXPECT_EQ(one.error().message, "invalid length 2, expected 1 element in sequence");
  // Everything else reads as from the object itself.
  EXPECT_EQ(read_wire_record<ProbeScope>(Json::parse("[]"), JsonValueView::Copy::Buffered).error().message,
            "invalid length 0, expected struct Scope with 6 elements");
}

TEST(RecordReading, Enumerations) {
  // The text is left open after the key, so each case supplies the value and the lambda adds the
  // closing brace.
  const char* base = R"({"scope":{"kind":"all"},"factor":1,"mode":)";
  auto mode_error = [&](const char* v) { return error_of<ProbeRule>((std::string(base) + v + "}").c_str()); };
  EXPECT_EQ(mode_error(R"("Set")"), "unknown variant `Set`, expected one of `set`, `delta`, `pct`");
  EXPECT_EQ(mode_error(R"({"add":null})"), "unknown variant `add`, expected one of `set`, `delta`, `pct`");
  // A name may also be given as an object with one key, but the value under it must be null.
  EXPECT_EQ(mode_error(R"({"set":1})"), "invalid type: integer `1`, expected unit");
  // An object with no key and one with two give the same error, since neither names a single
  // variant.
  EXPECT_EQ(mode_error(R"({})"), "invalid value: map, expected map with a single key");
  EXPECT_EQ(mode_error(R"({"set":null,"pct":null})"), "invalid value: map, expected map with a single key");
  EXPECT_EQ(mode_error("5"), "invalid type: integer `5`, expected string or map");
  EXPECT_EQ(mode_error("null"), "invalid type: null, expected string or map");
  // The first closing brace ends the mode object, the second ends the rule.
  EXPECT_EQ(read_ok<ProbeRule>((std::string(base) + R"({"delta":null}})").c_str()).mode, Mode::Delta);
}

TEST(RecordReading, DatesInRecords) {
  // Ends with a comma, so each case passes a whole key and value pair.
  const char* base = R"({"scope":{"kind":"all"},"factor":1,)";
  auto err = [&](const char* v) { return error_of<ProbeRule>((std::string(base) + v + "}").c_str()); };
  // 2024 is a leap year, so February has 29 days and the 30th is out of range although the text is
  // well formed.
  EXPECT_EQ(err(R"("at":"2024-02-30T00:00:00")"), "input is out of range");
  EXPECT_EQ(err(R"("at":"2024-02-29 08:00:00")"), "input contains invalid characters");
  // Too short for a date and time; the day case below is the opposite, a date with a time left
  // over.
  EXPECT_EQ(err(R"("at":"2024-03-01")"), "premature end of input");
  EXPECT_EQ(err(R"("at":5)"), "invalid type: integer `5`, expected a formatted date and time string");
  EXPECT_EQ(err(R"("day":"2024-03-01T08:00:00")"), "trailing input");
  EXPECT_EQ(err(R"("day":true)"), "invalid type: boolean `true`, expected a formatted date string");
  const ProbeRule r =
      read_ok<ProbeRule>((std::string(base) + R"("at":"2024-02-29T23:59:59.123456789999","day":null})").c_str());
  // Twelve fraction digits are given and nine are kept. They are cut, not rounded: rounding would
  // have ended in 790.
  EXPECT_EQ(r.at, (LocalDateTime{2024, 2, 29, 23, 59, 59, 123'456'789}));
  // Null is accepted here although the field is declared defaulted, because its own type is
  // optional.
  EXPECT_FALSE(r.day.has_value());
}

TEST(RecordReading, FixedListsAndMaps) {
  // Too few elements names the required length, while too many, as in the next check, uses the
  // general wording for surplus elements.
  EXPECT_EQ(error_of<ProbeWeek>(R"({"week":[[],[],[]]})"), "invalid length 3, expected an array of length 7");
  EXPECT_EQ(error_of<ProbeWeek>(R"({"week":[[],[],[],[],[],[],[],[]]})"),
            "invalid length 8, expected fewer elements in array");
  EXPECT_EQ(error_of<ProbeWeek>(R"({"week":{}})"), "invalid type: map, expected an array of length 7");
  EXPECT_EQ(error_of<ProbeWeek>(R"({"uncertainty":[1,2]})"), "invalid length 2, expected an array of length 3");
  EXPECT_EQ(error_of<ProbeWeek>(R"({"limits":{"a":1,"b":"x"}})"), "invalid type: string \"x\", expected f64");
  EXPECT_EQ(error_of<ProbeWeek>(R"({"limits":[]})"), "invalid type: sequence, expected a map");
  // Integers and floats mix freely in the number lists, and map keys that look like numbers stay
  // strings.
  const ProbeWeek w = read_ok<ProbeWeek>(
      R"({"week":[[],[480,1020],[],[],[],[],[]],"uncertainty":[-5,0,10.5],"limits":{"10":2,"9":1.5}})");
  EXPECT_EQ(w.week[1].at(1), 1020);
  EXPECT_EQ(w.uncertainty[2], 10.5);
  EXPECT_EQ(w.limits.at("9"), 1.5);
  // 65535 is the largest uint16_t. A silent narrowing would have turned 65536 into 0.
  EXPECT_EQ(error_of<ProbeWeek>(R"({"week":[[],[480,65536],[],[],[],[],[]]})"),
            "invalid value: integer `65536`, expected u16");
}

TEST(RecordReading, DeepValuesAreRefusedBeforeTheWalk) {
  Json deep = Json::array();
  for (int i = 0; i < 5000; ++i) deep = Json::array({std::move(deep)});
  Json arg = Json::object();
  arg["kind"] = "all";
  // The deep value sits under a key the record doesn't know and would otherwise skip. It is still
  // refused, so the depth limit covers the whole argument and not only the known fields.
  arg["x"] = std::move(deep);
  EXPECT_EQ(read_wire_record<ProbeScope>(arg).error().message, "recursion limit exceeded");
}

// The same readers used on bare values, without a record around them, must give the same texts.
TEST(ValueHelpers, ListsMapsAndIntegers) {
  using NumberMap = std::map<std::string, double>;
  EXPECT_EQ(*read_wire_value<std::vector<std::string>>(Json::parse(R"(["a","b"])")),
            (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(read_wire_value<std::vector<std::string>>(Json::parse(R"({"a":1})")).error().message,
            "invalid type: map, expected a sequence");
  EXPECT_EQ(read_wire_value<std::vector<std::string>>(Json::parse(R"(["a",7])")).error().message,
            "invalid type: integer `7`, expected a string");
  EXPECT_EQ(*read_wire_value<std::vector<int64_t>>(Json::parse("[1,-2]")), (std::vector<int64_t>{1, -2}));
  // A whole value is not enough: 1.0 is stored as a float and is refused for an integer list.
  EXPECT_EQ(read_wire_value<std::vector<int64_t>>(Json::parse("[1.0]")).error().message,
            "invalid type: floating point `1.0`, expected i64");
  EXPECT_EQ(read_wire_value<std::vector<int64_t>>(Json::parse("[9223372036854775808]")).error().message,
            "invalid value: integer `9223372036854775808`, expected i64");
  EXPECT_EQ(read_wire_value<NumberMap>(Json::parse(R"({"x":1,"y":2.5})"))->at("x"), 1.0);
  EXPECT_EQ(read_wire_value<NumberMap>(Json("m")).error().message, "invalid type: string \"m\", expected a map");
  EXPECT_EQ(*read_wire_value<uint64_t>(Json::parse("7")), 7u);
  EXPECT_EQ(read_wire_value<uint64_t>(Json::parse("-7")).error().message, "invalid value: integer `-7`, expected u64");
  EXPECT_EQ(read_wire_value<uint64_t>(Json::parse("7.5")).error().message,
            "invalid type: floating point `7.5`, expected u64");
}

TEST(ValueHelpers, DatesAndTheNumberFormTrap) {
  EXPECT_FALSE(read_wire_value<std::optional<LocalDateTime>>(Json(nullptr))->has_value());
  // The first star opens the read result, the second the optional inside it.
  EXPECT_EQ(**read_wire_value<std::optional<LocalDateTime>>(Json("2024-03-01T08:00:00")),
            (LocalDateTime{2024, 3, 1, 8, 0, 0, 0}));
  // Times carry no zone, so the Z is left over after a complete date and time.
  EXPECT_EQ(read_wire_value<std::optional<LocalDateTime>>(Json("2024-03-01T08:00:00Z")).error().message,
            "trailing input");
  EXPECT_EQ(read_wire_value<std::optional<LocalDate>>(Json(3)).error().message,
            "invalid type: integer `3`, expected a formatted date string");
  // nlohmann calls 5 and 5.0 equal; the readers do not.
  ASSERT_EQ(Json::parse("5"), Json::parse("5.0"));
  // Equality can't tell the two forms apart, so a test that depends on the form has to go through
  // a reader or compare text.
  EXPECT_TRUE(read_wire_value<uint64_t>(Json::parse("5")).ok());
  EXPECT_EQ(read_wire_value<uint64_t>(Json::parse("5.0")).error().message,
            "invalid type: floating point `5.0`, expected u64");
  EXPECT_EQ(read_wire_value<int64_t>(Json::parse("18446744073709551615")).error().message,
            "invalid value: integer `18446744073709551615`, expected i64");
  // The nearest double is 2^64. The literal on the right rounds the same way, which makes the
  // exact comparison valid.
  EXPECT_EQ(*read_wire_value<double>(Json::parse("18446744073709551615")), 18446744073709551615.0);
}

// A short array read element by element, as the engine's array form reads a record's fields.
TEST(ValueHelpers, ArrayFormSteps) {
  const Json arr = Json::parse(R"([["a"],true,3])");
  JsonValueView v(arr);
  // The order of calls is fixed: begin_array once, then next_element before each value, with a
  // read only while more is true.
  ASSERT_TRUE(v.begin_array().ok());
  bool more = false;
  ASSERT_TRUE(v.next_element(more).ok() && more);
  // Reading the inner list must consume all of it, or the next step would not land on true.
  EXPECT_EQ(*records::read_value<std::vector<std::string>>(v), std::vector<std::string>{"a"});
  ASSERT_TRUE(v.next_element(more).ok() && more);
  EXPECT_EQ(*records::read_value<bool>(v), true);
  ASSERT_TRUE(v.next_element(more).ok() && more);
  EXPECT_EQ(*records::read_value<double>(v), 3.0);
  // The end of the array is a successful step that sets more to false, not an error.
  ASSERT_TRUE(v.next_element(more).ok());
  EXPECT_FALSE(more);

  const Json bad = Json::parse(R"([1])");
  JsonValueView w(bad);
  ASSERT_TRUE(w.begin_array().ok());
  // more is still false from the first array, so this also shows that the call sets it.
  ASSERT_TRUE(w.next_element(more).ok() && more);
  EXPECT_EQ(records::read_value<bool>(w).error().message, "invalid type: integer `1`, expected a boolean");
}

}  // namespace
}  // namespace norvo::wire
