/*
 * Measures the time between two local date-times in whole minutes or fractional days. Both ends
 * become nanosecond counts in 128 bits, so no 64-bit year can overflow on the way.
 */
#include "norvo/text/datetime_span.hpp"

#include <limits>

namespace norvo {

namespace {

__extension__ using Wide = __int128;

// Days since 1970-01-01 of any 64-bit year (the 64-bit `days_from_civil` overflows above about 2.5e16).
Wide wide_days_from_civil(int64_t year, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last: January and February belong to the
  // year before.
  Wide y = static_cast<Wide>(year) - (m <= 2 ? 1 : 0);
  // Subtracting 399 makes the division round down for negative years.
  const Wide era = (y >= 0 ? y : y - 399) / 400;
  const Wide yoe = y - era * 400;
  const Wide doy = (153 * (static_cast<Wide>(m) + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const Wide doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Nanoseconds since 1970-01-01T00:00.
Wide wide_epoch_nanoseconds(const LocalDateTime& t) {
  const Wide seconds =
      wide_days_from_civil(t.year, t.month, t.day) * 86400 + Wide(t.hour) * 3600 + Wide(t.minute) * 60 + t.second;
  return seconds * 1'000'000'000 + t.nanosecond;
}

}  // namespace

std::optional<int64_t> minutes_between(const LocalDateTime& from, const LocalDateTime& to) {
  // Division drops the part minute toward zero: 90 seconds give 1, and -90 seconds give -1.
  const Wide minutes = (wide_epoch_nanoseconds(to) - wide_epoch_nanoseconds(from)) / Wide(60'000'000'000);
  if (minutes > std::numeric_limits<int64_t>::max() || minutes < std::numeric_limits<int64_t>::min()) {
    return std::nullopt;
  }
  return static_cast<int64_t>(minutes);
}

std::optional<double> calendar_days_between(const LocalDateTime& from, const LocalDateTime& to) {
  const auto minutes = minutes_between(from, to);
  if (!minutes) return std::nullopt;
  // 2,160 minutes give 1.5 days.
  return static_cast<double>(*minutes) / 1440.0;
}

}  // namespace norvo
