/*
 * These tests feed XER field texts to parse_xer_id and parse_xer_datetime and compare the optional
 * result with a table of expected values. A text that can't be read gives an empty optional, not
 * an error. Each check prints the input text on failure, so the faulty table entry can be found.
 */
#include <gtest/gtest.h>

#include <string>

#include "norvo/xer/values.hpp"

namespace norvo {
namespace {

TEST(XerId, ReadsSignedDecimalIds) {
  struct Case {
    std::string text;
    std::optional<int64_t> id;
  };
  // The limits of int64_t are accepted and the next number past either one is refused, so overflow
  // must neither wrap nor clamp. At most one sign may come before the digits, and a sign alone is
  // no id.
  const Case cases[] = {
      {"  42 ", 42},
      {"+7", 7},
      {"-3", -3},
      {"007", 7},
      {"\xC2\xA0"
       "5\xE3\x80\x80",
       5},  // Unicode white space is trimmed
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775808", INT64_MIN},
      {"-9223372036854775809", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"", std::nullopt},
      {"+-1", std::nullopt},
      {"1 2", std::nullopt},
      {"4.0", std::nullopt},
      {"12.0", std::nullopt},
      {"1e3", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_xer_id(c.text), c.id) << c.text;
}

// Builds an expected value with its last field zero. The casts are needed because brace
// initialization refuses to narrow an int to uint8_t.
LocalDateTime at(int64_t y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return LocalDateTime{y,
                       static_cast<uint8_t>(mo),
                       static_cast<uint8_t>(d),
                       static_cast<uint8_t>(h),
                       static_cast<uint8_t>(mi),
                       static_cast<uint8_t>(s),
                       0};
}

TEST(XerDateTime, ReadsTheFiveForms) {
  struct Case {
    std::string text;
    std::optional<LocalDateTime> value;
  };
  // A year of two digits before a time splits at 70: "5-dec-69" gives 2069 and "05-Jan-70" gives
  // 1970. The day must exist in its month, so 29 February passes in 2024 but not in 2023. The form
  // with T needs seconds, and the one with a month name needs a time.
  const Case cases[] = {
      {"2024-01-05 08:00", at(2024, 1, 5, 8, 0)},
      {"2024-01-05 08:00:30", at(2024, 1, 5, 8, 0, 30)},
      {"2024-01-05T08:00:30", at(2024, 1, 5, 8, 0, 30)},
      {"05-Jan-24 08:00", at(2024, 1, 5, 8, 0)},
      {"05-JAN-24 08:00", at(2024, 1, 5, 8, 0)},
      {"5-dec-69 23:59", at(2069, 12, 5, 23, 59)},
      {"05-Jan-85 08:00", at(1985, 1, 5, 8, 0)},
      {"05-Jan-70 08:00", at(1970, 1, 5, 8, 0)},
      {"2024-01-05", at(2024, 1, 5)},
      {" 2024-1-5 8:0 ", at(2024, 1, 5, 8, 0)},
      {"24-02-29", at(24, 2, 29)},  // a year of two digits is year 24 in form 5
      {"2024-02-29 00:00", at(2024, 2, 29)},
      {"2023-02-29 00:00", std::nullopt},
      {"2024-02-30 08:00", std::nullopt},
      {"2024-01-05 24:00", std::nullopt},
      {"2024-01-05 08:60", std::nullopt},
      {"2024-01-05 08:00:60", std::nullopt},
      {"2024-01-05 08:00:00.000", std::nullopt},
      {"2024-01-05T08:00", std::nullopt},
      {"2024-01-05 08:00Z", std::nullopt},
      {"2024-01-05  08:00", std::nullopt},
      {"12024-01-05", std::nullopt},
      {"05-Jan-2024 08:00", std::nullopt},
      {"05-Jan-24", std::nullopt},
      {"2024-13-01", std::nullopt},
      {"2024-13-01 08:00", std::nullopt},
      {"2024-00-10 08:00", std::nullopt},
      {"2024-01-00 08:00", std::nullopt},
      {"2024-01-05 08:0x", std::nullopt},
      {"0000-01-05 08:00", at(0, 1, 5, 8, 0)},
      {"", std::nullopt},
      {"   ", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_xer_datetime(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace norvo
