/*
 * Converts dates and date-times between text and calendar structs. Parsing moves one Scanner
 * forward through the text, allowing white space between most items, and collects plain numbers
 * first. The helpers return nullptr for success or a fixed message, which the parse functions wrap
 * in an Error. Field ranges are checked only after the whole text is read, so 2024-13-01x reports
 * trailing input and not a bad month.
 */
#include "norvo/wire/date_text.hpp"

#include <cstdint>
#include <limits>

#include "norvo/text/datetime_text.hpp"

namespace norvo::wire {

std::string datetime_text(const LocalDateTime& v) {
  // A leap second may be held as a fraction of one second or more; it is written as second 60.
  if (v.nanosecond >= 1'000'000'000u) {
    // Works on a copy: second 59 with 1,500,000,000 ns is written as second 60 with 500,000,000
    // ns.
    LocalDateTime leap = v;
    leap.second = static_cast<uint8_t>(v.second + 1);
    leap.nanosecond = v.nanosecond - 1'000'000'000u;
    return payload_datetime_text(leap);
  }
  return payload_datetime_text(v);
}

std::string date_text(const LocalDate& v) { return norvo::date_text(v); }

namespace {

constexpr const char* kInvalid = "input contains invalid characters";
constexpr const char* kTooShort = "premature end of input";
constexpr const char* kTrailing = "trailing input";
constexpr const char* kOutOfRange = "input is out of range";

// Years beyond this are refused as out of range so that later arithmetic in minutes cannot overflow.
constexpr int64_t kMaxYear = 262143;

// Reads the items of a date or date-time text one after another.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : s_(text) {}

  bool at_end() const { return pos_ >= s_.size(); }

  // Skips a run of Unicode white space, possibly empty.
  void skip_spaces() {
    while (pos_ < s_.size()) {
      const std::size_t len = space_length(pos_);
      if (len == 0) return;
      pos_ += len;
    }
  }

  // 1..max_digits ASCII digits (max_digits 0 means any number). nullptr on success, else the message.
  const char* number(unsigned max_digits, uint64_t& out) {
    if (at_end()) return kTooShort;
    if (!is_digit(s_[pos_])) return kInvalid;
    uint64_t value = 0;
    bool overflow = false;
    unsigned count = 0;
    // Stops at max_digits and leaves further digits for the next item. In 2024-011-05 the month
    // reads as 01, and the dash expected next meets a 1, so the text is invalid.
    while (pos_ < s_.size() && is_digit(s_[pos_]) && (max_digits == 0 || count < max_digits)) {
      const unsigned d = static_cast<unsigned>(s_[pos_] - '0');
      // Tests whether value * 10 + d would still fit before computing it. After an overflow the
      // remaining digits are still consumed.
      if (value > (std::numeric_limits<uint64_t>::max() - d) / 10) overflow = true;
      else value = value * 10 + d;
      ++pos_;
      ++count;
    }
    if (overflow) return kOutOfRange;
    out = value;
    return nullptr;
  }

  // The year: up to four digits, or a sign and any number of digits.
  const char* year(int64_t& out) {
    if (at_end()) return kTooShort;
    const char c = s_[pos_];
    if (c == '+' || c == '-') {
      ++pos_;
      uint64_t magnitude = 0;
      if (const char* err = number(0, magnitude)) return err;
      // One more than kMaxYear passes here because -262144 is allowed; +262144 is caught by the
      // check below.
      if (magnitude > static_cast<uint64_t>(kMaxYear) + 1) {
        // Not an error yet: reading goes on, so a later mistake in the form is reported first, and
        // date_in_range refuses the year at the end.
        year_out_of_range_ = true;
        out = 0;
        return nullptr;
      }
      out = c == '-' ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
      if (out > kMaxYear) year_out_of_range_ = true;
      return nullptr;
    }
    uint64_t value = 0;
    // Fewer than four digits are accepted, so 24 means the year 24. A fifth digit needs a sign in
    // front.
    if (const char* err = number(4, value)) return err;
    out = static_cast<int64_t>(value);
    return nullptr;
  }

  const char* literal(char expected) {
    if (at_end()) return kTooShort;
    if (s_[pos_] != expected) return kInvalid;
    ++pos_;
    return nullptr;
  }

  bool peek(char c) const { return pos_ < s_.size() && s_[pos_] == c; }
  // Neither this nor current() checks for the end, so callers must first have seen a character
  // with peek or peek_digit.
  void advance() { ++pos_; }
  bool peek_digit() const { return pos_ < s_.size() && is_digit(s_[pos_]); }
  char current() const { return s_[pos_]; }

  bool year_out_of_range() const { return year_out_of_range_; }

 private:
  static bool is_digit(char c) { return c >= '0' && c <= '9'; }

