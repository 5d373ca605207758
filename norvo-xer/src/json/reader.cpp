/*
 * Reads JSON step by step: the caller asks for the value it expects next, and the reader checks
 * the grammar, decodes the value and moves pos_ past it. The text is either whole in memory or a
 * window that refill() slides along a source. Arrays are walked with begin_array and next_element,
 * objects with begin_object, next_key and read_colon, and each value must be read or skipped
 * before the next step. The nesting depth and the first-element flag are shared by all levels.
 * Errors carry a line and column that also count text already dropped from the window.
 */
#include "norvo/json/reader.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>

#include "norvo/json/messages.hpp"
#include "norvo/text/ascii.hpp"
#include "norvo/text/number.hpp"

namespace norvo::json {

namespace {

constexpr std::string_view kEofValue = "EOF while parsing a value";
constexpr std::string_view kEofList = "EOF while parsing a list";
constexpr std::string_view kEofObject = "EOF while parsing an object";
constexpr std::string_view kEofString = "EOF while parsing a string";
constexpr std::string_view kExpectedValue = "expected value";
constexpr std::string_view kInvalidNumber = "invalid number";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Length of the well-formed UTF-8 sequence starting at s[i] (a byte >= 0x80), or 0 when it is not one
// (overlong forms, surrogates and code points above U+10FFFF are not well formed).
std::size_t utf8_sequence_length(std::string_view s, std::size_t i) {
  // Past the end this gives 0, which is no continuation byte, so a sequence cut short by the end
  // of the text is refused.
  const auto at = [&](std::size_t k) -> unsigned {
    return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u;
  };
  const auto cont = [](unsigned b) { return b >= 0x80 && b <= 0xBF; };
  const unsigned b0 = at(0);
  // C0 and C1 could only begin overlong forms of ASCII, so two-byte leads start at C2.
  if (b0 >= 0xC2 && b0 <= 0xDF) return cont(at(1)) ? 2 : 0;
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    const unsigned b1 = at(1);
    // Two leads narrow the range of the second byte: behind E0 anything below A0 would be
    // overlong, and behind ED anything above 9F would be a surrogate.
    const unsigned lo = b0 == 0xE0 ? 0xA0 : 0x80;
    const unsigned hi = b0 == 0xED ? 0x9F : 0xBF;
    return (b1 >= lo && b1 <= hi && cont(at(2))) ? 3 : 0;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    const unsigned b1 = at(1);
    // Behind F0 a second byte below 90 would be overlong; behind F4 one above 8F would pass
    // U+10FFFF.
    const unsigned lo = b0 == 0xF0 ? 0x90 : 0x80;
    const unsigned hi = b0 == 0xF4 ? 0x8F : 0xBF;
    return (b1 >= lo && b1 <= hi && cont(at(2)) && cont(at(3))) ? 4 : 0;
  }
  return 0;
}

// Appends cp as one to four bytes, with six bits in each byte behind the lead: U+20AC becomes E2
// 82 AC. Surrogates are not checked here; scan_string joins or refuses them before it calls.
void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Whether a well-formed decimal number whose value std::from_chars could not represent is too large
// (rather than too small) for a 64-bit float: the decimal exponent of its first non-zero digit is
// positive. Saturating arithmetic; the text follows the JSON number grammar.
bool decimal_overflows(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && t[i] == '-') ++i;
  int64_t first = std::numeric_limits<int64_t>::min();  // exponent of the first non-zero digit
  int64_t place = -1;                                   // exponent of the current integer digit
  std::size_t int_digits = 0;
  for (std::size_t k = i; k < t.size() && is_digit(t[k]); ++k) ++int_digits;
  // The leading integer digit has the highest exponent: 2 for "123", whose last digit then has 0.
  place = static_cast<int64_t>(int_digits) - 1;
  for (; i < t.size() && is_digit(t[i]); ++i, --place) {
    if (t[i] != '0' && first == std::numeric_limits<int64_t>::min()) first = place;
  }
  if (i < t.size() && t[i] == '.') {
    ++i;
    place = -1;
    for (; i < t.size() && is_digit(t[i]); ++i, --place) {
      if (t[i] != '0' && first == std::numeric_limits<int64_t>::min()) first = place;
    }
  }
  if (first == std::numeric_limits<int64_t>::min()) return false;  // zero
  int64_t exp = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    // The cap keeps exp * 10 within int64_t however many digits the exponent has, and is still far
    // beyond what a float can hold.
    constexpr int64_t kCap = int64_t{1} << 40;
    for (; i < t.size() && is_digit(t[i]); ++i) exp = std::min(kCap, exp * 10 + (t[i] - '0'));
    if (negative) exp = -exp;
  }
  // 1e400 gives 0 + 400, too large; 0.001e-400 gives -3 - 400, too small. The sign is enough
  // because the caller asks only about values already known to be out of range.
  return first + exp > 0;
}

}  // namespace

