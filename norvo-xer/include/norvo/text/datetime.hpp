#pragma once
// Local (zone-less) dates and date-times with our own civil-calendar arithmetic.
// Years are 64-bit so far-off dates that P6 or a caller may hand us never wrap;
// std::chrono's year range (±32767) is too small for that.
#include <compare>
#include <cstdint>
#include <optional>

namespace norvo {

struct LocalDate {
  int64_t year = 1970;
  uint8_t month = 1;  // 1..12
  uint8_t day = 1;    // 1..31
  auto operator<=>(const LocalDate&) const = default;
};

struct LocalDateTime {
  int64_t year = 1970;
  uint8_t month = 1;
  uint8_t day = 1;
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
  uint32_t nanosecond = 0;  // 0..999'999'999
  auto operator<=>(const LocalDateTime&) const = default;

  LocalDate date() const { return LocalDate{year, month, day}; }
};

constexpr bool is_leap_year(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

constexpr uint8_t days_in_month(int64_t y, uint8_t m) {
  constexpr uint8_t table[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return (m == 2 && is_leap_year(y)) ? 29 : table[(m - 1) % 12];
}

constexpr bool is_valid_date(int64_t y, unsigned m, unsigned d) {
  return m >= 1 && m <= 12 && d >= 1 && d <= days_in_month(y, static_cast<uint8_t>(m));
}

// The first day of the month after the date's.
constexpr LocalDate next_month(const LocalDate& d) {
  return d.month == 12 ? LocalDate{d.year + 1, 1, 1} : LocalDate{d.year, static_cast<uint8_t>(d.month + 1), 1};
}

// Days since 1970-01-01 (proleptic Gregorian). Valid for |year| up to about 2.5e16.
constexpr int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}
constexpr int64_t days_from_civil(const LocalDate& d) { return days_from_civil(d.year, d.month, d.day); }

constexpr LocalDate civil_from_days(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = yoe + era * 400;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const unsigned d = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
  const unsigned m = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
  return LocalDate{y + (m <= 2), static_cast<uint8_t>(m), static_cast<uint8_t>(d)};
}

// 0 = Sunday .. 6 = Saturday.
constexpr unsigned weekday_from_days(int64_t z) {
  return static_cast<unsigned>(z >= -4 ? (z + 4) % 7 : (z + 5) % 7 + 6);
}

// Whole minutes since 1970-01-01T00:00 (seconds and fractions dropped).
constexpr int64_t to_epoch_minutes(const LocalDateTime& t) {
  return days_from_civil(t.year, t.month, t.day) * 1440 + t.hour * 60 + t.minute;
}
constexpr LocalDateTime from_epoch_minutes(int64_t minutes) {
  int64_t days = minutes >= 0 ? minutes / 1440 : -((-minutes + 1439) / 1440);
  int64_t rest = minutes - days * 1440;
  LocalDate d = civil_from_days(days);
  return LocalDateTime{d.year, d.month, d.day, static_cast<uint8_t>(rest / 60), static_cast<uint8_t>(rest % 60), 0, 0};
}

}  // namespace norvo
