// Ids and date-times of XER fields.
#include "norvo/xer/values.hpp"

#include <array>

#include "norvo/text/month_names.hpp"
#include "norvo/text/number.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo {

std::optional<int64_t> parse_xer_id(std::string_view text) {
  // Plain digits, as P6 writes every id, are read at once: no white space to trim, no sign, and eighteen
  // digits or fewer cannot overflow. Anything else goes the general way.
  if (!text.empty() && text.size() <= 18) {
    uint64_t value = 0;
    bool plain = true;
    for (const char c : text) {
      const auto digit = static_cast<unsigned>(static_cast<unsigned char>(c)) - unsigned{'0'};
      if (digit > 9) {
        plain = false;
        break;
      }
      value = value * 10 + digit;
    }
    if (plain) return static_cast<int64_t>(value);
  }
  return parse_decimal_int(trim_white_space(text));
}

namespace {

// One date-time form, matched against a whole text. Each numeric conversion reads its digits
// greedily; every form separates its numbers by non-digits, so no backtracking is needed.
struct DateTimeParts {
  int64_t year = 0;
  unsigned month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// Reads between `min_digits` and `max_digits` decimal digits at `pos`.
bool read_number(std::string_view s, std::size_t& pos, std::size_t min_digits, std::size_t max_digits, unsigned& out) {
  std::size_t n = 0;
  unsigned v = 0;
  while (n < max_digits && pos + n < s.size() && s[pos + n] >= '0' && s[pos + n] <= '9') {
    v = v * 10 + static_cast<unsigned>(s[pos + n] - '0');
    ++n;
  }
  if (n < min_digits) return false;
  // A further digit means the field is longer than the form allows.
  if (pos + n < s.size() && s[pos + n] >= '0' && s[pos + n] <= '9') return false;
  pos += n;
  out = v;
  return true;
}

bool read_month_name(std::string_view s, std::size_t& pos, unsigned& month) {
  if (pos + 3 > s.size()) return false;
  const auto found = english_month_from_abbreviation(s.substr(pos, 3));
  if (!found) return false;
  month = *found;
  pos += 3;
  return true;
}

// `form` uses the conversions Y m d H M S b y and literal characters.
std::optional<LocalDateTime> match_form(std::string_view s, std::string_view form) {
  DateTimeParts p;
  std::size_t pos = 0;
  for (std::size_t f = 0; f < form.size(); ++f) {
    if (form[f] != '%') {
      if (pos >= s.size() || s[pos] != form[f]) return std::nullopt;
      ++pos;
      continue;
    }
    const char conv = form[++f];
    unsigned v = 0;
    bool ok = false;
    switch (conv) {
      case 'Y':
        ok = read_number(s, pos, 1, 4, v);
        p.year = v;
        break;
      case 'y':  // exactly two digits; 00-69 are 2000-2069, 70-99 are 1970-1999
        ok = read_number(s, pos, 2, 2, v);
        p.year = v < 70 ? 2000 + v : 1900 + v;
        break;
      case 'm':
        ok = read_number(s, pos, 1, 2, p.month);
        break;
      case 'd':
        ok = read_number(s, pos, 1, 2, p.day);
        break;
      case 'H':
        ok = read_number(s, pos, 1, 2, p.hour);
        break;
      case 'M':
        ok = read_number(s, pos, 1, 2, p.minute);
        break;
      case 'S':
        ok = read_number(s, pos, 1, 2, p.second);
        break;
      case 'b':
        ok = read_month_name(s, pos, p.month);
        break;
      default:
        break;
    }
    if (!ok) return std::nullopt;
  }
  if (pos != s.size()) return std::nullopt;
  // Seconds run 0 to 59: a leap second has no place in a zone-less date-time.
  if (!is_valid_date(p.year, p.month, p.day) || p.hour > 23 || p.minute > 59 || p.second > 59) return std::nullopt;
  return LocalDateTime{p.year,
                       static_cast<uint8_t>(p.month),
                       static_cast<uint8_t>(p.day),
                       static_cast<uint8_t>(p.hour),
                       static_cast<uint8_t>(p.minute),
                       static_cast<uint8_t>(p.second),
                       0};
}

}  // namespace

namespace {

// P6's own form "YYYY-MM-DD HH:MM" with every digit in place, which nearly every date of an export has:
// read without the general matching. Anything else is left to the forms.
std::optional<std::optional<LocalDateTime>> read_p6_form(std::string_view s) {
  if (s.size() != 16 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':') return std::nullopt;
  unsigned d[12];
  static constexpr std::array<std::size_t, 12> kDigitsAt = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15};
  for (std::size_t i = 0; i < kDigitsAt.size(); ++i) {
    const char c = s[kDigitsAt[i]];
    if (c < '0' || c > '9') return std::nullopt;
    d[i] = static_cast<unsigned>(c - '0');
  }
  const int64_t year = d[0] * 1000 + d[1] * 100 + d[2] * 10 + d[3];
  const unsigned month = d[4] * 10 + d[5], day = d[6] * 10 + d[7], hour = d[8] * 10 + d[9], minute = d[10] * 10 + d[11];
  if (!is_valid_date(year, month, day) || hour > 23 || minute > 59) return std::optional<LocalDateTime>();
  return std::optional<LocalDateTime>(LocalDateTime{year, static_cast<uint8_t>(month), static_cast<uint8_t>(day),
                                                    static_cast<uint8_t>(hour), static_cast<uint8_t>(minute), 0, 0});
}

}  // namespace

std::optional<LocalDateTime> parse_xer_datetime(std::string_view text) {
  if (auto p6 = read_p6_form(text)) return *p6;
  const std::string_view s = trim_white_space(text);
  if (s.empty()) return std::nullopt;
  static constexpr std::array<std::string_view, 5> kForms = {"%Y-%m-%d %H:%M", "%Y-%m-%d %H:%M:%S", "%Y-%m-%dT%H:%M:%S",
                                                             "%d-%b-%y %H:%M", "%Y-%m-%d"};
  for (const std::string_view form : kForms) {
    if (auto t = match_form(s, form)) return t;
  }
  return std::nullopt;
}

}  // namespace norvo
