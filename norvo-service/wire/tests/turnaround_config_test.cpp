// Reading the turnaround settings: defaults, both forms and the reader's texts.
#include <gtest/gtest.h>

#include "norvo/wire/turnaround.hpp"

namespace norvo::wire {
namespace {

// Optional fields stay unset when absent. The shift, the loss and the iterations have plain
// defaults instead ("", 0.0 and 0), so a caller cannot tell an absent one from the same value
// written out.
TEST(TurnaroundConfigReader, EmptyGivesDefaults) {
  for (const char* text : {"{}", "[]"}) {
    auto config = deserialize_turnaround_config(Json::parse(text));
    // The streamed text is evaluated only when the assertion fails, so error() is not called on a
    // successful result.
    ASSERT_TRUE(config) << config.error().text();
    EXPECT_FALSE(config->window_start);
    EXPECT_FALSE(config->window_end);
    EXPECT_EQ(config->shift, "");
    EXPECT_FALSE(config->emergent);
    EXPECT_FALSE(config->uncertainty);
    EXPECT_FALSE(config->critical_resource);
    EXPECT_EQ(config->production_loss_per_hour, 0.0);
    EXPECT_EQ(config->iterations, 0u);
    EXPECT_FALSE(config->seed);
    EXPECT_TRUE(config->edits.empty());
  }
}

TEST(TurnaroundConfigReader, ReadsEveryKey) {
  // Whole numbers such as 30 and 1500 are accepted for floating point fields, and the key
  // "unknown" is dropped without an error.
  auto config = deserialize_turnaround_config(Json::parse(R"({
    "windowStart": "2025-03-03T07:00:00", "windowEnd": "2025-03-20T07:00:00", "shift": "24x7",
    "emergent": {"scope": {"kind": "all"}, "probabilityPct": 30, "minPct": 0, "mlPct": 10, "maxPct": 50},
    "uncertainty": [-10, 0, 25], "criticalResource": {"resourceId": -7, "limitPerDay": 2.5},
    "productionLossPerHour": 1500, "iterations": 50, "seed": 42, "unknown": true,
    "edits": [{"id": "e1", "op": "dataDate", "date": "2025-03-04T08:00:00"}]})"));
  ASSERT_TRUE(config) << config.error().text();
  EXPECT_EQ(config->window_start, (LocalDateTime{2025, 3, 3, 7, 0, 0, 0}));
  EXPECT_EQ(config->window_end, (LocalDateTime{2025, 3, 20, 7, 0, 0, 0}));
  EXPECT_EQ(config->shift, "24x7");
  // An ASSERT rather than an EXPECT, because the lines below dereference the optional and must not
  // run when it is empty.
  ASSERT_TRUE(config->emergent);
  EXPECT_EQ(config->emergent->scope.kind, "all");
  EXPECT_EQ(config->emergent->probability_pct, 30.0);
  EXPECT_EQ(config->emergent->max_pct, 50.0);
  // Comparing the optional with a plain array also demands that it is set; an empty optional is
  // unequal to any array.
  EXPECT_EQ(config->uncertainty, (std::array<double, 3>{-10, 0, 25}));
  ASSERT_TRUE(config->critical_resource);
  EXPECT_EQ(config->critical_resource->resource_id, -7);
  EXPECT_EQ(config->critical_resource->limit_per_day, 2.5);
  EXPECT_EQ(config->production_loss_per_hour, 1500.0);
  EXPECT_EQ(config->iterations, 50u);
  EXPECT_EQ(config->seed, 42u);
  ASSERT_EQ(config->edits.size(), 1u);
  EXPECT_EQ(config->edits[0].id, "e1");

  // In the array form the place decides the field: index 2 is the shift and index 4 the
  // uncertainty. The nulls at 0, 1 and 3 fall on optional fields and leave them unset, and the
  // places after index 4 may be left out.
  auto list = deserialize_turnaround_config(Json::parse(R"([null, null, "10x6", null, [1, 2, 3]])"));
  ASSERT_TRUE(list) << list.error().text();
  EXPECT_EQ(list->shift, "10x6");
  EXPECT_EQ(list->uncertainty, (std::array<double, 3>{1, 2, 3}));
}

TEST(TurnaroundConfigReader, ErrorTexts) {
  struct Case {
    const char* json;
    const char* error;
  };
  // The wording separates kind from range: 2.5 for iterations is an invalid type, while -1 is an
  // integer out of range and so an invalid value. The uncertainty needs exactly three numbers, and
  // too few and too many give different texts. The nested records have no defaults, unlike the
  // outer one: an absent limitPerDay or a short array is an error. The eleven-element row has good
  // values in its ten field places, so only its length is wrong. Null is refused for shift,
  // productionLossPerHour and edits, which are not optional.
  const Case cases[] = {
      {R"("x")", "invalid type: string \"x\", expected struct TurnaroundConfig"},
      {"[null,null,\"\",null,null,null,0,0,null,[],1]", "invalid length 11, expected fewer elements in array"},
      {R"({"shift": null})", "invalid type: null, expected a string"},
      {R"({"windowStart": 5})", "invalid type: integer `5`, expected a formatted date and time string"},
      {R"({"uncertainty": [10, 20]})", "invalid length 2, expected an array of length 3"},
      {R"({"uncertainty": [10, 20, 30, 40]})", "invalid length 4, expected fewer elements in array"},
      {R"({"uncertainty": [10, "a", 30]})", "invalid type: string \"a\", expected f64"},
      {R"({"uncertainty": 5})", "invalid type: integer `5`, expected an array of length 3"},
      {R"({"productionLossPerHour": null})", "invalid type: null, expected f64"},
      {R"({"iterations": 2.5})", "invalid type: floating point `2.5`, expected usize"},
      {R"({"iterations": -1})", "invalid value: integer `-1`, expected usize"},
      {R"({"seed": -3})", "invalid value: integer `-3`, expected u64"},
      {R"({"edits": null})", "invalid type: null, expected a sequence"},
      {R"({"criticalResource": {"resourceId": 7}})", "missing field `limitPerDay`"},
      {R"({"criticalResource": {"resourceId": 7.5, "limitPerDay": 8}})",
       "invalid type: floating point `7.5`, expected i64"},
      {R"({"criticalResource": [7]})", "invalid length 1, expected struct CriticalResource with 2 elements"},
      {R"({"criticalResource": "r"})", "invalid type: string \"r\", expected struct CriticalResource"},
      {R"({"emergent": {"probabilityPct": 1, "minPct": 0, "mlPct": 1, "maxPct": 2}})", "missing field `scope`"},
      {R"({"emergent": [{"kind": "all"}, 1]})", "invalid length 2, expected struct Emergent with 5 elements"},
      {R"({"emergent": 3})", "invalid type: integer `3`, expected struct Emergent"},
      // Of two bad keys the one that sorts first decides.
      {R"({"shift": 1, "iterations": -1})", "invalid value: integer `-1`, expected usize"},
  };
  for (const auto& c : cases) {
    auto config = deserialize_turnaround_config(Json::parse(c.json));
    // A row that reads without error ends the whole test here, since error() below needs a failed
    // result. A wrong text only marks the row, and the loop goes on.
    ASSERT_FALSE(config) << c.json;
    EXPECT_EQ(config.error().text(), c.error) << c.json;
  }
}

// Reading checks the form of the values, not their sense. "24X7" passes although only its case
// differs from "24x7", because the shift is taken as any string, and a limitPerDay of 0 passes as
// a number. Null is allowed for the optional fields and means the same as leaving the key out.
TEST(TurnaroundConfigReader, AcceptsWhatThePlannerJudges) {
  for (const char* json : {R"({"uncertainty": null, "seed": null, "windowEnd": null})", R"({"shift": "24X7"})",
                           R"({"iterations": 50, "criticalResource": {"resourceId": 1, "limitPerDay": 0}})"}) {
    auto config = deserialize_turnaround_config(Json::parse(json));
    EXPECT_TRUE(config) << json << ": " << config.error().text();
  }
}

}  // namespace
}  // namespace norvo::wire
