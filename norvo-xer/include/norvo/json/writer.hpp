#pragma once
// The compact JSON writer of the stored schedule payload: values are appended straight into one growing
// string, with no white space outside strings. Nothing here fails.
//
// String escaping: `"` as \", `\` as \\, U+0008 U+0009 U+000A U+000C U+000D as \b \t \n \f \r, every
// other character below U+0020 as \u00XX (lower-case hex); everything else (the solidus, U+007F and all
// non-ASCII text) is copied as it is.
// Numbers: the payload form of number.hpp; a value that is not finite is written as null.
// Date-times: the payload form of datetime_text.hpp, as a JSON string.
//
// The text goes to a `JsonOut`: a plain string, which then holds the whole text, or a buffer that is
// handed piece by piece to a `TextSink` (the store compresses the payload as it is written, so that a
// large payload never stands whole in memory). A piece is handed over at the places marked by
// `JsonOut::piece_boundary`: after each element of a list, and every 64 KiB within a long string.
//
// A sink may also take parts of the text to be written elsewhere (`TextSink::take_part`): a long list of
// records is then cut into runs (their length set by the list's length), and each run is written by the sink, on a
// thread of its own choice, into the same text at its place. Where the runs begin depends on the list's
// length alone, so the text and its pieces are the same however the parts are written.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "norvo/model/work_period.hpp"
#include "norvo/text/datetime.hpp"

namespace norvo::json {

// Takes the pieces of a text being written, in order.
class JsonOut;

// Writes one part of a text into the output it is given.
using TextPart = std::function<void(JsonOut)>;

class TextSink {
 public:
  virtual ~TextSink() = default;
  // Takes the text in `piece` and leaves `piece` empty (a buffer of its own choice, to be refilled).
  virtual void take(std::string& piece) = 0;
  // Whether the sink takes parts to write (take_part); if not, everything is written in order.
  virtual bool takes_parts() const { return false; }
  // Takes the text in `piece` (as take does, unless it is empty), then the text that `part` writes, in
  // that order. What `part` reads must stay unchanged until the sink has finished.
  virtual void take_part(std::string& piece, TextPart part) {
    (void)piece;
    (void)part;
  }
};

// Where a writer appends its text: a string, or a buffer drained into a sink. A handle: copies write
// to the same place.
class JsonOut {
 public:
  // Everything is appended to `text`.
  JsonOut(std::string& text) : text_(&text) {}  // NOLINT: a string is the plain output
  // Appended to `buffer`, which goes to `sink` at a piece boundary once it holds `piece_bytes`.
  JsonOut(std::string& buffer, TextSink& sink, std::size_t piece_bytes)
      : text_(&buffer), sink_(&sink), piece_bytes_(piece_bytes) {}

  // The text not yet handed on (for appenders of the text core).
  std::string& text() const { return *text_; }
  void push_back(char c) const { text_->push_back(c); }
  void append(std::string_view s) const { text_->append(s); }
  void append(const char* s, std::size_t n) const { text_->append(s, n); }
  const JsonOut& operator+=(char c) const {
    text_->push_back(c);
    return *this;
  }
  const JsonOut& operator+=(std::string_view s) const {
    text_->append(s);
    return *this;
  }
  // A place where the text may be cut: hands it to the sink once it holds a whole piece.
  void piece_boundary() const {
    if (sink_ != nullptr && text_->size() >= piece_bytes_) sink_->take(*text_);
  }
  // Hands whatever is left to the sink (at the end of the text).
  void flush() const {
    if (sink_ != nullptr && !text_->empty()) sink_->take(*text_);
  }
  // Whether parts of the text may be handed to the sink to be written (see write_part).
  bool takes_parts() const { return sink_ != nullptr && sink_->takes_parts(); }
  // The text that `part` writes comes next; the sink writes it (only where takes_parts()).
  void write_part(TextPart part) const { sink_->take_part(*text_, std::move(part)); }

 private:
  std::string* text_;
  TextSink* sink_ = nullptr;
  std::size_t piece_bytes_ = 0;
};

void write_json_string(JsonOut out, std::string_view text);
// The payload number form, or null when `value` is not finite.
void write_json_number(JsonOut out, double value);
void write_json_int(JsonOut out, int64_t value);
void write_json_uint(JsonOut out, uint64_t value);
void write_json_bool(JsonOut out, bool value);
void write_json_null(JsonOut out);
// The payload date-time text as a JSON string.
void write_json_datetime(JsonOut out, const LocalDateTime& value);

// The same texts written through a pointer into room made ahead, for writers that fill a whole record's
// text at once: each returns the end of what it wrote, at most kMaxJsonScalarChars characters.
inline constexpr std::size_t kMaxJsonScalarChars = 66;
char* put_json_number(char* out, double value);
char* put_json_int(char* out, int64_t value);
char* put_json_uint(char* out, uint64_t value);
char* put_json_bool(char* out, bool value);
char* put_json_null(char* out);
char* put_json_datetime(char* out, const LocalDateTime& value);
// A text that needs no escape, in quotes (its size and two characters); for a text that needs one,
// nothing is written and the answer is null.
char* put_json_plain_string(char* out, std::string_view text);

// The output of one object being written and whether it has a key yet. Whoever opens the object writes
// "{" and makes a fresh writer; each field writer adds one key; whoever closes the object writes "}".
class JsonObjectWriter {
 public:
  explicit JsonObjectWriter(JsonOut out) : out_(out) {}
  JsonOut out() const { return out_; }
  bool has_key() const { return has_key_; }
  // Writes "," unless this is the first key, then the key as a JSON string and ":". The caller then
  // appends the value to out() (used by list writers and by values of their own form).
  void key(std::string_view key);

 private:
  JsonOut out_;
  bool has_key_ = false;
};

// A minute of the day as a field: "," unless first, the key, ":", the number.
void write_minute_field(JsonObjectWriter& w, std::string_view key, uint16_t value);

// "[" then each text as a JSON string, separated by ",", then "]".
void write_json_string_array(const std::vector<std::string>& values, JsonOut out);
// "[" then each period as {"start_min":N,"end_min":N}, separated by ",", then "]".
void write_work_period_json(const std::vector<WorkPeriod>& periods, JsonOut out);

}  // namespace norvo::json