// A scanned number, with `kind` telling which of u, i and f holds its value. Integers written
// without a minus are Unsigned, those with one are Signed (so "-0" is Signed with i == 0), and
// numbers with a fraction or exponent, or beyond the 64-bit ranges, are Float.
struct JsonTextReader::Number {
  enum class Kind { Unsigned, Signed, Float };
  Kind kind = Kind::Unsigned;
  uint64_t u = 0;
  int64_t i = 0;
  double f = 0;
  bool negative = false;
};

// Finds the position by counting line feeds before `offset`, which is clamped to the end of the
// text. The column is the number of bytes since the last line feed: offset 4 in "ab\ncd" gives
// column 1.
TextPosition text_position(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  TextPosition p;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++p.line;
      line_start = i + 1;
    }
  }
  p.column = offset - line_start;
  return p;
}

JsonTextReader::JsonTextReader(std::string_view text, uint32_t nesting_limit) : text_(text), depth_(nesting_limit) {}

// The source is held by pointer, so it must outlive the reader. The window starts without text;
// the first refill brings some.
JsonTextReader::JsonTextReader(TextSource& source, uint32_t nesting_limit) : source_(&source), depth_(nesting_limit) {}

// Drops consumed text from the window, but nothing from keep_ on, then asks the source for more.
// Gives false when there is no source or it ended without adding text. pos_ and keep_ move with
// the window, so other offsets and pointers into text_ taken before a call no longer hold after
// it.
bool JsonTextReader::refill() {
  if (source_ == nullptr) return false;
  const std::size_t drop = std::min(pos_, keep_);
  if (drop > 0) {
    // Line feeds are counted before their text goes, since position_at needs them later.
    // line_start_ is an offset in the whole input, not in the window.
    for (std::size_t i = 0; i < drop;) {
      const void* nl = std::memchr(window_.data() + i, '\n', drop - i);
      if (nl == nullptr) break;
      i = static_cast<std::size_t>(static_cast<const char*>(nl) - window_.data()) + 1;
      ++dropped_lines_;
      line_start_ = dropped_ + i;
    }
    window_.erase(0, drop);
    dropped_ += drop;
    pos_ -= drop;
    if (keep_ != kNoKeep) keep_ -= drop;
  }
  const std::size_t before = window_.size();
  // A call that adds nothing does not end the input as long as the source says there is more, so
  // it is asked again.
  bool more = true;
  while (more && window_.size() == before) more = source_->more(window_);
  // The view is set again because erasing and appending change the window's length and may move
  // its storage.
  text_ = window_;
  return window_.size() > before;
}

// Tries to have n bytes in the window from pos_ on. Near the end of the input fewer may remain, so
// callers must still check the length.
void JsonTextReader::ensure(std::size_t n) {
  while (text_.size() - pos_ < n && refill()) {
  }
}

TextPosition JsonTextReader::position_at(std::size_t offset) const {
  offset = std::min(offset, text_.size());
  TextPosition p = text_position(text_, offset);
  // No line feed in the window before the place: the line began in the dropped text (or at the start).
  if (p.line == 1) p.column = dropped_ + offset - line_start_;
  // Added last, because the test above needs the line as counted within the window alone. With 100
  // bytes dropped and line_start_ 90, offset 5 on the window's first line gives column 15.
  p.line += dropped_lines_;
  return p;
}

Error JsonTextReader::fail_at(std::size_t offset, std::string_view message) const {
  const TextPosition p = position_at(offset);
  std::string s(message);
  s.append(" at line ");
  append_uint(s, p.line);
  s.append(" column ");
  append_uint(s, p.column);
  return Error(std::move(s));
}

Error JsonTextReader::fail(std::string_view message) const { return fail_at(pos_, message); }

