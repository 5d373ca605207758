#pragma once
// What a command's JSON arguments will cost in memory once read into a tree, estimated from their text
// as it arrives, before any of the tree is built. The estimate is an upper bound for the tree as the
// JSON library builds it (its values, strings, arrays and object members with the allocator's own
// overhead, an array's room to grow) and for what the parse needs besides (the buffer of the longest
// text, the old block of an array that grows). It costs no memory of its own beyond the nesting.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace norvo::app {

// Arguments whose tree may cost this much whatever their size: more than any command's structured
// input (edit lists, scopes that name every activity of a large project, settings, risk registers,
// saved scenarios), with headroom.
inline constexpr size_t kArgumentsTreeLimit = 64u << 20;  // 64 MiB

// A string value at least this long is read apart from the rest of the arguments (read_arguments): it
// then costs its own length, not the parser's buffers too.
inline constexpr size_t kLongText = 64u << 10;  // 64 KiB

// Where a long string value stands in the body: from its opening quote to past its closing one.
struct TextSpan {
  size_t begin = 0;
  size_t end = 0;
};

// The memory the tree of a body of this size may take: kArgumentsTreeLimit, or three times the size
// for a larger body (mostly text: a file's bytes, an export's CSV), so that body and tree together
// stay within four times the body.
size_t arguments_allowance(size_t body_size);

class ArgumentsCost {
 public:
  // Takes the next piece of the text.
  void feed(std::string_view text);
  // The estimate for the text fed so far, in bytes.
  size_t bytes() const;
  // The long string values met so far, in order.
  const std::vector<TextSpan>& long_texts() const { return long_texts_; }

 private:
  struct Level {
    bool object = false;
    bool want_key = false;  // in an object: the next string is a member's name
    uint64_t count = 0;     // an array's elements so far
  };
  void begin_value();
  void end_string();
  void close_level();

  uint64_t tree_ = 0;           // the tree's memory so far
  uint64_t longest_text_ = 0;   // the longest string so far
  uint64_t longest_array_ = 0;  // the most elements of one array so far
  std::vector<Level> levels_;   // open arrays and objects, innermost last (up to the parser's depth)
  size_t untracked_ = 0;        // levels deeper than that (the parser refuses them anyway)
  std::vector<TextSpan> long_texts_;
  uint64_t offset_ = 0;       // bytes fed so far
  uint64_t text_begin_ = 0;   // where the string being read opened
  uint64_t text_length_ = 0;  // of the string being read
  bool in_string_ = false;
  bool escaped_ = false;
  bool string_is_key_ = false;
  bool in_scalar_ = false;  // a number, true, false or null being read
};

}  // namespace norvo::app
