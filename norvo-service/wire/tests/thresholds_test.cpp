/*
 * Checks how a JSON value becomes a Thresholds record and back. The deserializer takes an object
 * or a positional array and reports the first thing it cannot read, the writer puts the keys out
 * sorted, and the settings reader falls back to defaults where the deserializer would refuse. The
 * tests share no state; refusals go through error_of, which reduces a result to one text.
 */
#include "norvo/wire/thresholds.hpp"

#include <gtest/gtest.h>

#include "reply_check.hpp"

namespace norvo::wire {
namespace {

// A successful read gives "(read)", so input accepted by mistake shows up as a text mismatch and
// error() is not called on a good result.
std::string error_of(const char* text) {
  auto r = deserialize_thresholds(Json::parse(text));
  return r.ok() ? "(read)" : r.error().message;
}

TEST(Thresholds, DefaultsFromEmptyFormsAndUnknownKeys) {
  // "LogicPct" differs from the real key "logicPct" only in case, so this also holds key matching
  // to exact case. The array under "other" must be skipped whole.
  for (const char* text : {"{}", "[]", R"({"LogicPct":1,"other":[1,2]})"}) {
    auto r = deserialize_thresholds(Json::parse(text));
    ASSERT_TRUE(r.ok()) << text;
    EXPECT_EQ(*r, Thresholds{}) << text;
  }
}

TEST(Thresholds, PartialObjectsAndShortArrays) {
  auto one = deserialize_thresholds(Json::parse(R"({"logicPct":10})"));
  ASSERT_TRUE(one.ok());
  Thresholds want;
  want.logic_pct = 10;
  EXPECT_EQ(*one, want);
  // The array is positional: 10 lands in logic_pct and 1 in leads_max. That is not the order of
  // the written keys, which begins with beiMin. `want` still carries logic_pct = 10 from above.
  auto two = deserialize_thresholds(Json::parse("[10,1]"));
  ASSERT_TRUE(two.ok());
  want.leads_max = 1;
  EXPECT_EQ(*two, want);
  // The reader applies no range: negative days and 250 percent come through as given.
  auto odd = deserialize_thresholds(Json::parse(R"({"highFloatDays":-3,"fsPct":250,"resourcesScored":true})"));
  ASSERT_TRUE(odd.ok());
  EXPECT_EQ(odd->high_float_days, -3);
  EXPECT_EQ(odd->fs_pct, 250);
  EXPECT_TRUE(odd->resources_scored);
}

TEST(Thresholds, Refusals) {
  EXPECT_EQ(error_of(R"({"logicPct":"5"})"), "invalid type: string \"5\", expected f64");
  EXPECT_EQ(error_of(R"({"resourcesScored":1})"), "invalid type: integer `1`, expected a boolean");
  EXPECT_EQ(error_of(R"({"cpliMin":null})"), "invalid type: null, expected f64");
  EXPECT_EQ(error_of(R"("strict")"), "invalid type: string \"strict\", expected struct Thresholds");
  EXPECT_EQ(error_of("null"), "invalid type: null, expected struct Thresholds");
  // There are fifteen fields, and the fifteenth place takes the boolean. With false there, every
  // field reads, and only the sixteenth element is left to refuse; the message gives the whole
  // length, 16.
  EXPECT_EQ(error_of("[1,2,3,4,5,6,7,8,9,10,11,12,13,14,false,16]"),
            "invalid length 16, expected fewer elements in array");
}

TEST(Thresholds, WrittenInByteOrderAndReadBack) {
  const Json j = thresholds_to_json(Thresholds{});
  std::vector<std::string> keys;
  for (const auto& [k, v] : j.items()) keys.push_back(k);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"beiMin", "cpliMin", "criticalPathTestDelayDays", "fsPct", "hardConstraintsPct",
                                      "highDurationDays", "highDurationPct", "highFloatDays", "highFloatPct", "lagsPct",
                                      "leadsMax", "logicPct", "longLagDays", "missedPct", "resourcesScored"}));
  // A whole number is still written with a decimal point, so it stays a floating point when the
  // text is parsed again.
  EXPECT_EQ(testing::text_of(j["leadsMax"]), "0.0");
  EXPECT_EQ(testing::text_of(j["cpliMin"]), "0.95");
  Thresholds t;
  t.cpli_min = 0.8;
  t.resources_scored = true;
  // 0.8 differs from the default 0.95, so a key lost on the way out or back would break the
  // equality.
  EXPECT_EQ(*deserialize_thresholds(thresholds_to_json(t)), t);
}

TEST(Thresholds, FromSettings) {
  Thresholds want;
  want.bei_min = 0.9;
  EXPECT_EQ(thresholds_from_settings(Json::parse(R"({"health":{"beiMin":0.9}})")), want);
  // The deserializer refuses a string here, as Refusals shows; thresholds_from_settings turns that
  // error into defaults.
  EXPECT_EQ(thresholds_from_settings(Json::parse(R"({"health":"strict"})")), Thresholds{});
  // A section that does not read gives all defaults, not the readable keys.
  EXPECT_EQ(thresholds_from_settings(Json::parse(R"({"health":{"logicPct":9,"beiMin":"x"}})")), Thresholds{});
  EXPECT_EQ(thresholds_from_settings(Json::parse(R"({"schedule":{}})")), Thresholds{});
  EXPECT_EQ(thresholds_from_settings(Json::parse("[1]")), Thresholds{});
}

}  // namespace
}  // namespace norvo::wire
