/*
 * Checks the text forms of local dates and times in both directions. Table tests write values out,
 * parse them back, and compare each refused text with the message it must give. The payload form
 * puts a T between date and time and keeps nanoseconds, while the storage form has a space and
 * stops at seconds. The last test covers the step to the next month, including across a year's
 * end.
 */
#include <gtest/gtest.h>

#include "norvo/text/datetime.hpp"
#include "norvo/text/datetime_text.hpp"

namespace norvo {
namespace {

// The casts narrow without a check, so arguments must fit the fields: a month of 257 would arrive
// as 1.
LocalDateTime dt(int64_t y, int mo, int d, int h = 0, int mi = 0, int s = 0, uint32_t ns = 0) {
  return LocalDateTime{y,
                       static_cast<uint8_t>(mo),
                       static_cast<uint8_t>(d),
                       static_cast<uint8_t>(h),
                       static_cast<uint8_t>(mi),
                       static_cast<uint8_t>(s),
                       ns};
}

TEST(TextDateTime, PayloadForm) {
  // A zero fraction is left out; others take three, six or nine digits, the fewest that lose
  // nothing, so 500'000'000 ns gives .500 and 1'000 ns gives .000001. A year past 9999 gets a plus
  // sign, and a negative one is padded to four digits after its minus.
  const struct {
    LocalDateTime value;
    const char* text;
  } cases[] = {
      {dt(2024, 3, 5, 8), "2024-03-05T08:00:00"},
      {dt(2024, 3, 5, 8, 0, 0, 500'000'000), "2024-03-05T08:00:00.500"},
      {dt(2024, 3, 5, 8, 0, 0, 1'000), "2024-03-05T08:00:00.000001"},
      {dt(2024, 3, 5, 8, 0, 0, 1), "2024-03-05T08:00:00.000000001"},
      {dt(2024, 3, 5, 8, 0, 0, 123'456'000), "2024-03-05T08:00:00.123456"},
      {dt(1999, 12, 31, 23, 59, 59), "1999-12-31T23:59:59"},
      {dt(0, 1, 1), "0000-01-01T00:00:00"},
      {dt(9999, 12, 31), "9999-12-31T00:00:00"},
      {dt(-1, 1, 1), "-0001-01-01T00:00:00"},
      {dt(10000, 1, 1), "+10000-01-01T00:00:00"},
      {dt(-123456, 6, 7), "-123456-06-07T00:00:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(payload_datetime_text(c.value), c.text);
    auto back = parse_payload_datetime(c.text);
    // The streamed error is evaluated only when the assertion fails, and a failure returns before
    // *back is read.
    ASSERT_TRUE(back.ok()) << c.text << ": " << back.error().message;
    EXPECT_EQ(*back, c.value) << c.text;
  }
}

TEST(TextDateTime, DateAndStorageForms) {
  EXPECT_EQ(date_text(LocalDate{2024, 3, 5}), "2024-03-05");
  EXPECT_EQ(date_text(LocalDate{12, 1, 9}), "0012-01-09");
  // The 999 ns are dropped here, so this form does not round-trip a value with a fraction.
  EXPECT_EQ(storage_datetime_text(dt(2024, 3, 5, 8, 7, 6, 999)), "2024-03-05 08:07:06");
  EXPECT_EQ(storage_datetime_text(dt(-5, 3, 5, 8, 7, 6)), "-0005-03-05 08:07:06");
}

TEST(TextDateTime, ParseAccepts) {
  // Parsing is looser than writing: single digits and white space around the parts pass. A short
  // year is taken as it stands, so "24" is the year 24 and not 2024.
  const struct {
    const char* text;
    LocalDateTime value;
  } cases[] = {
      {"2024-03-05T08:00:00", dt(2024, 3, 5, 8)},
      {"2024-03-05T08:00:00.5", dt(2024, 3, 5, 8, 0, 0, 500'000'000)},
      {"2024-3-5T8:0:0", dt(2024, 3, 5, 8)},
      {"24-03-05T08:00:00", dt(24, 3, 5, 8)},
      {" 2024 - 03 - 05 T 08 : 00 : 00 ", dt(2024, 3, 5, 8)},
      {"2024-03-05T08:00:00\t\n", dt(2024, 3, 5, 8)},
      {"2024-03-05T08:00:00\xC2\xA0", dt(2024, 3, 5, 8)},  // U+00A0 is white space too
      {"2024-02-29T23:59:59", dt(2024, 2, 29, 23, 59, 59)},
      {"+2024-03-05T08:00:00", dt(2024, 3, 5, 8)},
      {"-0044-03-15T12:00:00", dt(-44, 3, 15, 12)},
      // Fraction digits beyond nanoseconds are dropped, not rounded.
      {"2024-03-05T08:00:00.1234567899", dt(2024, 3, 5, 8, 0, 0, 123'456'789)},
      {"2024-03-05T08:00:00.999999999999", dt(2024, 3, 5, 8, 0, 0, 999'999'999)},
  };
  for (const auto& c : cases) {
    auto r = parse_payload_datetime(c.text);
    ASSERT_TRUE(r.ok()) << c.text << ": " << r.error().message;
    EXPECT_EQ(*r, c.value) << c.text;
  }
}

TEST(TextDateTime, ParseRefuses) {
  // The message depends on where reading stops. An unsigned year ends after four digits, so
  // "20245" fails on the 5 where a dash is due, while a signed year may run longer and fails only
  // as out of range. Seconds end after two digits, which makes the third zero of "08:00:000"
  // trailing input.
  const struct {
    const char* text;
    std::string_view message;
  } cases[] = {
      {"2024-03-05T08:00", kDatePrematureEnd},
      {"2024-03-05", kDatePrematureEnd},
      {"", kDatePrematureEnd},
      {"2024-03-05T08:00:00.", kDatePrematureEnd},
      {"2024-03-05T08:00:", kDatePrematureEnd},
      {"2024-03-05 08:00:00", kDateInvalidCharacters},
      {"2024-03-05t08:00:00", kDateInvalidCharacters},
      {"2024/03/05T08:00:00", kDateInvalidCharacters},
      {"20245-03-05T08:00:00", kDateInvalidCharacters},
      {"x2024-03-05T08:00:00", kDateInvalidCharacters},
      {"2024-03-05T08:00:00.x", kDateInvalidCharacters},
      {"2024-03-05T08:00:00Z", kDateTrailingInput},
      {"2024-03-05T08:00:00+01:00", kDateTrailingInput},
      {"2024-03-05T08:00:00 .5", kDateTrailingInput},
      {"2024-03-05T08:00:000", kDateTrailingInput},
      {"2024-13-05T08:00:00", kDateOutOfRange},
      {"2024-00-05T08:00:00", kDateOutOfRange},
      {"2024-02-30T08:00:00", kDateOutOfRange},
      {"2023-02-29T08:00:00", kDateOutOfRange},
      {"2024-03-32T08:00:00", kDateOutOfRange},
      {"2024-03-05T24:00:00", kDateOutOfRange},
      {"2024-03-05T08:60:00", kDateOutOfRange},
      {"2024-03-05T08:00:60", kDateOutOfRange},
      {"+99999999999999999999-01-01T00:00:00", kDateOutOfRange},
      // The trailing-input check comes before the check that the date exists.
      {"2024-02-30T08:00:00Z", kDateTrailingInput},
  };
  for (const auto& c : cases) {
    auto r = parse_payload_datetime(c.text);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error().message, c.message) << c.text;
  }
}

TEST(TextDateTime, ParseDate) {
  auto ok = parse_date("2024-03-05");
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(*ok, (LocalDate{2024, 3, 5}));
  ASSERT_TRUE(parse_date(" 2024-3-5 ").ok());
  // A full date-time starts with a valid date, so it is the rest from the T on that gets refused.
  EXPECT_EQ(parse_date("2024-03-05T08:00:00").error().message, kDateTrailingInput);
  EXPECT_EQ(parse_date("2024-02-30").error().message, kDateOutOfRange);
  EXPECT_EQ(parse_date("holiday").error().message, kDateInvalidCharacters);
  EXPECT_EQ(parse_date("2024-03").error().message, kDatePrematureEnd);
}

TEST(TextDateTime, NextMonthIsItsFirstDay) {
  // The day is discarded, not carried over, so 31 January needs no clamping to a shorter February.
  EXPECT_EQ(next_month(LocalDate{2024, 1, 31}), (LocalDate{2024, 2, 1}));
  EXPECT_EQ(next_month(LocalDate{2024, 2, 29}), (LocalDate{2024, 3, 1}));
  EXPECT_EQ(next_month(LocalDate{2024, 12, 1}), (LocalDate{2025, 1, 1}));
  // Years are counted through zero: the one after -1 is 0, not 1.
  EXPECT_EQ(next_month(LocalDate{-1, 12, 31}), (LocalDate{0, 1, 1}));
}

}  // namespace
}  // namespace norvo
