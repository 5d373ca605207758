/*
 * Writes and parses date-times as text. Payload text has a 'T' and an optional fraction, storage
 * text has a space and stops at the second, and the short forms use a month abbreviation and a
 * two-digit year. Writing tries a fixed 19-character layout first and falls back to appending part
 * by part. Parsing runs a `Scanner` from left to right, stops at the first failed step and turns
 * its stored error into the message, then checks that the date exists.
 */
#include "norvo/text/datetime_text.hpp"

#include <cstdint>
#include <limits>

#include "norvo/text/month_names.hpp"
#include "norvo/text/number.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo {

namespace {

void append_year(std::string& out, int64_t year) {
  if (year >= 0 && year <= 9999) {
    append_zero_padded(out, static_cast<uint64_t>(year), 4);
    return;
  }
  // The sign marks years outside the four-digit form: -5 becomes -0005 and 12345 becomes +12345.
  out.push_back(year < 0 ? '-' : '+');
  // Negated as unsigned, because the lowest 64-bit year has no positive signed counterpart.
  const uint64_t magnitude = year < 0 ? 0 - static_cast<uint64_t>(year) : static_cast<uint64_t>(year);
  append_zero_padded(out, magnitude, 4);
}

void append_two(std::string& out, unsigned v) { append_zero_padded(out, v, 2); }

enum class DateError { PrematureEnd, TrailingInput, InvalidCharacters, OutOfRange };

Error date_error(DateError e) {
  switch (e) {
    case DateError::PrematureEnd:
      return Error(std::string(kDatePrematureEnd));
    case DateError::TrailingInput:
      return Error(std::string(kDateTrailingInput));
    case DateError::InvalidCharacters:
      return Error(std::string(kDateInvalidCharacters));
    case DateError::OutOfRange:
      // Leaves the switch for the return below, which also serves as the result for any other
      // value.
      break;
  }
  return Error(std::string(kDateOutOfRange));
}

// Byte length of a Unicode White_Space character at s[i], or 0.
std::size_t white_space_length(std::string_view s, std::size_t i) {
  if (i >= s.size()) return 0;
  const Utf8Step step = utf8_next(s, i);
  // Malformed UTF-8 counts as no space, so skipping stops there and the next step reports it.
  return step.valid && is_white_space(step.code_point) ? step.length : 0;
}

// A cursor over the text with the reading steps of the date-time grammar. Each step returns false and
// sets `error` when it fails.
struct Scanner {
  std::string_view s;
  // Held by reference, so the rules must outlive the scanner.
  const DateTextRules& rules;
  std::size_t i = 0;
  // Meaningful only after a step has returned false.
  DateError error = DateError::InvalidCharacters;
  bool out_of_range = false;  // a part out of its range, when the rules check ranges last

  bool fail(DateError e) {
    error = e;
    return false;
  }
  // A part outside its range: fails now, or is remembered for the end.
  bool range_error() {
    // Returning true lets reading go on, so a later syntax error wins over the range error. With
    // ranges checked last, "2024-13-xx" reports invalid characters; otherwise month 13 fails at
    // once.
    if (!rules.ranges_checked_last) return fail(DateError::OutOfRange);
    out_of_range = true;
    return true;
  }
  void skip_space() {
    while (std::size_t n = white_space_length(s, i)) i += n;
  }
  static bool is_digit(char c) { return c >= '0' && c <= '9'; }

