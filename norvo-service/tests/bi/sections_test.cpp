// Sections fed with sources of the test's choosing: health, risks and resource loading.
#include <gtest/gtest.h>

#include "norvo/bi/section_health.hpp"
#include "norvo/bi/sections.hpp"

namespace norvo::bi {
namespace {

using nlohmann::json;
const BiValue null_cell = BiNull{};

TEST(BiHealthSection, ChecksAndFlagsByTheirRules) {
  // The first check mixes id types on purpose: of its five activityIds only the integers 12, 14
  // and -3 give flag rows, so the text "13" gives none and 12.0 adds no second row for 12. The
  // details are looked up by the id written as decimal text.
  const json health = {{"checks",
                        {{{"id", "DCMA-01"},
                          {"name", "Logic"},
                          {"dcma", 1},
                          {"value", 2.5},
                          {"passed", false},
                          {"flagged", 2},
                          {"activityIds", {12, 12.0, "13", 14, -3}},
                          {"details", {{"12", "no successor"}, {"14", ""}, {"-3", "negative"}}}},
                         {{"id", ""}, {"dcma", 4.0}, {"passed", nullptr}, {"activityIds", {12}}},
                         {{"passed", true}},
                         "not an object"}}};
  const auto rows = health_section_rows(&health);
  // An entry that is not an object still gives a check row, so four entries give four rows. Its
  // verdict is N/A, as for a null "passed".
  ASSERT_EQ(rows.checks.size(), 4u);
  EXPECT_EQ(rows.checks[0][0], BiValue(std::string("DCMA-01")));
  EXPECT_EQ(rows.checks[0][3], BiValue(int64_t{1}));
  EXPECT_EQ(rows.checks[0][7], BiValue(std::string("Fail")));
  EXPECT_EQ(rows.checks[1][0], null_cell);
  EXPECT_EQ(rows.checks[1][3], null_cell);  // 4.0 is not an integer
  EXPECT_EQ(rows.checks[1][7], BiValue(std::string("N/A")));
  EXPECT_EQ(rows.checks[2][7], BiValue(std::string("Pass")));
  EXPECT_EQ(rows.checks[3][7], BiValue(std::string("N/A")));
  ASSERT_EQ(rows.flags.size(), 4u);
  EXPECT_EQ(rows.flags[0], (BiRow{std::string("DCMA-01"), int64_t{12}, std::string("no successor")}));
  // The empty detail stored for 14 comes out as a null cell, not as empty text.
  EXPECT_EQ(rows.flags[1], (BiRow{std::string("DCMA-01"), int64_t{14}, null_cell}));
  EXPECT_EQ(rows.flags[2], (BiRow{std::string("DCMA-01"), int64_t{-3}, std::string("negative")}));
  EXPECT_EQ(rows.flags[3], (BiRow{null_cell, int64_t{12}, null_cell}));
  EXPECT_TRUE(health_section_rows(nullptr).checks.empty());
}

TEST(BiRiskSection, RowsFromStoredRisks) {
  const std::vector<json> risks = {
      {{"id", 3}, {"code", 7}, {"probability", 50}, {"schedule", {{"ml", 10}}}, {"activities", {"A100", 5, "A200"}}},
      {{"id", 4}, {"kind", "opportunity"}, {"probability", 20}, {"schedule", {{"min", 1}, {"ml", 2}, {"max", 3}}},
       {"cost", {{"min", 1000}}}, {"response", {{"strategy", "Mitigate"}}}},
      {{"id", 5}, {"kind", "Opportunity"}, {"probability", "20"}, {"activities", json::array()}},
  };
  const auto rows = risk_rows_from_json(risks);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][0], BiValue(int64_t{3}));
  EXPECT_EQ(rows[0][1], BiValue(std::string("7")));
  EXPECT_EQ(rows[0][7], BiValue(50.0));
  EXPECT_EQ(rows[0][8], null_cell);
  EXPECT_EQ(rows[0][9], BiValue(10.0));
  // Column 11 is probability times the mean of min, ml and max, with a missing one counted as 0:
  // 0.5 * (0 + 10 + 0) / 3 = 1.67. The missing min itself stays null in column 8.
  EXPECT_EQ(rows[0][11], BiValue(1.67));
  EXPECT_EQ(rows[0][16], BiValue(std::string("A100, A200")));
  // An opportunity counts negatively: 0.2 * (1 + 2 + 3) / 3 = 0.4, written as -0.4.
  EXPECT_EQ(rows[1][11], BiValue(-0.4));
  EXPECT_EQ(rows[1][12], BiValue(1000.0));
  EXPECT_EQ(rows[1][13], null_cell);
  EXPECT_EQ(rows[1][15], BiValue(std::string("Mitigate")));
  // A probability stored as text is not parsed: "20" gives 0, and the expected value in column 11
  // is 0 with it.
  EXPECT_EQ(rows[2][7], BiValue(0.0));
  EXPECT_EQ(rows[2][11], BiValue(0.0));
  EXPECT_EQ(rows[2][16], null_cell);
}

TEST(BiResourceLoadingSection, RowsPerResourceAndPeriod) {
  json result = {{"periods", {"2025-01-06", "2025-01-13T00:00:00"}},
                 {"resources", {{{"id", 7}, {"demand", {8, 0}}, {"capacity", json::array()}},
                                {{"id", 8}, {"demand", {2.125, -2.125}}, {"capacity", {40, 40}}},
                                {{"id", 7.0}, {"demand", {1}}}}}};
  const auto rows = resource_loading_rows(result);
  const LocalDateTime w1{2025, 1, 6}, w2{2025, 1, 13};
  // Resource 7 has no row for the second week because its demand there is 0, and the last resource
  // has none because its demand list ends after one period.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (BiRow{int64_t{7}, w1, 8.0, null_cell}));
  // Halves round away from zero to two decimals: 2.125 becomes 2.13 and, in the next row, -2.125
  // becomes -2.13. Both are exact in binary, so the result does not hang on representation error.
  EXPECT_EQ(rows[1], (BiRow{int64_t{8}, w1, 2.13, 40.0}));
  EXPECT_EQ(rows[2], (BiRow{int64_t{8}, w2, -2.13, 40.0}));
  EXPECT_EQ(rows[3], (BiRow{null_cell, w1, 1.0, null_cell}));
  result.erase("periods");
  EXPECT_TRUE(resource_loading_rows(result).empty());
}

}  // namespace
}  // namespace norvo::bi
