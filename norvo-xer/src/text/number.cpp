#include "norvo/text/number.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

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
  // Shortest round trip in scientific layout: d[.ddd]e(+|-)XX.
  char buf[40];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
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

}  // namespace norvo
