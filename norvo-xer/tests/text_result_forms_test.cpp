// The forms of numbers and dates inside result texts, and the checked date difference.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "norvo/text/datetime_span.hpp"
#include "norvo/text/datetime_text.hpp"
#include "norvo/text/month_names.hpp"
#include "norvo/text/number.hpp"

namespace norvo {
namespace {

TEST(TextResultForms, FixedDecimals) {
  // The signed form adds a plus to values without a minus, zero included, but not to NaN. Rounding
  // goes by the exact stored value, and ties go to the even digit.
  struct Case {
    double value;
    unsigned decimals;
    const char* text;
    const char* signed_text;
  };
  const Case cases[] = {
      {2.0, 1, "2.0", "+2.0"},
      {2.125, 1, "2.1", "+2.1"},
      {0.25, 1, "0.2", "+0.2"},  // exactly half way: to even
      {0.35, 1, "0.3", "+0.3"},  // stored a little below 0.35
      {2.5, 0, "2", "+2"},       // half way to even
      {3.5, 0, "4", "+4"},
      {-0.5, 1, "-0.5", "-0.5"},
      {-0.04, 1, "-0.0", "-0.0"},  // the sign of the value stays
      {0.0, 1, "0.0", "+0.0"},
      {1234567.891, 2, "1234567.89", "+1234567.89"},
      {1e20, 1, "100000000000000000000.0", "+100000000000000000000.0"},
      {std::numeric_limits<double>::quiet_NaN(), 1, "nan", "nan"},
      {-std::numeric_limits<double>::infinity(), 1, "-inf", "-inf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fixed_decimals_text(c.value, c.decimals), c.text) << c.value;
    // Starting from a non-empty string shows that the text is appended and not assigned.
    std::string s = "x";
    append_signed_fixed_decimals(s, c.value, c.decimals);
    EXPECT_EQ(s, std::string("x") + c.signed_text) << c.value;
  }
  // The largest double in fixed form fits the writer's buffer.
  EXPECT_EQ(fixed_decimals_text(std::numeric_limits<double>::max(), 17).size(), 309u + 1 + 17);
}

TEST(TextResultForms, ShortDateForms) {
  // The year shows as its last two digits, counted upward even below zero: -1 gives 99, not 01.
  // Seconds are dropped, never rounded, so 23:59:59.999999999 stays 23:59 and the date does not
  // move on.
  struct Case {
    LocalDateTime t;
    const char* date;
    const char* datetime;
  };
  const Case cases[] = {
      {{2024, 3, 5, 8, 0, 0, 0}, "05-Mar-24", "05-Mar-24 08:00"},
      {{1999, 12, 31, 23, 59, 59, 999'999'999}, "31-Dec-99", "31-Dec-99 23:59"},
      {{2000, 1, 1, 0, 0, 0, 0}, "01-Jan-00", "01-Jan-00 00:00"},
      {{-1, 6, 15, 7, 5, 0, 0}, "15-Jun-99", "15-Jun-99 07:05"},
      {{std::numeric_limits<int64_t>::max(), 9, 9, 9, 9, 0, 0}, "09-Sep-07", "09-Sep-07 09:09"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(short_date_text(c.t.date()), c.date);
    EXPECT_EQ(short_datetime_text(c.t), c.datetime);
  }
}

TEST(TextResultForms, MonthTableReadsEveryCase) {
  for (unsigned m = 1; m <= 12; ++m) {
    const std::string_view name = english_month_abbreviation(m);
    EXPECT_EQ(english_month_from_abbreviation(name), m);
    std::string upper(name);
    // The shift is limited to a to z, so the capital that starts each name is left alone.
    for (char& ch : upper) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
    EXPECT_EQ(english_month_from_abbreviation(upper), m);
  }
  EXPECT_EQ(english_month_from_abbreviation("mAr"), 3u);
  EXPECT_FALSE(english_month_from_abbreviation("Ma"));
  EXPECT_FALSE(english_month_from_abbreviation("March"));
  EXPECT_FALSE(english_month_from_abbreviation("Mär"));
  EXPECT_EQ(english_month_abbreviation(13), "???");
}

TEST(TextResultForms, MinutesBetweenTruncatesTheWholeDifference) {
  const LocalDateTime start{2024, 3, 5, 8, 0, 0, 0};
  struct Case {
    LocalDateTime to;
    int64_t minutes;
  };
  // Nanoseconds count before the division: from 08:00:00 to 07:59:00.000000001 is just under a
  // minute back and gives 0, where subtracting the minute fields would give -1. The last case
  // spans 366 days because 29 February 2024 lies inside it.
  const Case cases[] = {
      {{2024, 3, 5, 8, 0, 59, 999'999'999}, 0}, {{2024, 3, 5, 8, 1, 0, 0}, 1},
      {{2024, 3, 5, 7, 59, 0, 1}, 0},  // -59.99 s: toward zero, not -1
      {{2024, 3, 5, 7, 59, 0, 0}, -1},          {{2024, 3, 6, 8, 0, 0, 0}, 1440},
      {{2023, 3, 5, 8, 0, 0, 0}, -366 * 1440},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(minutes_between(start, c.to), c.minutes) << payload_datetime_text(c.to);
    // Truncation toward zero makes swapped arguments give the exact negative; rounding down would
    // give 0 one way and -1 the other for a part of a minute.
    EXPECT_EQ(minutes_between(c.to, start), -c.minutes) << payload_datetime_text(c.to);
  }
  // Unlike the minutes, days keep their fraction: 60 hours are 2.5 days.
  EXPECT_DOUBLE_EQ(*calendar_days_between(start, {2024, 3, 7, 20, 0, 0, 0}), 2.5);
}

TEST(TextResultForms, MinutesBetweenFarYearsNeverWrap) {
  const LocalDateTime epoch{1970, 1, 1, 0, 0, 0, 0};
  const LocalDateTime far_future{std::numeric_limits<int64_t>::max(), 12, 31, 23, 59, 59, 0};
  const LocalDateTime far_past{std::numeric_limits<int64_t>::min(), 1, 1, 0, 0, 0, 0};
  // A year near the int64_t limits, turned into days, no longer fits in 64 bits, so the result is
  // empty instead of a wrapped number.
  EXPECT_FALSE(minutes_between(epoch, far_future));
  EXPECT_FALSE(minutes_between(far_past, epoch));
  EXPECT_FALSE(calendar_days_between(far_past, far_future));
  // Two far-off moments close to each other still give their exact difference.
  LocalDateTime a = far_future;
  // Only the minute changes, 23:00:59 against 23:59:59, which leaves 59 minutes.
  a.minute = 0;
  EXPECT_EQ(minutes_between(a, far_future), 59);
  // A year beyond what the 64-bit day count can hold, a known number of whole 400-year cycles apart.
  const LocalDateTime b{4'000'000'000'000'000'000, 1, 1, 0, 0, 0, 0};
  const LocalDateTime c{4'000'000'000'000'000'400, 1, 1, 0, 0, 0, 0};
  // 400 Gregorian years have 400 * 365 + 97 = 146097 days, wherever they start. Counting days from
  // year 0 would need about 1.46e21, far above the 9.2e18 an int64_t holds, so the shared cycles
  // have to cancel first.
  EXPECT_EQ(minutes_between(b, c), int64_t{146097} * 1440);
}

}  // namespace
}  // namespace norvo