// Points at the next byte that is not white space instead of the last one consumed. A column
// counts the bytes before an offset, so pos_ + 1 gives that byte's own one-based column; at the
// end of the text the offset stays there.
Error JsonTextReader::fail_peek(std::string_view message) {
  skip_whitespace();
  return fail_at(std::min(pos_ + 1, text_.size()), message);
}

void JsonTextReader::skip_whitespace() {
  while (!at_end()) {
    const char c = text_[pos_];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
    ++pos_;
  }
}

// To be called after the outermost value: anything but white space behind it is an error.
Status JsonTextReader::finish() {
  skip_whitespace();
  if (!at_end()) return fail_peek("trailing characters");
  return ok_status();
}

// Matches the rest of a literal whose first letter the caller has consumed. What follows the
// literal is not looked at: in "nullx" the x is left for the next call to refuse.
Status JsonTextReader::expect_ident(std::string_view rest) {
  for (char c : rest) {
    if (at_end()) return fail(kEofValue);
    if (text_[pos_++] != c) return fail("expected ident");
  }
  return ok_status();
}

// At '-' or a digit. Scans the number's text by the JSON grammar and, with `want_value`, decodes it.
Status JsonTextReader::scan_number(Number& n, bool want_value) {
  n = Number{};
  // The number's text stays in the window while it is scanned; offsets below count from its start.
  keep_ = pos_;
  // Runs on the error returns too. If keep_ stayed set, refill could drop nothing behind it and
  // the window would keep growing.
  struct Release {
    std::size_t& keep;
    ~Release() { keep = kNoKeep; }
  } release{keep_};
  if (text_[pos_] == '-') {
    n.negative = true;
    ++pos_;
    if (at_end()) return fail(kEofValue);
    if (!is_digit(text_[pos_])) {
      ++pos_;
      return fail(kInvalidNumber);
    }
  }
  // Counted from keep_, which refill moves along with the window, so the offset still holds when
  // text is dropped during the scan.
  const std::size_t int_start = pos_ - keep_;
  // A leading zero must be the whole integer part: 0 and 0.5 are accepted, 01 is refused.
  if (text_[pos_] == '0') {
    ++pos_;
    if (!at_end() && is_digit(text_[pos_])) return fail_peek(kInvalidNumber);
  } else {
    while (!at_end() && is_digit(text_[pos_])) ++pos_;
  }
  const std::size_t int_end = pos_ - keep_;
  bool is_float = false;
  if (!at_end() && text_[pos_] == '.') {
    ++pos_;
    if (at_end()) return fail(kEofValue);
    if (!is_digit(text_[pos_])) return fail_peek(kInvalidNumber);
    while (!at_end() && is_digit(text_[pos_])) ++pos_;
    is_float = true;
  }
  if (!at_end() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    ++pos_;
    if (!at_end() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
    if (at_end()) return fail(kEofValue);
    if (!is_digit(text_[pos_])) {
      ++pos_;
      return fail(kInvalidNumber);
    }
    while (!at_end() && is_digit(text_[pos_])) ++pos_;
    is_float = true;
  }
  // A skipped number has its grammar checked but not its range, so 1e999 passes here and fails
  // only when its value is wanted.
  if (!want_value) return ok_status();

  if (!is_float) {
    uint64_t magnitude = 0;
    // The digits are parsed without their sign, so that one unsigned parse serves both integer
    // kinds.
    auto [ptr, ec] = std::from_chars(text_.data() + keep_ + int_start, text_.data() + keep_ + int_end, magnitude);
    (void)ptr;
    if (ec == std::errc{}) {
      constexpr uint64_t kMinMagnitude = uint64_t{1} << 63;
      if (!n.negative) {
        n.kind = Number::Kind::Unsigned;
        n.u = magnitude;
        return ok_status();
      }
      if (magnitude <= kMinMagnitude) {
        n.kind = Number::Kind::Signed;
        // The magnitude 2^63 has no positive int64_t to negate, so the smallest value is given
        // directly.
        n.i = magnitude == kMinMagnitude ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(magnitude);
        return ok_status();
      }
    }
    // Beyond the 64-bit integer ranges: a floating point.
  }
  // 18446744073709551616, one above the largest uint64_t, comes here although it has no fraction
  // or exponent.
  n.kind = Number::Kind::Float;
  const std::string_view digits = text_.substr(keep_, pos_ - keep_);
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n.f);
  (void)ptr;
  if (ec == std::errc::result_out_of_range) {
    // from_chars reports too large and too small by the same code and leaves n.f untouched, so the
    // digits themselves must tell which it was.
    if (decimal_overflows(digits)) return fail("number out of range");
    n.f = n.negative ? -0.0 : 0.0;  // below the smallest subnormal: rounds to zero
  }
  return ok_status();
}

