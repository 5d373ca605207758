#pragma once
// The compact text of a reply, written value by value: the bytes `reply_text` makes of the same value built
// as a JSON tree (json.hpp), without the tree. Object keys are written in the order they are given, so the
// writer of an object gives them in ascending byte order, as every reply keeps them.
//
// Forms, all those of the tree's text: integers in decimal; a double as the tree writes it (the shortest
// text that reads back, "3.0" for a whole number, an exponent only beyond 15 digits or below 0.0001; null
// when not finite, 0.0 for a negative zero, as `json_number` gives it); texts with `"`, `\` and the
// control characters escaped, and a byte sequence that is not valid UTF-8 replaced as the tree's writer
// replaces it; date-times and dates in the forms of date_text.hpp.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "norvo/text/datetime.hpp"
#include "norvo/wire/json.hpp"

namespace norvo::wire {

class ReplyOut {
 public:
  ReplyOut() = default;
  // Room for about `expected_bytes` taken at once, so that a large reply is not copied as it grows.
  explicit ReplyOut(std::size_t expected_bytes) { text_.reserve(expected_bytes); }

  void begin_object() {
    separate();
    text_ += '{';
    first_ = true;
  }
  void end_object() {
    text_ += '}';
    first_ = false;
  }
  void begin_array() {
    separate();
    text_ += '[';
    first_ = true;
  }
  void end_array() {
    text_ += ']';
    first_ = false;
  }
  // The key of the next value of an object.
  void key(std::string_view key) {
    separate();
    append_string(key);
    text_ += ':';
    first_ = true;
  }

  void null_value() {
    separate();
    text_ += "null";
  }
  void bool_value(bool value) {
    separate();
    text_ += value ? "true" : "false";
  }
  void i64(int64_t value);
  void u64(uint64_t value);
  void number(double value);
  void string(std::string_view text) {
    separate();
    append_string(text);
  }
  void datetime(const LocalDateTime& value);
  void date(const LocalDate& value);
  // A value already built as a tree, as `reply_text` writes it.
  void json(const Json& value);

  const std::string& text() const { return text_; }
  std::string take() && { return std::move(text_); }

 private:
  void separate() {
    if (!first_) text_ += ',';
    first_ = false;
  }
  void append_string(std::string_view text);

  std::string text_;
  bool first_ = true;
};

// One member more for an object reply that a record's writer writes: its key and the writer of its value,
// put at the key's place in byte order among the record's own keys (in place of a member of the same key),
// as Reply::set_member would put it, but as the text is written rather than into it afterwards.
struct ReplyMember {
  std::string_view key;
  std::function<void(ReplyOut&)> write_value;
};

}  // namespace norvo::wire
