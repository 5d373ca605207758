/*
 * Turns month numbers 1 to 12 into three-letter names and back through one table, whose index is
 * the month less one.
 */
#include "norvo/text/month_names.hpp"

#include "norvo/text/ascii.hpp"

namespace norvo {

std::optional<unsigned> english_month_from_abbreviation(std::string_view text) {
  // Keeps the three indexed reads below in bounds.
  if (text.size() != 3) return std::nullopt;
  for (std::size_t i = 0; i < kEnglishMonthAbbreviations.size(); ++i) {
    const std::string_view name = kEnglishMonthAbbreviations[i];
    if (ascii_lower(text[0]) == ascii_lower(name[0]) && ascii_lower(text[1]) == ascii_lower(name[1]) &&
        ascii_lower(text[2]) == ascii_lower(name[2])) {
      return static_cast<unsigned>(i + 1);
    }
  }
  return std::nullopt;
}

std::string_view english_month_abbreviation(unsigned month) {
  // Without this, month 0 would wrap to a huge index.
  if (month < 1 || month > 12) return "???";
  return kEnglishMonthAbbreviations[month - 1];
}

}  // namespace norvo
