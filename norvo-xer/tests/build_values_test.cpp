// The builder's conversions of XER field texts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "norvo/builder/value_conversions.hpp"

namespace norvo {
namespace {

// A missing value means the text is refused as a whole, so "12h" gives nothing rather than 12. Too
// large an exponent is no refusal: "1e400" becomes infinity and "1e-400" becomes 0.
TEST(BuildValues, DecimalNumbers) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"8", 8.0},
      {"-2.5", -2.5},
      {"+3", 3.0},
      {".5", 0.5},
      {"5.", 5.0},
      {"1e2", 100.0},
      {"1E+2", 100.0},
      {"2.5e-1", 0.25},
      {"007", 7.0},
      {"inf", inf},
      {"-Infinity", -inf},
      {"+INF", inf},
      {"1e400", inf},
      {"-1e400", -inf},
      {"1e-400", 0.0},
      {"0.0000e999", 0.0},
      {"", std::nullopt},
      {"1,5", std::nullopt},
      {"1 000", std::nullopt},
      {"1.2.3", std::nullopt},
      {"e5", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {".", std::nullopt},
      {"+", std::nullopt},
      {"--1", std::nullopt},
      {"0x10", std::nullopt},
      {"nan(1)", std::nullopt},
      {"infin", std::nullopt},
      {"12h", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto v = parse_decimal_number(c.text);
    // Asserted first, because the comparison below dereferences the expected value too and needs
    // both sides present.
    ASSERT_EQ(v.has_value(), c.value.has_value()) << c.text;
    if (v) {
      EXPECT_EQ(*v, *c.value) << c.text;
    }
  }
  // NaN is not equal to itself, so it cannot go through the EXPECT_EQ of the table.
  const auto nan = parse_decimal_number("-NaN");
  ASSERT_TRUE(nan);
  EXPECT_TRUE(std::isnan(*nan));
}

TEST(BuildValues, ConversionsTrimAndDefault) {
  EXPECT_EQ(xer_number(" 8 \t"), 8.0);
  EXPECT_EQ(xer_number_or_zero(""), 0.0);
  // The zero default covers NaN and the infinities as well as empty text, though
  // parse_decimal_number accepts them.
  EXPECT_EQ(xer_number_or_zero("nan"), 0.0);
  EXPECT_EQ(xer_number_or_zero("-inf"), 0.0);
  EXPECT_EQ(xer_number_or_zero(" 1e2"), 100.0);
  // The bytes C2 A0 are a no-break space in UTF-8; it is trimmed like a blank, while the inner
  // blank stays.
  EXPECT_EQ(xer_trimmed_text("  a b \xC2\xA0"), std::optional<std::string>("a b"));
  EXPECT_EQ(xer_trimmed_text(" \t "), std::nullopt);
  EXPECT_EQ(xer_p6_flag(" Y "), true);
  EXPECT_EQ(xer_p6_flag("N"), false);
  // A flag has three outcomes: exactly "Y", exactly "N", or no value.
  EXPECT_EQ(xer_p6_flag("y"), std::nullopt);
  EXPECT_EQ(xer_p6_flag("Yes"), std::nullopt);
  EXPECT_EQ(xer_p6_flag(""), std::nullopt);
  EXPECT_TRUE(xer_y_flag(" Y"));
  EXPECT_FALSE(xer_y_flag("y"));
  EXPECT_EQ(xer_id_or_zero("1.5"), 0);
  EXPECT_EQ(xer_id_or_zero(" 42 "), 42);
}

}  // namespace
}  // namespace norvo