Error JsonTextReader::invalid_type_of_number(const Number& n, std::string_view expected) const {
  switch (n.kind) {
    case Number::Kind::Unsigned:
      return fail(invalid_type_message(found_unsigned(n.u), expected));
    case Number::Kind::Signed:
      return fail(invalid_type_message(found_integer(n.i), expected));
    case Number::Kind::Float:
      break;
  }
  return fail(invalid_type_message(found_float(n.f), expected));
}

// Just behind the opening quote. Decodes into `out` when given; checks everything either way.
Status JsonTextReader::scan_string(std::string* out) {
  // Bad UTF-8 is remembered and reported at the closing quote, so a wrong escape, a control
  // character or the end of the text met before that is reported instead.
  bool bad_utf8 = false;
  for (;;) {
    // Start of the stretch not yet copied to `out`. It is appended in one piece, and before each
    // refill, because a refill may drop it from the window.
    std::size_t run = pos_;
    while (pos_ < text_.size()) {
      const auto b = static_cast<unsigned char>(text_[pos_]);
      if (b == '"' || b == '\\' || b < 0x20) break;
      if (b < 0x80) {
        ++pos_;
        continue;
      }
      // Four bytes is the longest sequence. The stretch so far is copied first, since ensure may
      // shift pos_, and a new one starts at the new place.
      if (source_ != nullptr && text_.size() - pos_ < 4) {
        // A sequence may go on in the text still to come.
        if (out) out->append(text_.data() + run, pos_ - run);
        ensure(4);
        run = pos_;
      }
      const std::size_t len = utf8_sequence_length(text_, pos_);
      if (len == 0) {
        // Steps over one byte only, so that a quote or backslash right behind it is still seen.
        bad_utf8 = true;
        ++pos_;
      } else {
        pos_ += len;
      }
    }
    if (out) out->append(text_.data() + run, pos_ - run);
    // This is the end of the window, not yet of the string. The stretch is already in `out`, so
    // after a refill the scan goes on from the moved pos_.
    if (pos_ >= text_.size()) {
      if (!refill()) return fail(kEofString);
      continue;
    }
    const char c = text_[pos_++];
    if (c == '"') {
      if (bad_utf8) return fail("invalid unicode code point");
      return ok_status();
    }
    if (c != '\\') return fail("control character (\\u0000-\\u001F) found while parsing a string");

    if (at_end()) return fail(kEofString);
    const char e = text_[pos_++];
    char simple = 0;
    switch (e) {
      case '"':
        simple = '"';
        break;
      case '\\':
        simple = '\\';
        break;
      case '/':
        simple = '/';
        break;
      case 'b':
        simple = '\b';
        break;
      case 'f':
        simple = '\f';
        break;
      case 'n':
        simple = '\n';
        break;
      case 'r':
        simple = '\r';
        break;
      case 't':
        simple = '\t';
        break;
      case 'u':
        break;
      default:
        return fail("invalid escape");
    }
    if (simple) {
      if (out) out->push_back(simple);
      continue;
    }
    const auto hex4 = [&](uint32_t& v) -> Status {
      ensure(4);
      if (text_.size() - pos_ < 4) {
        pos_ = text_.size();
        return fail(kEofString);
      }
      v = 0;
      bool ok = true;
      for (int k = 0; k < 4; ++k) {
        const int h = hex_digit_value(text_[pos_ + static_cast<std::size_t>(k)]);
        if (h < 0) ok = false;
        v = v * 16 + static_cast<uint32_t>(h < 0 ? 0 : h);
      }
      pos_ += 4;
      if (!ok) return fail("invalid escape");
      return ok_status();
    };
    uint32_t cp = 0;
    if (auto st = hex4(cp); !st) return st;
    if (cp >= 0xDC00 && cp <= 0xDFFF) return fail("lone leading surrogate in hex escape");
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (at_end()) return fail(kEofString);
      if (text_[pos_++] != '\\') return fail("unexpected end of hex escape");
      if (at_end()) return fail(kEofString);
      if (text_[pos_++] != 'u') return fail("unexpected end of hex escape");
      uint32_t low = 0;
      if (auto st = hex4(low); !st) return st;
      if (low < 0xDC00 || low > 0xDFFF) return fail("lone leading surrogate in hex escape");
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    if (out) append_utf8(*out, cp);
  }
}