  // Byte length of the white-space character at i, or 0 when there is none.
  std::size_t space_length(std::size_t i) const {
    const auto b0 = static_cast<unsigned char>(s_[i]);
    if (b0 == ' ' || (b0 >= 0x09 && b0 <= 0x0D)) return 1;
    // No byte from 0x21 to 0xC1 starts a white-space character in UTF-8.
    if (b0 < 0xC2) return 0;
    // Past the end this gives 0, which matches none of the patterns, so a cut-off sequence is not
    // white space.
    auto byte = [&](std::size_t k) -> unsigned { return i + k < s_.size() ? static_cast<unsigned char>(s_[i + k]) : 0u; };
    if (b0 == 0xC2) {  // U+0085, U+00A0
      return (byte(1) == 0x85 || byte(1) == 0xA0) ? 2 : 0;
    }
    if (b0 == 0xE1) {  // U+1680
      return (byte(1) == 0x9A && byte(2) == 0x80) ? 3 : 0;
    }
    if (b0 == 0xE2) {
      const unsigned b1 = byte(1), b2 = byte(2);
      // U+2000 to U+200A, U+2028, U+2029 and U+202F.
      if (b1 == 0x80 && ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF)) return 3;
      if (b1 == 0x81 && b2 == 0x9F) return 3;  // U+205F
      return 0;
    }
    if (b0 == 0xE3) {  // U+3000
      return (byte(1) == 0x80 && byte(2) == 0x80) ? 3 : 0;
    }
    return 0;
  }

  // A view, not a copy: the text must outlive the scanner.
  std::string_view s_;
  std::size_t pos_ = 0;
  bool year_out_of_range_ = false;
};

// Raw numbers in wide types, held until date_in_range has checked them; only then are they
// narrowed.
struct DateFields {
  int64_t year = 0;
  uint64_t month = 0;
  uint64_t day = 0;
};

// Reads year, dash, month, dash, day, with month and day of one or two digits: 2024-3-7 is
// accepted.
const char* read_date_items(Scanner& sc, DateFields& f) {
  sc.skip_spaces();
  if (const char* e = sc.year(f.year)) return e;
  sc.skip_spaces();
  if (const char* e = sc.literal('-')) return e;
  sc.skip_spaces();
  if (const char* e = sc.number(2, f.month)) return e;
  sc.skip_spaces();
  if (const char* e = sc.literal('-')) return e;
  sc.skip_spaces();
  if (const char* e = sc.number(2, f.day)) return e;
  return nullptr;
}

const char* read_end(Scanner& sc) {
  sc.skip_spaces();
  return sc.at_end() ? nullptr : kTrailing;
}

// Month and day have at most two digits by now, so the casts lose nothing. The year bounds come
// first, so is_valid_date sees only years within them.
bool date_in_range(const Scanner& sc, const DateFields& f) {
  return !sc.year_out_of_range() && f.year >= -kMaxYear - 1 && f.year <= kMaxYear &&
         is_valid_date(f.year, static_cast<unsigned>(f.month), static_cast<unsigned>(f.day));
}

}  // namespace

// Needs an upper-case T and all of hour, minute and second; only the fraction may be left out.
Result<LocalDateTime> parse_datetime_text(std::string_view text) {
  Scanner sc(text);
  DateFields f;
  uint64_t hour = 0, minute = 0, second = 0;
  uint32_t nanos = 0;
  if (const char* e = read_date_items(sc, f)) return Error(e);
  sc.skip_spaces();
  if (const char* e = sc.literal('T')) return Error(e);
  sc.skip_spaces();
  if (const char* e = sc.number(2, hour)) return Error(e);
  sc.skip_spaces();
  if (const char* e = sc.literal(':')) return Error(e);
  sc.skip_spaces();
  if (const char* e = sc.number(2, minute)) return Error(e);
  sc.skip_spaces();
  if (const char* e = sc.literal(':')) return Error(e);
  sc.skip_spaces();
  if (const char* e = sc.number(2, second)) return Error(e);
  // No white space is skipped before the point, so "10:00:00 .5" ends in trailing input.
  if (sc.peek('.')) {
    sc.advance();
    if (sc.at_end()) return Error(kTooShort);
    if (!sc.peek_digit()) return Error(kInvalid);
    uint32_t scale = 100'000'000;
    while (sc.peek_digit()) {
      // For .25 this adds 2 * 100,000,000 and 5 * 10,000,000, giving 250,000,000 ns. Nine digits
      // reach at most 999,999,999, which fits 32 bits.
      nanos += static_cast<uint32_t>(sc.current() - '0') * scale;
      scale /= 10;  // becomes 0 after the ninth digit: later digits add nothing
      sc.advance();
    }
  }
  if (const char* e = read_end(sc)) return Error(e);
  // Second 60 is let through for leap seconds, in any minute, and stays 60 in the result.
  if (!date_in_range(sc, f) || hour > 23 || minute > 59 || second > 60) return Error(kOutOfRange);
  LocalDateTime out;
  out.year = f.year;
  out.month = static_cast<uint8_t>(f.month);
  out.day = static_cast<uint8_t>(f.day);
  out.hour = static_cast<uint8_t>(hour);
  out.minute = static_cast<uint8_t>(minute);
  out.second = static_cast<uint8_t>(second);
  out.nanosecond = nanos;
  return out;
}

// The text must end after the day: a date-time is refused at its T as trailing input.
Result<LocalDate> parse_date_text(std::string_view text) {
  Scanner sc(text);
  DateFields f;
  if (const char* e = read_date_items(sc, f)) return Error(e);
  if (const char* e = read_end(sc)) return Error(e);
  if (!date_in_range(sc, f)) return Error(kOutOfRange);
  return LocalDate{f.year, static_cast<uint8_t>(f.month), static_cast<uint8_t>(f.day)};
}

}  // namespace norvo::wire
