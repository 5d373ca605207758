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
  if (!std::isfinite(value)) {
    text_ += "null";
    return;
  }
  // The tree's own double writer, so that a reply written here and one dumped from a tree agree to the byte.
  char buffer[64];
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

void ReplyOut::append_string(std::string_view text) {
  // Most texts need no escape: copied as they are. Any other is left to the tree's writer, whose escapes
  // and replacement of malformed UTF-8 the reply keeps.
  bool plain = true;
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

std::string Reply::text() && {
  if (written_) return std::move(text_);
  std::string text = reply_text(value_);
  value_ = nullptr;
  return text;
}

Json Reply::value() && {
  if (!written_) return std::move(value_);
  Json value = tree_of_text(text_);
  std::string().swap(text_);
  return value;
}

}  // namespace norvo::wire
