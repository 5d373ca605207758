#pragma once
// A command's reply: a value built as a JSON tree, or the compact text of one written straight from its
// records (record_writing.hpp). Either gives the same text and the same value.
#include <string>
#include <string_view>
#include <utility>

#include "norvo/wire/json.hpp"

namespace norvo::wire {

class Reply {
 public:
  Reply(Json value) : value_(std::move(value)) {}
  // A text that `reply_text` would have made of the reply's value.
  static Reply written(std::string text) {
    Reply r(nullptr);
    r.text_ = std::move(text);
    r.written_ = true;
    return r;
  }

  bool is_written() const { return written_; }
  // The tree of a reply that is not written.
  const Json& tree() const { return value_; }
  // The compact text: the written text, else the tree's.
  std::string text() &&;
  // The value: the tree, else the written text read back.
  Json value() &&;

  // Sets one member of an object reply, as `tree[key] = value` does: a written text gets the member at its
  // place in byte order of the keys (or its value replaced), without being read back whole.
  void set_member(std::string_view key, const Json& value);

 private:
  Json value_;
  std::string text_;
  bool written_ = false;
};

}  // namespace norvo::wire
