/*
 * Turns paths into displayable text and decimal text into 64-bit integers, refusing blanks, stray
 * characters and overflow.
 */
#include "norvo/core/text_util.hpp"

#include <charconv>
#include <cstdint>

#include "norvo/text/unicode.hpp"

namespace norvo::core {

std::string display_to_string(const std::filesystem::path& path) { return decode_utf8_lossy(path.native()); }

std::optional<int64_t> parse_i64_strict(std::string_view text) {
  if (text.empty()) return std::nullopt;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  // Accumulate negatively so the smallest value parses too.
  int64_t value = 0;
  for (char c : text) {
    int d = c - '0';
    // Division rounds toward zero, so this stops one digit early: after 922337203685477580 the
    // digit 8 still fits, giving the minimum, and 9 is refused.
    if (value < (INT64_MIN + d) / 10) return std::nullopt;
    value = value * 10 - d;
  }
  if (!negative) {
    if (value == INT64_MIN) return std::nullopt;
    value = -value;
  }
  return value;
}

}  // namespace norvo::core
