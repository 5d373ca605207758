#include "connectors/date_prefix.hpp"

#include "norvo/text/datetime_text.hpp"

namespace norvo::connectors {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
unsigned two_digits(const char* p) { return static_cast<unsigned>((p[0] - '0') * 10 + (p[1] - '0')); }

}  // namespace

std::optional<LocalDate> date_prefix(std::string_view text) {
  if (text.size() < 10) return std::nullopt;
  const std::string_view head = text.substr(0, 10);
  // The form every P6 source writes, "2025-12-25", read at once when the date exists; any other
  // text goes to the full reader.
  const char* p = head.data();
  if (is_digit(p[0]) && is_digit(p[1]) && is_digit(p[2]) && is_digit(p[3]) && p[4] == '-' && is_digit(p[5]) &&
      is_digit(p[6]) && p[7] == '-' && is_digit(p[8]) && is_digit(p[9])) {
    const int64_t year = two_digits(p) * 100 + two_digits(p + 2);
    const unsigned month = two_digits(p + 5);
    const unsigned day = two_digits(p + 8);
    if (is_valid_date(year, month, day)) return LocalDate{year, static_cast<uint8_t>(month), static_cast<uint8_t>(day)};
  }
  // Only digits and separators: no white space may hide inside the ten bytes.
  if (head.find_first_not_of("0123456789-+") != std::string_view::npos) return std::nullopt;
  auto d = parse_date(head);
  if (!d) return std::nullopt;
  return *d;
}

}  // namespace norvo::connectors
