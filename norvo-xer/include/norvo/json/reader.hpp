#pragma once
// `JsonTextReader`: a streaming reader over the bytes of one JSON text (the stored schedule payload).
// It keeps only its position, the nesting levels still allowed and a flag for the first element of the
// innermost open container; it builds no document tree. It models `ValueSource` (value_source.hpp),
// where the rules common to all sources are set out.
//
// Syntax: RFC 8259 JSON. White space is space, tab, line feed and carriage return. Strings must be valid
// UTF-8 and may hold no raw byte below 0x20; escapes \" \\ \/ \b \f \n \r \t and \uXXXX, surrogate
// pairs as two \u escapes. Numbers: "-"? ("0" | [1-9][0-9]*) ("." [0-9]+)? ([eE] [+-]? [0-9]+)?, decoded
// with std::from_chars (correctly rounded). "-0" is the integer 0 for the integer reads (and -0.0 for
// read_f64). An integer above 2^64-1, or below -2^63, is a floating point. Values skipped by skip_value
// are checked the same way, except that a skipped number is not checked for range.
//
// Error messages (the whole Error::message is "{message} at line {L} column {C}"):
//   "EOF while parsing a list" / "an object" / "a string" / "a value", "expected `:`",
//   "expected `,` or `]`", "expected `,` or `}`", "expected ident", "expected value", "invalid escape",
//   "invalid number", "number out of range", "invalid unicode code point",
//   "control character (\u0000-\u001F) found while parsing a string", "key must be a string",
//   "lone leading surrogate in hex escape", "unexpected end of hex escape", "trailing comma",
//   "trailing characters", "recursion limit exceeded", and the invalid-type / invalid-value errors of
//   messages.hpp.
//
// Positions. Line counts from 1, one more per line feed before the place; column counts the bytes from
// the last line feed (or the start of the text) up to the place; an empty text is line 1 column 0. The
// place of an error is just behind the last byte consumed; for an error about a byte that was only
// looked at (a byte that begins no value, a missing comma, colon or key, a trailing comma or character,
// the recursion limit) the place is just behind that byte. A scalar of the wrong type is consumed
// before its error (so "invalid type: null, expected a sequence" points behind "null"); an array or
// object of the wrong type is not. Invalid UTF-8 in a string is reported behind its closing quote.
//
// Streaming. A reader made over a `TextSource` holds only a window of the text: it asks the source for
// more when it reaches the window's end and drops what it has read, so the whole text never stands in
// memory at once; positions still count from the start of the whole text.
//
// Not thread-safe as an object (it moves through the text); separate readers may run on separate threads.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "norvo/json/value_source.hpp"
#include "norvo/text/result.hpp"

namespace norvo::json {

struct TextPosition {
  std::size_t line = 1;
  std::size_t column = 0;
  bool operator==(const TextPosition&) const = default;
};

// Line and column of a byte offset in `text` (offsets beyond the end count as the end).
TextPosition text_position(std::string_view text, std::size_t offset);

// The text of a streaming reader, piece by piece.
class TextSource {
 public:
  virtual ~TextSource() = default;
  // Appends the next bytes of the text to `out`; false, with nothing appended, once there are no more.
  virtual bool more(std::string& out) = 0;
};

class JsonTextReader {
 public:
  static constexpr uint32_t kDefaultNestingLimit = 128;

  // `text` must outlive the reader. With the limit N, N-1 levels of nesting read and the Nth fails.
  explicit JsonTextReader(std::string_view text, uint32_t nesting_limit = kDefaultNestingLimit);
  // Over the text that `source` gives; the source must outlive the reader.
  explicit JsonTextReader(TextSource& source, uint32_t nesting_limit = kDefaultNestingLimit);
  JsonTextReader(const JsonTextReader&) = delete;
  JsonTextReader& operator=(const JsonTextReader&) = delete;

  // The offset in the whole text.
  std::size_t offset() const { return dropped_ + pos_; }
  TextPosition position() const { return position_at(pos_); }
  uint32_t remaining_depth() const { return depth_; }
  // Whether the text has ended here (a streaming reader asks its source first).
  bool at_end() { return pos_ >= text_.size() && !refill(); }

  // Skips space, tab, line feed and carriage return.
  void skip_whitespace();
  // After the document: white space up to the end, else "trailing characters".
  Status finish();

  // --- ValueSource ---
  Result<ValueKind> peek_kind();
  Result<bool> try_null();
  Result<std::string> read_string();
  // read_string into a caller's buffer (reused to avoid an allocation per string).
  Status read_string_into(std::string& out);
  Result<bool> read_bool();
  Result<int64_t> read_i64();
  Result<uint64_t> read_u64();
  Result<uint16_t> read_u16();
  Result<double> read_f64();
  Error invalid_type(std::string_view expected);
  Status begin_array(std::string_view expected = "a sequence");
  Status next_element(bool& more);
  Status end_array();
  Status begin_object(std::string_view expected = "a map");
  Status next_key(bool& more, std::string& key);
  Status read_colon();
  Status end_single_key_object();
  Status skip_value();
  Error fail(std::string_view message) const;
  Error fail_peek(std::string_view message);

  // An error at a given byte offset of the window.
  Error fail_at(std::size_t offset, std::string_view message) const;

 private:
  struct Number;  // a scanned number (reader.cpp)
  Status scan_number(Number& n, bool want_value);
  Status next_number(Number& n, std::string_view expected);
  Status scan_string(std::string* out);
  Status expect_ident(std::string_view rest);
  Error invalid_type_of_number(const Number& n, std::string_view expected) const;
  Status enter();
  // Steps over the closing bracket or brace and gives the nesting level back.
  Status leave();
  // Takes more text from the source, dropping what lies before the position (and before `keep_`);
  // false when there is no more.
  bool refill();
  // Makes at least `n` bytes from the position available where the text has them.
  void ensure(std::size_t n);
  TextPosition position_at(std::size_t offset) const;

  static constexpr std::size_t kNoKeep = static_cast<std::size_t>(-1);

  TextSource* source_ = nullptr;
  std::string window_;             // a streaming reader's text, from the first byte not yet dropped
  std::size_t dropped_ = 0;        // bytes dropped before the window
  std::size_t dropped_lines_ = 0;  // line feeds among them
  std::size_t line_start_ = 0;     // offset in the whole text just behind the last dropped line feed
  std::size_t keep_ = kNoKeep;     // the start of a number being scanned, which must stay in the window
  std::string_view text_;
  std::size_t pos_ = 0;
  uint32_t depth_;
  bool first_ = false;  // the innermost container was just entered and has no element or key yet
};

static_assert(ValueSource<JsonTextReader>);

}  // namespace norvo::json
