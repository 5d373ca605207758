#include "norvo/core/text_util.hpp"

#include <charconv>
#include <cstdint>

namespace norvo::core {

namespace {

// Length of the valid UTF-8 sequence at the start of s, or 0 when it is not valid
// (the maximal-subpart rule decides how many bytes one replacement covers).
size_t valid_sequence(std::string_view s, size_t& bad_len) {
  const auto b0 = static_cast<uint8_t>(s[0]);
  bad_len = 1;
  if (b0 < 0x80) return 1;
  size_t need;
  uint8_t lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (size_t i = 1; i <= need; ++i) {
    if (i >= s.size()) return 0;
    const auto b = static_cast<uint8_t>(s[i]);
    if (b < lo || b > hi) return 0;
    lo = 0x80;
    hi = 0xBF;
    bad_len = i + 1;
  }
  return need + 1;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    size_t bad = 1;
    size_t n = valid_sequence(bytes.substr(i), bad);
    if (n) {
      out.append(bytes.substr(i, n));
      i += n;
    } else {
      out += "\xEF\xBF\xBD";
      i += bad;
    }
  }
  return out;
}

bool is_valid_utf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    size_t bad = 1;
    size_t n = valid_sequence(bytes.substr(i), bad);
    if (!n) return false;
    i += n;
  }
  return true;
}

std::string display_to_string(const std::filesystem::path& path) { return utf8_lossy(path.native()); }

std::string_view trim_ws(std::string_view text) {
  // ASCII white space plus the Unicode spaces that UTF-8 text may carry.
  auto space_len_front = [](std::string_view s) -> size_t {
    if (s.empty()) return 0;
    unsigned char c = static_cast<unsigned char>(s[0]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    if (s.size() >= 2 && c == 0xC2 && (static_cast<unsigned char>(s[1]) == 0x85 || static_cast<unsigned char>(s[1]) == 0xA0))
      return 2;
    if (s.size() >= 3) {
      auto c1 = static_cast<unsigned char>(s[1]);
      auto c2 = static_cast<unsigned char>(s[2]);
      if (c == 0xE1 && c1 == 0x9A && c2 == 0x80) return 3;                     // U+1680
      if (c == 0xE2 && c1 == 0x80 && (c2 <= 0x8A || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF)) return 3;
      if (c == 0xE2 && c1 == 0x81 && c2 == 0x9F) return 3;                     // U+205F
      if (c == 0xE3 && c1 == 0x80 && c2 == 0x80) return 3;                     // U+3000
    }
    return 0;
  };
  auto space_len_back = [&](std::string_view s) -> size_t {
    for (size_t n : {size_t{1}, size_t{2}, size_t{3}}) {
      if (s.size() >= n && space_len_front(s.substr(s.size() - n)) == n) return n;
    }
    return 0;
  };
  while (size_t n = space_len_front(text)) text.remove_prefix(n);
  while (size_t n = space_len_back(text)) text.remove_suffix(n);
  return text;
}

std::optional<int64_t> parse_i64_strict(std::string_view text) {
  if (text.empty()) return std::nullopt;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  // Accumulate negatively so the smallest value parses too.
  int64_t value = 0;
  for (char c : text) {
    int d = c - '0';
    if (value < (INT64_MIN + d) / 10) return std::nullopt;
    value = value * 10 - d;
  }
  if (!negative) {
    if (value == INT64_MIN) return std::nullopt;
    value = -value;
  }
  return value;
}

}  // namespace norvo::core
