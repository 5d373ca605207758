/*
 * Checks how numbers are written to text and read back. Fixed tables hold the exact forms and the
 * limits, and seeded random runs compare the results with std::to_chars and std::from_chars, so a
 * failure repeats on the next run. Doubles have two written forms, one for payloads and a plain
 * one. Where the sign of zero matters, the tests compare bytes, because == treats 0.0 and -0.0 as
 * equal.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "norvo/text/number.hpp"

namespace norvo {
namespace {

// The payload form as the writers append it.
std::string payload_text(double value) {
  std::string out;
  append_payload_number(out, value);
  return out;
}

// One value with both written forms. The payload form keeps ".0" on whole numbers, holds on to
// fixed notation from 0.00001 up to below 1e16, and does not pad exponents. The plain form takes
// whichever notation is shorter and pads exponents to two digits: 1e15 is "1000000000000000.0"
// against "1e+15", and 0.000001 is "1e-6" against "1e-06".
struct NumberCase {
  double value;
  const char* payload;
  const char* plain;
};

TEST(TextNumber, PayloadAndPlainForms) {
  const NumberCase cases[] = {
      {8.0, "8.0", "8"},
      {0.1, "0.1", "0.1"},
      {1500.25, "1500.25", "1500.25"},
      {1500.0, "1500.0", "1500"},
      {1234.5, "1234.5", "1234.5"},
      {0.5, "0.5", "0.5"},
      {0.00125, "0.00125", "0.00125"},
      {1e15, "1000000000000000.0", "1e+15"},
      {1e16, "1e+16", "1e+16"},
      {0.00001, "0.00001", "1e-05"},
      {0.000001, "1e-6", "1e-06"},
      {0.00000125, "1.25e-6", "1.25e-06"},
      {1.5e300, "1.5e+300", "1.5e+300"},
      {123456789012345678.0, "1.2345678901234568e+17", "123456789012345680"},
      {999999999999999.9, "999999999999999.9", "999999999999999.9"},
      {-8.0, "-8.0", "-8"},
      {-0.00001, "-0.00001", "-1e-05"},
      {-2.5e-7, "-2.5e-7", "-2.5e-07"},
      {0.0, "0.0", "0"},
      {-0.0, "-0.0", "-0"},
      {5e-324, "5e-324", "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308", "1.7976931348623157e+308"},
      {12.0, "12.0", "12"},
      {999999999999999.0, "999999999999999.0", "999999999999999"},
      {0.05, "0.05", "0.05"},
      {-0.01, "-0.01", "-0.01"},
      {0.29, "0.29", "0.29"},
      {999999999.99, "999999999.99", "999999999.99"},
      {1000000000.25, "1000000000.25", "1000000000.25"},
      {0.1 + 0.2, "0.30000000000000004", "0.30000000000000004"},
      {2.675, "2.675", "2.675"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(payload_text(c.value), c.payload) << c.payload;
    EXPECT_EQ(plain_number_text(c.value), c.plain) << c.payload;
  }
}

TEST(TextNumber, NonFiniteIsNamedNotDropped) {
  EXPECT_EQ(payload_text(std::numeric_limits<double>::quiet_NaN()), "NaN");
  EXPECT_EQ(payload_text(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(payload_text(-std::numeric_limits<double>::infinity()), "-inf");
}

TEST(TextNumber, PayloadFormRoundTrips) {
  std::mt19937_64 rng(42);
  for (int i = 0; i < 20000; ++i) {
    // Random bit patterns reach all magnitudes, subnormals and both signs, which random decimal
    // values would hardly do.
    uint64_t bits = rng();
    double v;
    static_assert(sizeof v == sizeof bits);
    std::memcpy(&v, &bits, sizeof v);
    // Infinities and NaNs turn up among random bits; their texts are checked in the test above.
    if (!std::isfinite(v)) continue;
    const std::string s = payload_text(v);
    double back = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), back);
    ASSERT_EQ(res.ec, std::errc{}) << s;
    // The whole text must be consumed, or a stray character after a valid number would go
    // unnoticed.
    ASSERT_EQ(res.ptr, s.data() + s.size()) << s;
    ASSERT_EQ(std::memcmp(&back, &v, sizeof v), 0) << s;
  }
}

// Whole numbers and whole hundredths, which most of a payload's numbers are, take the same digits as
// the shortest round trip the standard library finds.
TEST(TextNumber, WholeAndHundredthsMatchTheShortestRoundTrip) {
  std::mt19937_64 rng(7);
  // An ASSERT inside a lambda returns from that call only, so the loop below goes on after a
  // failure.
  auto check = [](double v) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    std::string shortest(buf, res.ptr);
    // std::to_chars writes 1500.0 as "1500", while the payload form wants "1500.0"; a text with a
    // point or an exponent is already complete.
    if (shortest.find_first_of(".e") == std::string::npos) shortest += ".0";
    ASSERT_EQ(payload_text(v), shortest);
  };
  for (int i = 0; i < 20000; ++i) {
    check(static_cast<double>(rng() % 100000000000ULL) / 100.0);
    // The draw can be 0, which makes this -0.0, and its sign has to show in the text.
    check(-static_cast<double>(rng() % 100000) / 100.0);
    check(static_cast<double>(rng() % 1000000000000000ULL));
  }
}

TEST(TextNumber, ParsesDecimalIntegersToTheirLimits) {
  // A value past either limit gives nothing rather than a wrapped or clamped number. Length alone
  // must not decide: the last text has 24 digits and is still 42.
  const std::pair<std::string_view, std::optional<int64_t>> ints[] = {
      {"0", 0},
      {"4681", 4681},
      {"+7", 7},
      {"-5", -5},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"12a", std::nullopt},
      {" 12", std::nullopt},
      {"999999999999999999", 999999999999999999},
      {"9223372036854775807", std::numeric_limits<int64_t>::max()},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
      {"-9223372036854775809", std::nullopt},
      {"000000000000000000000042", 42},
  };
  for (const auto& [text, value] : ints) EXPECT_EQ(parse_decimal_int(text), value) << text;
  // The second argument is the largest value accepted, itself included.
  EXPECT_EQ(parse_decimal_uint("255", 255), 255u);
  EXPECT_EQ(parse_decimal_uint("256", 255), std::nullopt);
  EXPECT_EQ(parse_decimal_uint("18446744073709551615", std::numeric_limits<uint64_t>::max()),
            std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(parse_decimal_uint("18446744073709551616", std::numeric_limits<uint64_t>::max()), std::nullopt);
}

// Plain decimals (the form of nearly every number in an export) read exactly as the standard library
// reads them, whatever the digits and wherever the point; the edges of the direct path go the general way.
TEST(TextNumber, PlainDecimalsReadAsTheStandardLibraryReadsThem) {
  auto expect_standard = [](const std::string& text) {
    std::string_view body = text;
    const bool minus = !body.empty() && body.front() == '-';
    if (minus) body.remove_prefix(1);
    double expected = 0.0;
    const auto res = std::from_chars(body.data(), body.data() + body.size(), expected);
    ASSERT_TRUE(res.ec == std::errc() && res.ptr == body.data() + body.size()) << text;
    const auto read = parse_decimal_number(text);
    ASSERT_TRUE(read) << text;
    // The conditional negates the expected value in place when the text had a minus, so "-0" has
    // to come back as -0.0.
    EXPECT_EQ(std::memcmp(&*read, minus ? &(expected = -expected) : &expected, sizeof expected), 0) << text;
  };
  std::mt19937_64 rng(11);
  for (int i = 0; i < 60000; ++i) {
    // One to twenty digits straddle what 64 bits can hold: any 19 digits fit, but 20 may not.
    const std::size_t digits = 1 + rng() % 20;
    const std::size_t point = rng() % 3 == 0 ? 0 : rng() % digits;  // digits before the point; 0: none
    std::string text = rng() % 4 == 0 ? "-" : "";
    for (std::size_t d = 0; d < digits; ++d) {
      if (d == point && d > 0) text += '.';
      text += static_cast<char>('0' + rng() % 10);
    }
    expect_standard(text);
  }
  // 9007199254740993 is 2^53 + 1, half way between two doubles, and rounds to the even one,
  // ...992. With ".5" added it lies past half way and must give ...994, so digits after the point
  // cannot be ignored even here.
  for (const char* text :
       {"0", "-0", "0.0", "0.1", "0.3", "1.15", "9007199254740992", "9007199254740993", "9007199254740993.5",
        "1234567890123456789", "12345678901234567890", "0.0000000000000000000001", "0.00000000000000000000001",
        "00000000000000000001.5", "99999999999999999999", "-9999999999999999999.9"})
    expect_standard(text);
  // Only acceptance is compared: the parser must take a text exactly when std::from_chars reads
  // all of it once a leading minus is removed. "1.2.3" stops at its second point and is refused.
  for (const char* text : {"5.", ".5", "-.5", "1.2.3", "1..2", "-", "1-", "1e5.0"}) {
    const auto read = parse_decimal_number(text);
    double expected = 0.0;
    std::string_view body = text;
    if (!body.empty() && body.front() == '-') body.remove_prefix(1);
    const auto res = std::from_chars(body.data(), body.data() + body.size(), expected);
    const bool whole = res.ec == std::errc() && res.ptr == body.data() + body.size();
    EXPECT_EQ(read.has_value(), whole) << text;
  }
}

TEST(TextNumber, Integers) {
  EXPECT_EQ(int_text(0), "0");
  EXPECT_EQ(int_text(-42), "-42");
  EXPECT_EQ(int_text(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(uint_text(std::numeric_limits<uint64_t>::max()), "18446744073709551615");
  // Each side of every power of ten, and a spread of values, as std::to_chars writes them.
  auto expect_standard = [](uint64_t v) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    const std::string digits(buf, res.ptr);
    ASSERT_EQ(uint_text(v), digits);
    // Negating is possible only up to the int64_t maximum; the minimum has its own check above.
    // Zero is left out since "-0" is not an integer's text.
    if (v > 0 && v <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      std::string negative = digits;
      negative.insert(negative.begin(), '-');
      ASSERT_EQ(int_text(-static_cast<int64_t>(v)), negative);
    }
  };
  // The last step makes p 1e19, which still fits in 64 bits and ends the loop; a bound of 1e19
  // would let the next multiplication wrap.
  for (uint64_t p = 1; p <= 1000000000000000000u; p *= 10) {
    expect_standard(p - 1);
    expect_standard(p);
    expect_standard(p + 1);
  }
  std::mt19937_64 rng(3);
  // The random shift spreads the values over all lengths; unshifted draws would nearly all have 19
  // or 20 digits.
  for (int i = 0; i < 20000; ++i) expect_standard(rng() >> (rng() % 64));
  std::string s = "x";
  append_zero_padded(s, 7, 4);
  append_zero_padded(s, 12345, 4);
  append_zero_padded(s, 0, 0);
  // The width is a minimum: 7 becomes 0007, 12345 stays whole, and 0 at width 0 still writes one
  // digit.
  EXPECT_EQ(s, "x0007123450");
}

}  // namespace
}  // namespace norvo