  // 1..max_digits decimal digits (max_digits 0: unbounded); more than 64 bits hold is out of range at once.
  bool digits(unsigned max_digits, uint64_t& v) {
    if (i >= s.size()) return fail(DateError::PrematureEnd);
    if (!is_digit(s[i])) return fail(DateError::InvalidCharacters);
    v = 0;
    bool overflow = false;
    unsigned count = 0;
    // Digits past the limit are left for the next step: in "20245-01-01" the year takes 2024, and
    // the expected '-' then meets a 5.
    while (i < s.size() && is_digit(s[i]) && (max_digits == 0 || count < max_digits)) {
      const unsigned d = static_cast<unsigned>(s[i] - '0');
      // Tested before multiplying, so `v` never wraps. After an overflow the remaining digits are
      // still consumed.
      if (v > (std::numeric_limits<uint64_t>::max() - d) / 10)
        overflow = true;
      else
        v = v * 10 + d;
      ++i;
      ++count;
    }
    // Not deferred even when ranges are checked last, since there is no value to go on with.
    if (overflow) return fail(DateError::OutOfRange);
    return true;
  }
  bool field(unsigned max_digits, int64_t lo, int64_t hi, int64_t& v) {
    // White space is accepted before each part, and a single digit is enough, so "2024- 1-5" reads
    // as 5 January.
    skip_space();
    uint64_t u = 0;
    if (!digits(max_digits, u)) return false;
    v = static_cast<int64_t>(u);  // at most two digits
    if (v < lo || v > hi) return range_error();
    return true;
  }
  bool year(int64_t& y) {
    skip_space();
    uint64_t magnitude = 0;
    // A signed year may have any number of digits, an unsigned one at most four.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      const bool negative = s[i] == '-';
      ++i;
      if (!digits(0, magnitude)) return false;
      // The magnitude is compared before it is signed, so that no limit can overflow.
      const uint64_t limit =
          negative ? 0 - static_cast<uint64_t>(rules.min_year) : static_cast<uint64_t>(rules.max_year);
      if (magnitude > limit) {
        // A placeholder for the case where reading goes on; the remembered range error still
        // rejects the result.
        y = 0;
        return range_error();
      }
      // The unsigned subtraction followed by the cast gives the negative year without overflowing
      // a signed value.
      y = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
      return true;
    }
    if (!digits(4, magnitude)) return false;
    y = static_cast<int64_t>(magnitude);
    if (y < rules.min_year || y > rules.max_year) return range_error();
    return true;
  }
  bool literal(char c) {
    skip_space();
    if (i >= s.size()) return fail(DateError::PrematureEnd);
    if (s[i] != c) return fail(DateError::InvalidCharacters);
    ++i;
    return true;
  }
  // year "-" month "-" day
  bool date(int64_t& y, int64_t& m, int64_t& d) {
    // The chain stops at the first failing step, which leaves its own error in place.
    return year(y) && literal('-') && field(2, 1, 12, m) && literal('-') && field(2, 1, 31, d);
  }
  bool end() {
    skip_space();
    if (i < s.size()) return fail(DateError::TrailingInput);
    return true;
  }
  // Whether the date read exists and no part was out of its range.
  bool in_range(int64_t y, int64_t m, int64_t d) const {
    // The flag is tested first, so `is_valid_date` sees only parts within their ranges. It settles
    // what `field` cannot, such as 30 February, as days up to 31 pass for each month.
    return !out_of_range && is_valid_date(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
  }
};

// The common form, "YYYY-MM-DD?hh:mm:ss", in one step into the 19 characters at `b`; false (nothing
// written) for a date-time outside it.
bool put_common_to_second(char* b, const LocalDateTime& t, char separator) {
  // The limits of 99 only ensure that two digits are enough; they do not check the calendar or the
  // clock.
  if (t.year >= 0 && t.year <= 9999 && t.month <= 99 && t.day <= 99 && t.hour <= 99 && t.minute <= 99 &&
      t.second <= 99) {
    const auto y = static_cast<unsigned>(t.year);
    // For 2024 the four steps give 2, 0, 2 and 4.
    b[0] = static_cast<char>('0' + y / 1000);
    b[1] = static_cast<char>('0' + y / 100 % 10);
    b[2] = static_cast<char>('0' + y / 10 % 10);
    b[3] = static_cast<char>('0' + y % 10);
    auto two = [&](std::size_t at, unsigned v) {
      b[at] = static_cast<char>('0' + v / 10);
      b[at + 1] = static_cast<char>('0' + v % 10);
    };
    b[4] = '-';
    two(5, t.month);
    b[7] = '-';
    two(8, t.day);
    b[10] = separator;
    two(11, t.hour);
    b[13] = ':';
    two(14, t.minute);
    b[16] = ':';
    two(17, t.second);
    return true;
  }
  return false;
}

// The date, the separator and the time of day to the second.
void append_to_second(std::string& out, const LocalDateTime& t, char separator) {
  char b[19];
  if (put_common_to_second(b, t, separator)) {
    out.append(b, sizeof b);
    return;
  }
  // Reached for years or parts that do not fit the fixed layout, whose text may be longer than 19
  // characters.
  append_date(out, t.date());
  out.push_back(separator);
  append_two(out, t.hour);
  out.push_back(':');
  append_two(out, t.minute);
  out.push_back(':');
  append_two(out, t.second);
}

}  // namespace

