/*
 * Checks the text form of dates and date-times in both directions. The writer tests fix the exact
 * output for fractions and for years that need a sign or padding, and a round trip then feeds
 * written text back to the parser. The remaining tests cover the parser alone: the loose spellings
 * it accepts, and which of four messages it gives for each kind of bad input.
 */
#include "norvo/wire/date_text.hpp"

#include <gtest/gtest.h>

namespace norvo::wire {
namespace {

// Takes plain ints so that the cases can use bare literals; the casts do not check, so an argument
// above 255 would wrap silently.
LocalDateTime dt(int64_t y, int mo, int d, int h = 0, int mi = 0, int s = 0, uint32_t ns = 0) {
  return LocalDateTime{y, uint8_t(mo), uint8_t(d), uint8_t(h), uint8_t(mi), uint8_t(s), ns};
}

// The shortest of the three widths that loses nothing is expected: 250'000'000 ns needs three
// digits, 1'000 ns needs six and 1 ns needs all nine.
TEST(DateTimeText, FractionOnlyWhenNotZeroInThreeSixOrNineDigits) {
  EXPECT_EQ(datetime_text(dt(2024, 3, 1, 8)), "2024-03-01T08:00:00");
  EXPECT_EQ(datetime_text(dt(2024, 3, 1, 8, 0, 0, 250'000'000)), "2024-03-01T08:00:00.250");
  EXPECT_EQ(datetime_text(dt(2024, 3, 1, 8, 0, 0, 1'000'000)), "2024-03-01T08:00:00.001");
  EXPECT_EQ(datetime_text(dt(2024, 3, 1, 8, 0, 0, 1'000)), "2024-03-01T08:00:00.000001");
  EXPECT_EQ(datetime_text(dt(2024, 3, 1, 8, 0, 0, 1)), "2024-03-01T08:00:00.000000001");
  // A leap second is held as second 59 with a billion or more nanoseconds, and is written as
  // second 60 with the remainder: 1'500'000'000 gives "60.500".
  EXPECT_EQ(datetime_text(dt(2016, 12, 31, 23, 59, 59, 1'500'000'000)), "2016-12-31T23:59:60.500");
}

// Year 5 is padded to four digits without a sign. A negative year is padded after its sign, and
// 10000 needs a plus.
TEST(DateTimeText, YearsOutsideFourDigitsCarryASign) {
  EXPECT_EQ(datetime_text(dt(10000, 1, 1)), "+10000-01-01T00:00:00");
  EXPECT_EQ(date_text(LocalDate{5, 1, 2}), "0005-01-02");
  EXPECT_EQ(date_text(LocalDate{-1, 12, 31}), "-0001-12-31");
  EXPECT_EQ(date_text(LocalDate{2024, 3, 1}), "2024-03-01");
}

TEST(DateTimeText, ReadsWhatItWrites) {
  for (const auto& v : {dt(2024, 2, 29, 23, 59, 59, 123'456'789), dt(10000, 1, 1), dt(-1, 12, 31, 1, 2, 3),
                        dt(2024, 3, 1, 8, 0, 0, 250'000'000)}) {
    auto r = parse_datetime_text(datetime_text(v));
    ASSERT_TRUE(r.ok()) << datetime_text(v) << ": " << r.error().message;
    EXPECT_EQ(*r, v);
  }
  // Plain dates have their own writer and parser, so they get a round trip of their own.
  auto d = parse_date_text(date_text(LocalDate{-44, 3, 15}));
  ASSERT_TRUE(d.ok());
  EXPECT_EQ(*d, (LocalDate{-44, 3, 15}));
}

TEST(DateTimeText, LenientForms) {
  struct Case {
    const char* text;
    LocalDateTime want;
  };
  // Month, day and time parts may have one digit, and blanks, Unicode ones included, may surround
  // each part. Digits past the ninth of a fraction are cut, not rounded: .123456789999 gives
  // 123'456'789 ns. The NBSP literal is split in two because the hex escape would otherwise
  // swallow the digits of the year.
  const Case cases[] = {
      {"2024-3-1T8:0:0", dt(2024, 3, 1, 8)},
      {" 2024-03-01T08:00:00 ", dt(2024, 3, 1, 8)},
      {"2024 - 03 - 01 T 08 : 00 : 00", dt(2024, 3, 1, 8)},
      {"\xC2\xA0"
       "2024-03-01T08:00:00\xE3\x80\x80",
       dt(2024, 3, 1, 8)},  // NBSP and ideographic space
      {"2024-02-29T23:59:59.123456789999", dt(2024, 2, 29, 23, 59, 59, 123'456'789)},
      {"2024-02-29T08:00:00.5", dt(2024, 2, 29, 8, 0, 0, 500'000'000)},
      {"+12345-01-01T00:00:00", dt(12345, 1, 1)},
      {"-0001-01-01T00:00:00", dt(-1, 1, 1)},
      {"2016-12-31T23:59:60", dt(2016, 12, 31, 23, 59, 60)},
  };
  for (const auto& c : cases) {
    auto r = parse_datetime_text(c.text);
    ASSERT_TRUE(r.ok()) << c.text << ": " << r.error().message;
    EXPECT_EQ(*r, c.want) << c.text;
  }
}

TEST(DateTimeText, FourMessages) {
  struct Case {
    const char* text;
    const char* message;
  };
  // An unsigned year has four digits at most, so the fifth digit of "20245" stands where a dash is
  // due and counts as an invalid character. A signed year may be longer, and one too large is out
  // of range. A dot directly after the seconds opens a fraction: ".x" is an invalid character and
  // a lone "." a premature end, but " ." after a blank is trailing input.
  const Case datetime_cases[] = {
      {"2024-02-30T00:00:00", "input is out of range"},
      {"2024-13-01T00:00:00", "input is out of range"},
      {"2024-01-01T24:00:00", "input is out of range"},
      {"2024-01-01T00:60:00", "input is out of range"},
      {"2023-02-29T00:00:00", "input is out of range"},
      {"+999999999999-01-01T00:00:00", "input is out of range"},
      {"2024-02-29 08:00:00", "input contains invalid characters"},
      {"2024-02-29t08:00:00", "input contains invalid characters"},
      {"2024/03/01T08:00:00", "input contains invalid characters"},
      {"20245-01-01T00:00:00", "input contains invalid characters"},
      {"2024-03-01T08:00:00.x", "input contains invalid characters"},
      {"2024-03-01T08:00:00 .", "trailing input"},
      {"2024-03-01T08:00:00Z", "trailing input"},
      {"2024-03-01T08:00:00+01:00", "trailing input"},
      {"2024-03-01", "premature end of input"},
      {"2024-03-01T08:00", "premature end of input"},
      {"2024-03-01T08:00:00.", "premature end of input"},
      {"", "premature end of input"},
      {"   ", "premature end of input"},
  };
  for (const auto& c : datetime_cases) {
    auto r = parse_datetime_text(c.text);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error().message, c.message) << c.text;
  }
  // A complete date-time is refused here as trailing input, because the date ends before the "T".
  const Case date_cases[] = {
      {"2024/03/01", "input contains invalid characters"},
      {"2024-03-01T08:00:00", "trailing input"},
      {"2024-02-30", "input is out of range"},
      {"2024-03", "premature end of input"},
  };
  for (const auto& c : date_cases) {
    auto r = parse_date_text(c.text);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error().message, c.message) << c.text;
  }
  // Blanks around the text and one-digit parts are accepted for plain dates too.
  ASSERT_TRUE(parse_date_text(" 2024-3-1 ").ok());
}

}  // namespace
}  // namespace norvo::wire