// Judges by the first byte and consumes nothing but white space. A misspelt literal such as "nul"
// still counts as Null here and fails when it is read.
Result<ValueKind> JsonTextReader::peek_kind() {
  skip_whitespace();
  if (at_end()) return fail_peek(kEofValue);
  switch (text_[pos_]) {
    case 'n':
      return ValueKind::Null;
    case 't':
    case 'f':
      return ValueKind::Bool;
    case '"':
      return ValueKind::String;
    case '[':
      return ValueKind::Array;
    case '{':
      return ValueKind::Object;
    default:
      if (text_[pos_] == '-' || is_digit(text_[pos_])) return ValueKind::Number;
      return fail_peek(kExpectedValue);
  }
}

// False leaves the value, or the end of the text, for the next read to deal with. A leading 'n'
// commits to null, so any other word beginning with it is an error.
Result<bool> JsonTextReader::try_null() {
  skip_whitespace();
  if (at_end() || text_[pos_] != 'n') return false;
  ++pos_;
  if (auto st = expect_ident("ull"); !st) return st.take_error();
  return true;
}

// `out` is cleared only once an opening quote is found: a value of another type leaves its old
// content, while a string that fails midway leaves the part decoded so far.
Status JsonTextReader::read_string_into(std::string& out) {
  skip_whitespace();
  if (at_end()) return fail_peek(kEofValue);
  if (text_[pos_] != '"') return invalid_type(kExpectString);
  ++pos_;
  out.clear();
  return scan_string(&out);
}

Result<std::string> JsonTextReader::read_string() {
  std::string s;
  if (auto st = read_string_into(s); !st) return st.take_error();
  return s;
}

Result<bool> JsonTextReader::read_bool() {
  skip_whitespace();
  if (at_end()) return fail_peek(kEofValue);
  const char c = text_[pos_];
  if (c == 't' || c == 'f') {
    ++pos_;
    if (auto st = expect_ident(c == 't' ? "rue" : "alse"); !st) return st.take_error();
    return c == 't';
  }
  return invalid_type(kExpectBool);
}

// The number that the next value must be; `expected` names the read in the invalid-type error.
Status JsonTextReader::next_number(Number& n, std::string_view expected) {
  skip_whitespace();
  if (at_end()) return fail_peek(kEofValue);
  if (text_[pos_] != '-' && !is_digit(text_[pos_])) return invalid_type(expected);
  return scan_number(n, true);
}

