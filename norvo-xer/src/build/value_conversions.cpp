/*
 * Turns the text of XER fields into numbers, flags, ids and trimmed text. The field helpers trim
 * first and then apply a strict rule, while parse_decimal_number expects text already trimmed.
 * Some answer none for text that does not fit, others fall back to 0 or false, so the choice of
 * helper decides whether a caller can still see that a value was absent.
 */
#include "norvo/build/value_conversions.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "norvo/text/ascii.hpp"
#include "norvo/text/unicode.hpp"
#include "norvo/xer/values.hpp"

namespace norvo {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<double> parse_decimal_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  bool negative = false;
  std::string_view body = text;
  // The sign comes off by hand because from_chars takes no "+". A second sign is then refused
  // below, so "+-5" gives none.
  if (body.front() == '+' || body.front() == '-') {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  if (body.empty()) return std::nullopt;
  if (!is_digit(body.front()) && body.front() != '.') {
    if (ascii_iequals(body, "inf") || ascii_iequals(body, "infinity"))
      return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (ascii_iequals(body, "nan")) return std::numeric_limits<double>::quiet_NaN();
    return std::nullopt;
  }
  // Check the grammar ourselves: std::from_chars would also take forms we must refuse.
  std::size_t i = 0;
  std::size_t digits = 0;
  bool nonzero = false;
  int64_t leading = 0;  // decimal exponent of the first significant digit, before the written exponent
  bool seen_point = false;
  int64_t int_digits_after_zeros = 0;
  int64_t frac_zeros = 0;
  for (; i < body.size(); ++i) {
    const char c = body[i];
    if (is_digit(c)) {
      ++digits;
      if (c != '0') {
        // In "0.004" two zeros follow the point before the 4, so leading is -(2 + 1) = -3. In
        // "120" it stays 0 here and becomes 3 - 1 = 2 after the loop.
        if (!nonzero) leading = seen_point ? -(frac_zeros + 1) : 0;
        nonzero = true;
      }
      if (!seen_point && nonzero) ++int_digits_after_zeros;
      if (seen_point && !nonzero) ++frac_zeros;
    } else if (c == '.' && !seen_point) {
      seen_point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return std::nullopt;
  if (nonzero && leading == 0) leading = int_digits_after_zeros - 1;
  int64_t exponent = 0;
  if (i < body.size()) {
    if (body[i] != 'e' && body[i] != 'E') return std::nullopt;
    ++i;
    bool exp_negative = false;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) {
      exp_negative = body[i] == '-';
      ++i;
    }
    if (i >= body.size()) return std::nullopt;
    for (; i < body.size(); ++i) {
      if (!is_digit(body[i])) return std::nullopt;
      // Growth stops at six digits so a long exponent cannot overflow, yet its remaining digits
      // are still checked.
      if (exponent < 100000) exponent = exponent * 10 + (body[i] - '0');
    }
    if (exp_negative) exponent = -exponent;
  }
  double value = 0.0;
  const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  // For "1e400" the sum is 0 + 400, giving infinity; for "0.001e-400" it is -3 - 400, giving 0.
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone when out of range: decide from the magnitude's exponent.
    value = (nonzero && leading + exponent > 0) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc() || end != body.data() + body.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

std::optional<std::string> xer_trimmed_text(std::string_view value) {
  const std::string_view t = trim_white_space(value);
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

std::optional<double> xer_number(std::string_view value) { return parse_decimal_number(trim_white_space(value)); }

// Infinity and NaN, which xer_number lets through, become 0 here as well, so sums over the result
// stay free of them.
double xer_number_or_zero(std::string_view value) {
  const auto v = xer_number(value);
  return (v && std::isfinite(*v)) ? *v : 0.0;
}

// Only capitals count: "y" gives none here and false from xer_y_flag.
std::optional<bool> xer_p6_flag(std::string_view value) {
  const std::string_view t = trim_white_space(value);
  if (t == "Y") return true;
  if (t == "N") return false;
  return std::nullopt;
}

bool xer_y_flag(std::string_view value) { return trim_white_space(value) == "Y"; }

int64_t xer_id_or_zero(std::string_view value) { return parse_xer_id(value).value_or(0); }

}  // namespace norvo
