/*
 * Builds reply text directly and edits replies that may be held either as a tree or as finished
 * text. The ReplyOut value writers call separate() first and then append to text_, so the
 * separator always precedes the value. Reply keeps a flag, written_, that tells which of its two
 * forms is in use, and its members branch on it. The text form is edited in place where possible,
 * which relies on compact JSON with object keys in ascending order.
 */
#include "norvo/wire/reply_out.hpp"

#include <charconv>
#include <cmath>

#include "norvo/text/unicode.hpp"
#include "norvo/wire/date_text.hpp"
#include "norvo/wire/record_writing.hpp"
#include "norvo/wire/reply.hpp"

namespace norvo::wire {

void ReplyOut::i64(int64_t value) {
  separate();
  // The longest int64_t is 20 characters with its sign, so 24 bytes always hold the number and the
  // error code of to_chars need not be checked.
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  text_.append(buffer, static_cast<std::size_t>(end - buffer));
}

void ReplyOut::u64(uint64_t value) {
  separate();
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  text_.append(buffer, static_cast<std::size_t>(end - buffer));
}

void ReplyOut::number(double value) {
  separate();
  // JSON has no spelling for infinity or NaN, so these become null.
  if (!std::isfinite(value)) {
    text_ += "null";
    return;
  }
  // The tree's own double writer, so that a reply written here and one dumped from a tree agree to the byte.
  char buffer[64];
  // Adding 0.0 turns a negative zero into a positive one and leaves other finite values as they
  // are.
  const char* end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, value + 0.0);
  text_.append(buffer, static_cast<std::size_t>(end - buffer));
}

void ReplyOut::datetime(const LocalDateTime& value) {
  separate();
  text_ += '"';
  append_datetime_text(text_, value);
  text_ += '"';
}

void ReplyOut::date(const LocalDate& value) {
  separate();
  text_ += '"';
  append_date_text(text_, value);
  text_ += '"';
}

void ReplyOut::json(const Json& value) {
  separate();
  text_ += reply_text(value);
}

// Appends without calling separate(), so the caller has to deal with the separator.
void ReplyOut::append_string(std::string_view text) {
  // Most texts need no escape: copied as they are. Any other is left to the tree's writer, whose escapes
  // and replacement of malformed UTF-8 the reply keeps.
  bool plain = true;
  // Remembers whether a byte of 0x80 or above was seen, so that pure ASCII text skips the UTF-8
  // check.
  bool ascii = true;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == '"' || b == '\\') {
      plain = false;
      break;
    }
    if (b >= 0x80) ascii = false;
  }
  if (plain && (ascii || is_valid_utf8(text))) {
    text_ += '"';
    text_ += text;
    text_ += '"';
    return;
  }
  text_ += reply_text(Json(std::string(text)));
}

Json tree_of_text(const std::string& text) { return Json::parse(text); }

namespace {

// The position just past the string that starts at `pos` (an opening quote).
std::size_t end_of_string(const std::string& text, std::size_t pos) {
  // A backslash skips the character after it, so an escaped quote does not end the string. An
  // unterminated string gives the text size.
  for (++pos; pos < text.size(); ++pos) {
    if (text[pos] == '\\')
      ++pos;
    else if (text[pos] == '"')
      return pos + 1;
  }
  return text.size();
}

// The position of the ',' or '}' that ends the member value starting at `pos`.
std::size_t end_of_value(const std::string& text, std::size_t pos) {
  // Commas and closing brackets count only at depth 0, and strings are skipped whole because they
  // may contain either. For [1,2],"b" the first comma is at depth 1, so the end is the comma after
  // the bracket.
  std::size_t depth = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '"') {
      pos = end_of_string(text, pos);
      continue;
    }
    if (c == '[' || c == '{') ++depth;
    if (c == ']' || c == '}') {
      if (depth == 0) return pos;
      --depth;
    }
    if (c == ',' && depth == 0) return pos;
    ++pos;
  }
  return pos;
}

}  // namespace

// Sets or replaces one top-level member. In text form it walks the keys in order: setting b to 9
// in {"a":1,"c":2} passes a, meets c, which is greater, and inserts before it, giving
// {"a":1,"b":9,"c":2}.
void Reply::set_member(std::string_view key, const Json& value) {
  if (!written_) {
    value_[std::string(key)] = value;
    return;
  }
  // Text that is not an object cannot be walked by key, so it is parsed, changed as a tree and
  // written again.
  if (text_.size() < 2 || text_.front() != '{') {
    Json tree = tree_of_text(text_);
    tree[std::string(key)] = value;
    text_ = reply_text(tree);
    return;
  }
  const std::string member_value = reply_text(value);
  const std::string quoted_key = reply_text(Json(std::string(key)));
  std::size_t pos = 1;
  while (pos < text_.size() && text_[pos] == '"') {
    const std::size_t key_end = end_of_string(text_, pos);
    // The slice drops both quotes. Only a key with a backslash is parsed, since its raw spelling
    // differs from the key it stands for.
    const std::string_view raw(text_.data() + pos + 1, key_end - pos - 2);
    const std::string found = raw.find('\\') == std::string_view::npos
                                  ? std::string(raw)
                                  : tree_of_text(text_.substr(pos, key_end - pos)).get<std::string>();
    const std::size_t value_end = end_of_value(text_, key_end + 1);
    if (found == key) {
      text_.replace(key_end + 1, value_end - key_end - 1, member_value);
      return;
    }
    if (std::string_view(found) > key) {
      text_.insert(pos, quoted_key + ":" + member_value + ",");
      return;
    }
    // Steps over the comma to the next key, or stays on the closing brace, which ends the loop.
    pos = value_end < text_.size() && text_[value_end] == ',' ? value_end + 1 : value_end;
  }
  // No key was equal or greater, so the member goes last. In {} the position is still 1 and no
  // comma is written.
  text_.insert(pos, (pos > 1 ? "," : "") + quoted_key + ":" + member_value);
}

// Callable only on an expiring Reply, because it gives up the contents. Setting value_ to null
// releases the tree once its text exists.
std::string Reply::text() && {
  if (written_) return std::move(text_);
  std::string text = reply_text(value_);
  value_ = nullptr;
  return text;
}

Json Reply::value() && {
  if (!written_) return std::move(value_);
  Json value = tree_of_text(text_);
  // Swapping with an empty string gives the buffer back, which clear() need not do.
  std::string().swap(text_);
  return value;
}

}  // namespace norvo::wire