// An integer above the int64_t range is an invalid value, but 1.0 and 1e3 are invalid types,
// because a fraction or exponent makes a number Float whatever its value. read_u64 and read_u16
// draw the same line.
Result<int64_t> JsonTextReader::read_i64() {
  Number n;
  if (auto st = next_number(n, kExpectI64); !st) return st.take_error();
  switch (n.kind) {
    case Number::Kind::Signed:
      return n.i;
    case Number::Kind::Unsigned:
      if (n.u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return static_cast<int64_t>(n.u);
      return fail(invalid_value_message(found_unsigned(n.u), kExpectI64));
    case Number::Kind::Float:
      break;
  }
  return invalid_type_of_number(n, kExpectI64);
}

Result<uint64_t> JsonTextReader::read_u64() {
  Number n;
  if (auto st = next_number(n, kExpectU64); !st) return st.take_error();
  switch (n.kind) {
    case Number::Kind::Unsigned:
      return n.u;
    case Number::Kind::Signed:
      // A Signed number is 0 only when written "-0", which is accepted as zero; other negatives
      // are invalid values.
      if (n.i == 0) return uint64_t{0};
      return fail(invalid_value_message(found_integer(n.i), kExpectU64));
    case Number::Kind::Float:
      break;
  }
  return invalid_type_of_number(n, kExpectU64);
}

Result<uint16_t> JsonTextReader::read_u16() {
  Number n;
  if (auto st = next_number(n, kExpectU16); !st) return st.take_error();
  switch (n.kind) {
    case Number::Kind::Unsigned:
      // 65535 is the last value accepted; 65536 is an invalid value, not an invalid type.
      if (n.u <= 0xFFFF) return static_cast<uint16_t>(n.u);
      return fail(invalid_value_message(found_unsigned(n.u), kExpectU16));
    case Number::Kind::Signed:
      if (n.i == 0) return uint16_t{0};
      return fail(invalid_value_message(found_integer(n.i), kExpectU16));
    case Number::Kind::Float:
      break;
  }
  return invalid_type_of_number(n, kExpectU16);
}

Result<double> JsonTextReader::read_f64() {
  Number n;
  if (auto st = next_number(n, kExpectF64); !st) return st.take_error();
  switch (n.kind) {
    case Number::Kind::Unsigned:
      // Integers beyond 2^53 may be rounded here, as a double cannot hold them all exactly.
      return static_cast<double>(n.u);
    case Number::Kind::Signed:
      // int64_t has lost the sign of "-0", so it is put back.
      return n.i == 0 ? -0.0 : static_cast<double>(n.i);
    case Number::Kind::Float:
      break;
  }
  return n.f;
}

// Makes the error for a next value of the wrong type. Literals, strings and numbers are read
// through first, so a malformed one gives its own syntax error and a sound one is reported at its
// end. An array or object is reported at its opening bracket, without looking inside.
Error JsonTextReader::invalid_type(std::string_view expected) {
  skip_whitespace();
  if (at_end()) return fail_peek(kEofValue);
  const char c = text_[pos_];
  switch (c) {
    case 'n':
      ++pos_;
      if (auto st = expect_ident("ull"); !st) return st.take_error();
      return fail(invalid_type_message(found_null(), expected));
    case 't':
    case 'f':
      ++pos_;
      if (auto st = expect_ident(c == 't' ? "rue" : "alse"); !st) return st.take_error();
      return fail(invalid_type_message(found_bool(c == 't'), expected));
    case '"': {
      ++pos_;
      std::string s;
      if (auto st = scan_string(&s); !st) return st.take_error();
      return fail(invalid_type_message(found_string(s), expected));
    }
    case '[':
      return fail(invalid_type_message(found_sequence(), expected));
    case '{':
      return fail(invalid_type_message(found_map(), expected));
    default:
      break;
  }
  if (c == '-' || is_digit(c)) {
    Number n;
    if (auto st = scan_number(n, true); !st) return st.take_error();
    return invalid_type_of_number(n, expected);
  }
  return fail_peek(kExpectedValue);
}

// depth_ holds the levels left, and the last one is never given out: a limit of 3 allows two
// containers inside each other. The check comes before pos_ or depth_ changes.
Status JsonTextReader::enter() {
  if (depth_ <= 1) return fail_peek("recursion limit exceeded");
  --depth_;
  ++pos_;
  first_ = true;
  return ok_status();
}

Status JsonTextReader::leave() {
  ++pos_;
  ++depth_;
  // One flag serves all levels. The container just closed was itself an element or member of the
  // one around it, so a comma must come before the next one there.
  first_ = false;
  return ok_status();
}

Status JsonTextReader::begin_array(std::string_view expected) {
  skip_whitespace();
  if (at_end()) return fail_peek(kEofValue);
  if (text_[pos_] != '[') return invalid_type(expected);
  return enter();
}

// To be called before each element, with the element read or skipped in between: for [1,2] `more`
// is true, true, then false, when the closing bracket has been consumed. It is false on an error
// too, so the status must be checked first.
Status JsonTextReader::next_element(bool& more) {
  more = false;
  skip_whitespace();
  if (at_end()) return fail_peek(kEofList);
  const char c = text_[pos_];
  if (c == ']') {
    return leave();
  }
  if (first_) {
    first_ = false;
  } else if (c == ',') {
    ++pos_;
    skip_whitespace();
    if (at_end()) return fail_peek(kEofValue);
    if (text_[pos_] == ']') return fail_peek("trailing comma");
  } else {
    return fail_peek("expected `,` or `]`");
  }
  more = true;
  return ok_status();
}

// For a caller that has taken all the elements it wants: anything but the closing bracket is an
// error. Behind a comma it looks one byte further to tell a trailing comma from a surplus element.
Status JsonTextReader::end_array() {
  skip_whitespace();
  if (at_end()) return fail_peek(kEofList);
  const char c = text_[pos_];
  if (c == ']') {
    return leave();
  }
  if (c == ',') {
    ++pos_;
    skip_whitespace();
    if (!at_end() && text_[pos_] == ']') return fail_peek("trailing comma");
  }
  return fail_peek("trailing characters");
}

Status JsonTextReader::begin_object(std::string_view expected) {
  skip_whitespace();
  if (at_end()) return fail_peek(kEofValue);
  if (text_[pos_] != '{') return invalid_type(expected);
  return enter();
}

// When `more` is true the key is decoded and consumed, and read_colon and a read of the value must
// follow before the next call. Repeated keys are handed over as they come; noticing them is left
// to the caller.
Status JsonTextReader::next_key(bool& more, std::string& key) {
  more = false;
  skip_whitespace();
  if (at_end()) return fail_peek(kEofObject);
  const char c = text_[pos_];
  if (c == '}') {
    return leave();
  }
  if (first_) {
    first_ = false;
  } else if (c == ',') {
    ++pos_;
    skip_whitespace();
  } else {
    return fail_peek("expected `,` or `}`");
  }
  if (at_end()) return fail_peek(kEofValue);
  if (text_[pos_] == '}') return fail_peek("trailing comma");
  if (text_[pos_] != '"') return fail_peek("key must be a string");
  ++pos_;
  key.clear();
  if (auto st = scan_string(&key); !st) return st;
  more = true;
  return ok_status();
}

Status JsonTextReader::read_colon() {
  skip_whitespace();
  if (at_end()) return fail_peek(kEofObject);
  if (text_[pos_] != ':') return fail_peek("expected `:`");
  ++pos_;
  return ok_status();
}

// To be called after the value of an object's sole member; a comma is refused like any other byte
// that is not the closing brace.
Status JsonTextReader::end_single_key_object() {
  skip_whitespace();
  if (at_end()) return fail(kEofObject);
  if (text_[pos_] != '}') return fail(kExpectedValue);
  return leave();
}

// Checks one value of any kind and passes it without keeping its content. Open containers are held
// in a string instead of by recursion, so deep nesting uses no call stack, and depth_ and first_
// stay as they were.
Status JsonTextReader::skip_value() {
  std::string open;  // the brackets of the containers entered while skipping, innermost last
  for (;;) {
    // At a value (an element, a member's value or the value itself).
    skip_whitespace();
    if (at_end()) return fail_peek(kEofValue);
    const char c = text_[pos_];
    // A container just opened may close at once or go on to its first element without a comma;
    // behind a finished value a comma or the closer is required.
    bool opened = false;
    switch (c) {
      case 'n':
        ++pos_;
        if (auto st = expect_ident("ull"); !st) return st;
        break;
      case 't':
        ++pos_;
        if (auto st = expect_ident("rue"); !st) return st;
        break;
      case 'f':
        ++pos_;
        if (auto st = expect_ident("alse"); !st) return st;
        break;
      case '"':
        ++pos_;
        if (auto st = scan_string(nullptr); !st) return st;
        break;
      case '[':
      case '{':
        open.push_back(c);
        ++pos_;
        opened = true;
        break;
      default:
        if (c == '-' || is_digit(c)) {
          Number n;
          if (auto st = scan_number(n, false); !st) return st;
          break;
        }
        return fail_peek(kExpectedValue);
    }
    // Close what ends here, then move to the next element or member.
    bool after_value = !opened;
    // One value can end several containers: in [[2]] both brackets are closed here after the 2,
    // and the empty stack then ends the call.
    for (;;) {
      if (open.empty()) return ok_status();
      const bool in_array = open.back() == '[';
      const char closer = in_array ? ']' : '}';
      skip_whitespace();
      if (at_end()) return fail_peek(in_array ? kEofList : kEofObject);
      const char d = text_[pos_];
      if (d == closer) {
        ++pos_;
        open.pop_back();
        after_value = true;
        continue;
      }
      if (after_value) {
        if (d != ',') return fail_peek(in_array ? "expected `,` or `]`" : "expected `,` or `}`");
        ++pos_;
        skip_whitespace();
        if (!at_end() && text_[pos_] == closer) return fail_peek("trailing comma");
      }
      break;
    }
    // The key and colon of the next member are passed here, so that the outer loop starts at a
    // value in arrays and objects alike.
    if (open.back() == '{') {
      skip_whitespace();
      if (at_end()) return fail_peek(kEofObject);
      if (text_[pos_] != '"') return fail_peek("key must be a string");
      ++pos_;
      if (auto st = scan_string(nullptr); !st) return st;
      if (auto st = read_colon(); !st) return st;
    }
  }
}

}  // namespace norvo::json
