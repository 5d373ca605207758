/*
 * Turns raw field text into typed values; text that cannot be used becomes an empty optional, or
 * zero or false where a plain value is returned.
 */
#include "norvo/builder/value_conversions.hpp"

#include <cmath>

#include "norvo/text/number.hpp"
#include "norvo/text/unicode.hpp"
#include "norvo/xer/values.hpp"

namespace norvo {
std::optional<std::string> xer_trimmed_text(std::string_view value) {
  const std::string_view t = trim_white_space(value);
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

std::optional<double> xer_number(std::string_view value) { return parse_decimal_number(trim_white_space(value)); }

double xer_number_or_zero(std::string_view value) {
  const auto v = xer_number(value);
  // The finite check also turns an infinity or NaN that the parser lets through into 0; xer_number
  // itself would pass it on.
  return (v && std::isfinite(*v)) ? *v : 0.0;
}

std::optional<bool> xer_p6_flag(std::string_view value) {
  const std::string_view t = trim_white_space(value);
  if (t == "Y") return true;
  if (t == "N") return false;
  return std::nullopt;
}

bool xer_y_flag(std::string_view value) { return trim_white_space(value) == "Y"; }

int64_t xer_id_or_zero(std::string_view value) { return parse_xer_id(value).value_or(0); }

}  // namespace norvo
