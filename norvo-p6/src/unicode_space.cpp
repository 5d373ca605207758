#include "unicode_space.hpp"

#include <cstdint>

namespace norvo::p6 {

namespace {

bool is_white_space(uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Length of a white-space character at the start of s, 0 when there is none.
size_t space_at_front(std::string_view s) {
  if (s.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return is_white_space(b0) ? 1 : 0;
  size_t len = 0;
  uint32_t c = 0;
  if ((b0 & 0xE0) == 0xC0) { len = 2; c = b0 & 0x1F; }
  else if ((b0 & 0xF0) == 0xE0) { len = 3; c = b0 & 0x0F; }
  else return 0;  // every white-space character needs at most three bytes
  if (s.size() < len) return 0;
  for (size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  return is_white_space(c) ? len : 0;
}

// Length of a white-space character at the end of s, 0 when there is none.
size_t space_at_back(std::string_view s) {
  for (size_t len = 1; len <= 3 && len <= s.size(); ++len) {
    const auto b = static_cast<unsigned char>(s[s.size() - len]);
    if (len == 1 && b < 0x80) return is_white_space(b) ? 1 : 0;
    if ((b & 0xC0) != 0x80) {  // a lead byte: the character must end exactly at the end of s
      const size_t n = space_at_front(s.substr(s.size() - len));
      return n == len ? len : 0;
    }
  }
  return 0;
}

}  // namespace

std::string_view trim_unicode_space(std::string_view s) {
  while (size_t n = space_at_front(s)) s.remove_prefix(n);
  while (size_t n = space_at_back(s)) s.remove_suffix(n);
  return s;
}

}  // namespace norvo::p6