void append_payload_datetime(std::string& out, const LocalDateTime& t) {
  append_to_second(out, t, 'T');
  // Capped so that the fraction never needs more than nine digits.
  uint32_t ns = t.nanosecond > 999'999'999u ? 999'999'999u : t.nanosecond;
  if (ns == 0) return;
  out.push_back('.');
  // The shortest of three widths that loses nothing: 500,000,000 gives .500, then 1,500,000 gives
  // .001500, and 1 gives .000000001.
  if (ns % 1'000'000 == 0)
    append_zero_padded(out, ns / 1'000'000, 3);
  else if (ns % 1'000 == 0)
    append_zero_padded(out, ns / 1'000, 6);
  else
    append_zero_padded(out, ns, 9);
}

char* put_payload_datetime(char* out, const LocalDateTime& value) {
  // Without a fraction the text goes straight into the caller's buffer. Other values are built as
  // a string and copied, so the caller needs room for the longer forms too, and no terminating
  // zero is written.
  if (value.nanosecond == 0 && put_common_to_second(out, value, 'T')) return out + 19;
  std::string text;
  append_payload_datetime(text, value);
  text.copy(out, text.size());
  return out + text.size();
}

std::string payload_datetime_text(const LocalDateTime& value) {
  std::string s;
  append_payload_datetime(s, value);
  return s;
}

void append_date(std::string& out, const LocalDate& d) {
  append_year(out, d.year);
  out.push_back('-');
  append_two(out, d.month);
  out.push_back('-');
  append_two(out, d.day);
}

std::string date_text(const LocalDate& value) {
  std::string s;
  append_date(s, value);
  return s;
}

// The nanoseconds are dropped, so this text does not carry a fraction back.
void append_storage_datetime(std::string& out, const LocalDateTime& t) { append_to_second(out, t, ' '); }

std::string storage_datetime_text(const LocalDateTime& value) {
  std::string s;
  append_storage_datetime(s, value);
  return s;
}

Result<LocalDateTime> parse_payload_datetime(std::string_view text, const DateTextRules& rules) {
  Scanner sc{text, rules};
  int64_t y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
  uint64_t ns = 0;
  bool ok = sc.date(y, mo, d) && sc.literal('T') && sc.field(2, 0, 23, h) && sc.literal(':') &&
            sc.field(2, 0, 59, mi) && sc.literal(':') && sc.field(2, 0, rules.max_second, se);
  // No white space is skipped here, so the point must directly follow the seconds.
  if (ok && sc.i < text.size() && text[sc.i] == '.') {
    ++sc.i;
    const std::size_t start = sc.i;
    // At least one digit must follow the point.
    ok = sc.digits(9, ns);
    if (ok) {
      // Scales to nanoseconds by the number of digits read: ".5" gives 5, multiplied by ten eight
      // times to 500,000,000.
      for (std::size_t k = sc.i - start; k < 9; ++k) ns *= 10;
      while (sc.i < text.size() && Scanner::is_digit(text[sc.i])) ++sc.i;  // beyond nanoseconds: dropped
    }
  }
  // `end` runs only if all went well, so it cannot replace an earlier error.
  ok = ok && sc.end();
  if (!ok) return date_error(sc.error);
  // Must come before the casts below, which would otherwise cut a remembered out-of-range part
  // down to a wrong but plausible value.
  if (!sc.in_range(y, mo, d)) return date_error(DateError::OutOfRange);
  return LocalDateTime{y,
                       static_cast<uint8_t>(mo),
                       static_cast<uint8_t>(d),
                       static_cast<uint8_t>(h),
                       static_cast<uint8_t>(mi),
                       static_cast<uint8_t>(se),
                       static_cast<uint32_t>(ns)};
}

Result<LocalDate> parse_date(std::string_view text, const DateTextRules& rules) {
  Scanner sc{text, rules};
  int64_t y = 0, mo = 0, d = 0;
  // A time of day after the date counts as trailing input.
  if (!(sc.date(y, mo, d) && sc.end())) return date_error(sc.error);
  if (!sc.in_range(y, mo, d)) return date_error(DateError::OutOfRange);
  return LocalDate{y, static_cast<uint8_t>(mo), static_cast<uint8_t>(d)};
}

void append_short_date(std::string& out, const LocalDate& value) {
  append_two(out, value.day);
  out.push_back('-');
  out.append(english_month_abbreviation(value.month));
  out.push_back('-');
  const int64_t rest = value.year % 100;
  // The remainder keeps the sign of the year, so year -1 gives -1 and is shifted to 99, while 2024
  // gives 24.
  append_two(out, static_cast<unsigned>(rest < 0 ? rest + 100 : rest));
}

std::string short_date_text(const LocalDate& value) {
  std::string s;
  append_short_date(s, value);
  return s;
}

// Seconds are cut off, not rounded: 10:59:59 is shown as 10:59.
void append_short_datetime(std::string& out, const LocalDateTime& value) {
  append_short_date(out, value.date());
  out.push_back(' ');
  append_two(out, value.hour);
  out.push_back(':');
  append_two(out, value.minute);
}

std::string short_datetime_text(const LocalDateTime& value) {
  std::string s;
  append_short_datetime(s, value);
  return s;
}

}  // namespace norvo
