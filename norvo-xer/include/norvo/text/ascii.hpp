#pragma once
// ASCII case folding, for keys, file endings, month names and other text of fixed spelling: only A..Z
// and a..z are paired, every other byte (UTF-8 sequences included) stays as it is. And the value of a
// hexadecimal digit, for escapes, references and GUIDs.
#include <cstddef>
#include <string>
#include <string_view>

namespace norvo {

constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `text` with A..Z written as a..z.
inline std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

// Whether the texts are equal when A..Z and a..z are taken as the same letters.
constexpr bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

// The value of a hexadecimal digit (0..9, a..f, A..F), or -1 for any other byte.
constexpr int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace norvo
