#include "norvo/text/number.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

#include "norvo/text/ascii.hpp"

namespace norvo {

namespace {

// Appends the payload layout of a finite, non-zero magnitude given as its shortest significant digits
// and the decimal exponent of the first digit.
void append_layout(std::string& out, std::string_view digits, int exp10) {
  const int n = static_cast<int>(digits.size());
  if (exp10 >= -5 && exp10 <= 15) {
    if (exp10 >= n - 1) {
      out.append(digits);
      out.append(static_cast<std::size_t>(exp10 - (n - 1)), '0');
      out.append(".0");
    } else if (exp10 >= 0) {
      out.append(digits.substr(0, static_cast<std::size_t>(exp10 + 1)));
      out.push_back('.');
      out.append(digits.substr(static_cast<std::size_t>(exp10 + 1)));
    } else {
      out.append("0.");
      out.append(static_cast<std::size_t>(-exp10 - 1), '0');
      out.append(digits);
    }
    return;
  }
  out.push_back(digits[0]);
  if (n > 1) {
    out.push_back('.');
    out.append(digits.substr(1));
  }
  out.push_back('e');
  out.push_back(exp10 < 0 ? '-' : '+');
  append_uint(out, static_cast<uint64_t>(exp10 < 0 ? -static_cast<int64_t>(exp10) : exp10));
}

}  // namespace

void append_payload_number(std::string& out, double value) {
  if (std::isnan(value)) {
    out.append("NaN");
    return;
  }
  if (std::isinf(value)) {
    out.append(value < 0 ? "-inf" : "inf");
    return;
  }
  if (value == 0.0) {
    out.append(std::signbit(value) ? "-0.0" : "0.0");
    return;
  }
  if (value < 0) out.push_back('-');
  const double magnitude = std::fabs(value);
  // Whole numbers below 10^15 (every one is exact in a double) and numbers of whole hundredths below 10^9
  // (durations, units, costs) are their digits straight from the integer: the shortest round trip has
  // no other digits, as two numbers of whole hundredths lie further apart than rounding reaches there.
  if (magnitude < 1e15 && magnitude == std::trunc(magnitude)) {
    append_uint(out, static_cast<uint64_t>(magnitude));
    out.append(".0");
    return;
  }
  if (magnitude < 1e9) {
    const double hundredths = std::round(magnitude * 100.0);
    if (hundredths / 100.0 == magnitude) {
      const auto h = static_cast<uint64_t>(hundredths);
      append_uint(out, h / 100);
      out.push_back('.');
      const auto fraction = static_cast<unsigned>(h % 100);
      out.push_back(static_cast<char>('0' + fraction / 10));
      if (fraction % 10 != 0) out.push_back(static_cast<char>('0' + fraction % 10));
      return;
    }
  }
  // Shortest round trip in scientific layout: d[.ddd]e(+|-)XX.
  char buf[40];
  auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  const std::size_t e = sci.find('e');
  char digits[24];
  std::size_t nd = 0;
  for (std::size_t i = 0; i < e; ++i) {
    if (sci[i] != '.') digits[nd++] = sci[i];
  }
  int exp10 = 0;
  std::from_chars(sci.data() + e + 2, sci.data() + sci.size(), exp10);
  if (sci[e + 1] == '-') exp10 = -exp10;
  append_layout(out, std::string_view(digits, nd), exp10);
}

void append_plain_number(std::string& out, double value) {
  char buf[40];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, res.ptr);
}

void append_fixed_number(std::string& out, double value) {
  char buf[512];  // the longest fixed form of a double (the smallest subnormal) takes 326 characters
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  out.append(buf, res.ptr);
}

void append_fixed_decimals(std::string& out, double value, unsigned decimals) {
  if (!std::isfinite(value)) {
    out.append(std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf"));
    return;
  }
  if (decimals > 17) decimals = 17;  // beyond what a double carries; keeps the buffer bound
  char buf[340];                     // 309 digits before the point, the point, 17 decimals and the sign
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, static_cast<int>(decimals));
  out.append(buf, res.ptr);
}

void append_signed_fixed_decimals(std::string& out, double value, unsigned decimals) {
  const std::size_t at = out.size();
  append_fixed_decimals(out, value, decimals);
  if (out.size() > at && out[at] != '-' && out[at] != 'n') out.insert(at, 1, '+');
}

void append_int(std::string& out, int64_t value) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, res.ptr);
}

void append_uint(std::string& out, uint64_t value) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, res.ptr);
}

void append_zero_padded(std::string& out, uint64_t value, unsigned width) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  const auto len = static_cast<unsigned>(res.ptr - buf);
  if (len < width) out.append(width - len, '0');
  out.append(buf, res.ptr);
}

std::string payload_number_text(double value) {
  std::string s;
  append_payload_number(s, value);
  return s;
}
std::string plain_number_text(double value) {
  std::string s;
  append_plain_number(s, value);
  return s;
}
std::string fixed_number_text(double value) {
  std::string s;
  append_fixed_number(s, value);
  return s;
}
std::string fixed_decimals_text(double value, unsigned decimals) {
  std::string s;
  append_fixed_decimals(s, value, decimals);
  return s;
}
std::string int_text(int64_t value) {
  std::string s;
  append_int(s, value);
  return s;
}
std::string uint_text(uint64_t value) {
  std::string s;
  append_uint(s, value);
  return s;
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// One or more digits and nothing else, at most `limit`.
std::optional<uint64_t> digits_up_to(std::string_view text, uint64_t limit) {
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  // Eighteen digits or fewer stay below 10^18: no limit from 10^18 - 1 up needs a look per digit.
  constexpr std::size_t kShortDigits = 18;
  constexpr uint64_t kShortMost = 999'999'999'999'999'999u;
  if (text.size() <= kShortDigits && limit >= kShortMost) {
    for (const char c : text) {
      if (!is_digit(c)) return std::nullopt;
      value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value;
  }
  for (const char c : text) {
    if (!is_digit(c)) return std::nullopt;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    if (value > (limit - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

std::optional<int64_t> parse_decimal_int(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // The magnitude is gathered unsigned so that the most negative value reads too.
  constexpr uint64_t kMinMagnitude = uint64_t{1} << 63;
  const auto magnitude = digits_up_to(text, negative ? kMinMagnitude : kMinMagnitude - 1);
  if (!magnitude) return std::nullopt;
  if (negative)
    return *magnitude == kMinMagnitude ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(*magnitude);
  return static_cast<int64_t>(*magnitude);
}

std::optional<uint64_t> parse_decimal_uint(std::string_view text, uint64_t limit) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  return digits_up_to(text, limit);
}

std::optional<double> parse_decimal_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  bool negative = false;
  std::string_view body = text;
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
      if (exponent < 100000) exponent = exponent * 10 + (body[i] - '0');
    }
    if (exp_negative) exponent = -exponent;
  }
  double value = 0.0;
  const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone when out of range: decide from the magnitude's exponent.
    value = (nonzero && leading + exponent > 0) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc() || end != body.data() + body.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

}  // namespace norvo
