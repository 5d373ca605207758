#include "arguments_cost.hpp"

#include <algorithm>

#include "norvo/wire/json.hpp"

namespace norvo::app {

namespace {

// What the JSON library and the allocator take (64-bit, glibc): every block carries 8 bytes of its own
// and is a multiple of 16, at least 32.
constexpr uint64_t kValue = 16;         // one value, inside its parent
constexpr uint64_t kArrayValue = 32;    // an array's element, with the room its array grows by
constexpr uint64_t kArray = 48;         // the array itself and the header of its elements' block
constexpr uint64_t kObject = 64;        // the map itself
constexpr uint64_t kMember = 96;        // one map node: its links, the name and the value
constexpr uint64_t kStringObject = 48;  // a string value's own block
// A body nested deeper than the parser's limit is refused before any tree is built: what stands deeper
// costs nothing.
constexpr size_t kTrackedDepth = wire::kMaxJsonDepth;

// The block a string of this length keeps beside its object (none within the short-string room).
uint64_t text_block(uint64_t length) { return length > 15 ? (length + 1 + 8 + 15) / 16 * 16 : 0; }

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

size_t arguments_allowance(size_t body_size) {
  return std::max<size_t>(kArgumentsTreeLimit, body_size > SIZE_MAX / 3 ? SIZE_MAX : body_size * 3);
}

void ArgumentsCost::begin_value() {
  if (untracked_ > 0) return;
  if (levels_.empty()) {
    tree_ += kValue;
    return;
  }
  Level& l = levels_.back();
  if (!l.object) {
    tree_ += kArrayValue;
    ++l.count;
  }
}

void ArgumentsCost::end_string() {
  in_string_ = false;
  if (untracked_ > 0) return;
  if (string_is_key_) {
    tree_ += kMember + text_block(text_length_);
    longest_text_ = std::max(longest_text_, text_length_);
  } else if (text_length_ >= kLongText) {
    // Read apart, into a string of its own length.
    tree_ += kStringObject + text_block(text_length_);
    long_texts_.push_back(TextSpan{static_cast<size_t>(text_begin_), static_cast<size_t>(offset_ + 1)});
  } else {
    tree_ += kStringObject + text_block(text_length_);
    longest_text_ = std::max(longest_text_, text_length_);
  }
}

void ArgumentsCost::close_level() {
  if (untracked_ > 0) {
    --untracked_;
    return;
  }
  if (levels_.empty()) return;
  if (!levels_.back().object) longest_array_ = std::max(longest_array_, levels_.back().count);
  levels_.pop_back();
}

void ArgumentsCost::feed(std::string_view text) {
  for (char c : text) {
    if (in_string_) {
      if (escaped_)
        escaped_ = false;
      else if (c == '\\')
        escaped_ = true;
      else if (c == '"')
        end_string();
      if (in_string_) ++text_length_;
      ++offset_;
      continue;
    }
    const bool delimiter =
        is_blank(c) || c == ',' || c == ':' || c == '[' || c == ']' || c == '{' || c == '}' || c == '"';
    if (in_scalar_ && !delimiter) {
      ++offset_;
      continue;
    }
    in_scalar_ = false;
    Level* level = untracked_ == 0 && !levels_.empty() ? &levels_.back() : nullptr;
    switch (c) {
      case '"':
        string_is_key_ = level && level->object && level->want_key;
        if (!string_is_key_) begin_value();
        in_string_ = true;
        text_begin_ = offset_;
        text_length_ = 0;
        break;
      case '[':
      case '{':
        begin_value();
        if (untracked_ > 0 || levels_.size() >= kTrackedDepth) {
          ++untracked_;
        } else {
          tree_ += c == '[' ? kArray : kObject;
          levels_.push_back(Level{c == '{', c == '{', 0});
        }
        break;
      case ']':
      case '}':
        close_level();
        break;
      case ',':
        if (level && level->object) level->want_key = true;
        break;
      case ':':
        if (level) level->want_key = false;
        break;
      default:
        if (!is_blank(c)) {
          begin_value();
          in_scalar_ = true;
        }
        break;
    }
    ++offset_;
  }
}

size_t ArgumentsCost::bytes() const {
  // Besides the tree: the parser's two buffers of the longest text it reads (each grown by doubling)
  // and the old block of the largest array while it grows.
  const uint64_t parse = 4 * longest_text_ + 64 + kValue * longest_array_;
  uint64_t open_arrays = 0;
  for (const Level& l : levels_)
    if (!l.object) open_arrays = std::max(open_arrays, l.count);
  const uint64_t total = tree_ + parse + kValue * open_arrays;
  return total > SIZE_MAX ? SIZE_MAX : static_cast<size_t>(total);
}

}  // namespace norvo::app
