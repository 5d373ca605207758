// The name key and the time-of-day and weekday readers shared by every producer of the P6 object set.
#include <array>

#include "norvo/connectors/p6_objects.hpp"
#include "norvo/text/number.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo::connectors {

namespace {

// Turns clock text into minutes of the day and weekday text into an index counted from Sunday as
// 0, giving none for text it cannot read. Clock parts pass through read_part, which trims and
// bounds each number. Weekday text is first reduced by name_key to lower-case ASCII letters and
// digits.
std::optional<uint16_t> read_part(std::string_view part) {
  const auto v = parse_decimal_uint(trim_white_space(part), 65535);
  if (!v) return std::nullopt;
  return static_cast<uint16_t>(*v);
}

}  // namespace

std::optional<uint16_t> parse_minute_of_day(std::string_view text, bool is_finish) {
  std::string_view t = trim_white_space(text);
  // A ten-character date and its "T" are dropped, so "yyyy-mm-ddT08:30" is read as "08:30".
  if (t.size() > 10 && t[10] == 'T') t.remove_prefix(11);
  std::string_view hour_part = t, minute_part;
  bool has_minute = false;
  if (const std::size_t colon = t.find(':'); colon != std::string_view::npos) {
    hour_part = t.substr(0, colon);
    minute_part = t.substr(colon + 1);
    minute_part = minute_part.substr(0, minute_part.find(':'));
    has_minute = true;
  }
  const auto hour = read_part(hour_part);
  if (!hour) return std::nullopt;
  uint16_t minute = 0;
  if (has_minute) {
    const auto m = read_part(minute_part);
    if (!m) return std::nullopt;
    minute = *m;
  }
  if (*hour > 24 || minute > 59) return std::nullopt;
  unsigned result = *hour * 60u + minute;
  // A finish written as the last minute is moved to the boundary after it: 16:59 gives 1020 and
  // 23:59 gives 1440. A finish of 00:00 means the end of the day, 1440.
  if (is_finish) {
    if (minute == 59) ++result;
    if (result == 0) result = 1440;
  }
  return static_cast<uint16_t>(std::min(result, 1440u));
}

std::string name_key(std::string_view text) {
  std::string key;
  key.reserve(text.size());
  for (char c : text) {
    if (c >= 'A' && c <= 'Z')
      key += static_cast<char>(c - 'A' + 'a');
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
      key += c;
  }
  return key;
}

std::optional<unsigned> parse_day_of_week(std::string_view text) {
  const std::string key = name_key(text);
  static constexpr std::array<std::string_view, 7> kNames = {"sunday",   "monday", "tuesday", "wednesday",
                                                             "thursday", "friday", "saturday"};
  // Three letters fit one name at most, so "thu" gives 4; a shorter key such as "t" could fit two.
  if (key.size() >= 3) {
    for (unsigned i = 0; i < kNames.size(); ++i)
      if (kNames[i].starts_with(key)) return i;
  }
  if (key.empty() || key.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const auto n = parse_decimal_uint(key, 1000);
  if (!n || *n < 1 || *n > 7) return std::nullopt;
  // Numbers count from Sunday as 1: "1" gives 0 and "7" gives 6.
  return static_cast<unsigned>(*n - 1);
}

}  // namespace norvo::connectors
