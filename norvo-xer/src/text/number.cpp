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

namespace {

// Two decimal digits for each value below 100.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

unsigned decimal_length(uint64_t value) {
  // Ids and counts mostly have four to eight digits: decided by a few comparisons.
  if (value < 10000) return 1 + (value >= 10) + (value >= 100) + (value >= 1000);
  if (value < 100000000) return 5 + (value >= 100000) + (value >= 1000000) + (value >= 10000000);
  unsigned n = 9;
  for (value /= 100000000; value >= 10; value /= 10) ++n;
  return n;
}

// The digits of `value`, written backwards so that they end at `end`.
void digits_ending_at(char* end, uint64_t value) {
  while (value >= 100) {
    const auto pair = static_cast<std::size_t>(value % 100) * 2;
    value /= 100;
    end -= 2;
    end[0] = kDigitPairs[pair];
    end[1] = kDigitPairs[pair + 1];
  }
  if (value >= 10) {
    end[-2] = kDigitPairs[value * 2];
    end[-1] = kDigitPairs[value * 2 + 1];
  } else {
    end[-1] = static_cast<char>('0' + value);
  }
}

// The forms of nearly every number of a payload, written straight from their integer digits; false
// (nothing written) for any other value. Whole numbers below 10^15 (every one is exact in a double) and
// numbers of whole hundredths below 10^9 (durations, units, costs): the shortest round trip has no other
// digits, as two numbers of whole hundredths lie further apart than rounding reaches there.
bool put_short_payload_number(char*& out, double value) {
  if (!std::isfinite(value) || value == 0.0) return false;
  const double magnitude = std::fabs(value);
  char* p = out;
  if (magnitude < 1e15 && magnitude == std::trunc(magnitude)) {
    if (value < 0) *p++ = '-';
    p = put_uint(p, static_cast<uint64_t>(magnitude));
    p[0] = '.';
    p[1] = '0';
    out = p + 2;
    return true;
  }
  if (magnitude >= 1e9) return false;
  const double hundredths = std::round(magnitude * 100.0);
  if (hundredths / 100.0 != magnitude) return false;
  const auto h = static_cast<uint64_t>(hundredths);
  if (value < 0) *p++ = '-';
  p = put_uint(p, h / 100);
  *p++ = '.';
  const auto fraction = static_cast<unsigned>(h % 100);
  *p++ = static_cast<char>('0' + fraction / 10);
  if (fraction % 10 != 0) *p++ = static_cast<char>('0' + fraction % 10);
  out = p;
  return true;
}

}  // namespace

char* put_uint(char* out, uint64_t value) {
  char* end = out + decimal_length(value);
  digits_ending_at(end, value);
  return end;
}

char* put_int(char* out, int64_t value) {
  if (value >= 0) return put_uint(out, static_cast<uint64_t>(value));
  *out = '-';
  return put_uint(out + 1, 0 - static_cast<uint64_t>(value));
}

char* put_payload_number(char* out, double value) {
  if (put_short_payload_number(out, value)) return out;
  std::string text;
  append_payload_number(text, value);
  text.copy(out, text.size());
  return out + text.size();
}

void append_payload_number(std::string& out, double value) {
  {
    char buf[kMaxPayloadNumberChars];
    char* end = buf;
    if (put_short_payload_number(end, value)) {
      out.append(buf, end);
      return;
    }
  }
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
  char buf[kMaxIntChars];
  out.append(buf, put_int(buf, value));
}

void append_uint(std::string& out, uint64_t value) {
  char buf[kMaxIntChars];
  out.append(buf, put_uint(buf, value));
}

void append_zero_padded(std::string& out, uint64_t value, unsigned width) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  const auto len = static_cast<unsigned>(res.ptr - buf);
  if (len < width) out.append(width - len, '0');
  out.append(buf, res.ptr);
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

namespace {

// Reads a plain decimal, digits with at most one point between digits, into `value`; false for any other
// form. Where the digits taken as an integer stay within 2^53 and at most 22 of them follow the point,
// that integer and the power of ten are both exact doubles, and their quotient is rounded once: the
// correctly rounded value, as std::from_chars gives it. Anything beyond is left to the general reader.
bool read_plain_decimal(std::string_view body, double& value) {
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  // Nineteen digits and a point at most: nineteen digits cannot overflow.
  if (body.empty() || body.size() > 20 || (body.size() == 20 && body.find('.') == std::string_view::npos)) return false;
  uint64_t digits = 0;
  std::size_t point = body.size();
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (is_digit(c)) {
      digits = digits * 10 + static_cast<uint64_t>(c - '0');
    } else if (c == '.' && point == body.size() && i > 0 && i + 1 < body.size()) {
      point = i;
    } else {
      return false;
    }
  }
  const std::size_t after_point = point == body.size() ? 0 : body.size() - point - 1;
  if (digits > (uint64_t{1} << 53) || after_point > 22) return false;
  value = static_cast<double>(digits) / kPow10[after_point];
  return true;
}

}  // namespace

std::optional<double> parse_decimal_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (is_digit(text.front()) || (text.front() == '-' && text.size() > 1)) {
    // The common case, as P6 writes durations, units and costs.
    const bool minus = text.front() == '-';
    double plain = 0.0;
    if (read_plain_decimal(minus ? text.substr(1) : text, plain)) return minus ? -plain : plain;
  }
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
