#include "arguments_reading.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "norvo/text/ascii.hpp"
#include "norvo/text/unicode.hpp"
#include "norvo/wire/json.hpp"

namespace norvo::app {

namespace {

// The four hex digits at `at`, or -1.
long hex4(std::string_view s, size_t at) {
  if (at + 4 > s.size()) return -1;
  long v = 0;
  for (size_t i = at; i < at + 4; ++i) {
    const int d = hex_digit_value(s[i]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

// One escape, `at` on the character after the backslash; gives an error text or "".
std::string escape_of(std::string_view s, size_t& at, std::string& out) {
  static constexpr std::string_view kSimple = "\"\"\\\\//b\bf\fn\nr\rt\t";
  if (at >= s.size()) return "invalid string: forbidden character after backslash";
  const char c = s[at++];
  if (c != 'u') {
    for (size_t i = 0; i < kSimple.size(); i += 2)
      if (kSimple[i] == c) {
        out.push_back(kSimple[i + 1]);
        return "";
      }
    return "invalid string: forbidden character after backslash";
  }
  const long first = hex4(s, at);
  if (first < 0) return "invalid string: '\\u' must be followed by 4 hex digits";
  at += 4;
  if (first >= 0xDC00 && first <= 0xDFFF) return "invalid string: surrogate U+DC00..U+DFFF must follow U+D800..U+DBFF";
  if (first < 0xD800 || first > 0xDBFF) {
    append_utf8(out, static_cast<char32_t>(first));
    return "";
  }
  const std::string pair_missing = "invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF";
  if (at + 2 > s.size() || s[at] != '\\' || s[at + 1] != 'u') return pair_missing;
  const long second = hex4(s, at + 2);
  if (second < 0) return "invalid string: '\\u' must be followed by 4 hex digits";
  if (second < 0xDC00 || second > 0xDFFF) return pair_missing;
  at += 6;
  append_utf8(out, static_cast<char32_t>(0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00)));
  return "";
}

// The mark of one body's long texts: a prefix no client can guess, so that none of its own strings is
// taken for a placeholder.
std::string new_nonce() {
  unsigned char raw[16];
  randombytes_buf(raw, sizeof raw);
  char hex[sizeof raw * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
  return std::string("norvo-text-") + hex + ":";
}

// Puts the long texts back where their placeholders stand. The walk holds one entry per open level.
void put_back(nlohmann::json& root, const std::string& nonce, std::vector<std::string>& texts) {
  const auto take = [&](nlohmann::json& v) {
    if (!v.is_string()) return false;
    const std::string& s = v.get_ref<const std::string&>();
    if (s.size() <= nonce.size() || s.compare(0, nonce.size(), nonce) != 0) return false;
    const size_t k = std::stoul(s.substr(nonce.size()));
    if (k < texts.size()) v = std::move(texts[k]);
    return true;
  };
  if (take(root) || !root.is_structured()) return;
  std::vector<std::pair<nlohmann::json*, nlohmann::json::iterator>> open{{&root, root.begin()}};
  while (!open.empty()) {
    auto& [container, it] = open.back();
    if (it == container->end()) {
      open.pop_back();
      continue;
    }
    nlohmann::json& child = *it;
    ++it;
    if (!take(child) && child.is_structured() && !child.empty()) open.emplace_back(&child, child.begin());
  }
}

}  // namespace

std::string decode_json_text(std::string_view s, std::string& out) {
  out.clear();
  out.reserve(s.size());
  for (size_t at = 0; at < s.size();) {
    const auto c = static_cast<unsigned char>(s[at]);
    if (c == '\\') {
      ++at;
      if (std::string e = escape_of(s, at, out); !e.empty()) return e;
    } else if (c < 0x20) {
      return "invalid string: control character must be escaped";
    } else if (c < 0x80) {
      size_t end = at + 1;  // a plain run at once
      while (end < s.size() && static_cast<unsigned char>(s[end]) >= 0x20 &&
             static_cast<unsigned char>(s[end]) < 0x80 && s[end] != '\\')
        ++end;
      out.append(s.substr(at, end - at));
      at = end;
    } else {
      const Utf8Step step = utf8_next(s, at);
      if (!step.valid) return "invalid string: ill-formed UTF-8 byte";
      out.append(s.substr(at, step.length));
      at += step.length;
    }
  }
  if (out.capacity() - out.size() > out.size() / 8 + 4096) out.shrink_to_fit();  // many escapes
  return "";
}

Result<nlohmann::json> read_arguments(std::string body, const std::vector<TextSpan>& long_texts) {
  // The parser takes a NUL byte for the end of the text and reads nothing after it: the long texts
  // that begin after the first NUL are left as they stand, unread, as the parser leaves them.
  const size_t text_end = std::min(body.find('\0'), body.size());
  size_t count = 0;
  while (count < long_texts.size() && long_texts[count].begin < text_end) ++count;
  if (count == 0) return wire::parse_json_text(body);
  // Each long text is decoded into its own string, then the body closes up over it in place, a
  // placeholder standing where it stood.
  const std::string nonce = new_nonce();
  std::vector<std::string> texts(count);
  size_t write = 0;
  size_t read = 0;
  for (size_t k = 0; k < count; ++k) {
    const TextSpan& span = long_texts[k];
    const std::string mark = "\"" + nonce + std::to_string(k) + "\"";
    if (span.begin < read || span.end > body.size() || span.end - span.begin < mark.size())
      return Error("the long strings of the text were not found where they were met");
    const std::string_view inside(body.data() + span.begin + 1, span.end - span.begin - 2);
    if (std::string e = decode_json_text(inside, texts[k]); !e.empty())
      return Error(e + " (the string at byte " + std::to_string(span.begin) + ")");
    std::memmove(body.data() + write, body.data() + read, span.begin - read);
    write += span.begin - read;
    std::memcpy(body.data() + write, mark.data(), mark.size());
    write += mark.size();
    read = span.end;
  }
  std::memmove(body.data() + write, body.data() + read, body.size() - read);
  write += body.size() - read;
  body.resize(write);
  body.shrink_to_fit();
  auto parsed = wire::parse_json_text(body);
  std::string().swap(body);
  if (!parsed) return parsed;
  put_back(*parsed, nonce, texts);
  return parsed;
}

}  // namespace norvo::app
