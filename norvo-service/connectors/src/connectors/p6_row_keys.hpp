#pragma once
// The comparisons of field names that reading and mapping P6 rows make many times a row: short texts
// compared in place, eight bytes at a time, rather than by a call. They order and match exactly as
// std::string_view does (bytes as unsigned).
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace norvo::connectors {

namespace keys_detail {
inline uint64_t word_at(std::string_view s, std::size_t i) {
  uint64_t w;
  std::memcpy(&w, s.data() + i, sizeof w);
  return w;
}
// The word with its first byte the most significant, so that words compare as their bytes do.
inline uint64_t ordered(uint64_t w) {
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(w);
  return w;
}
}  // namespace keys_detail

inline bool same_key(std::string_view a, std::string_view b) {
  using keys_detail::word_at;
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  if (n < 8) {
    for (std::size_t i = 0; i < n; ++i)
      if (a[i] != b[i]) return false;
    return true;
  }
  for (std::size_t i = 0; i + 8 <= n; i += 8)
    if (word_at(a, i) != word_at(b, i)) return false;
  return word_at(a, n - 8) == word_at(b, n - 8);
}

inline bool key_less(std::string_view a, std::string_view b) {
  using keys_detail::ordered;
  using keys_detail::word_at;
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const uint64_t x = word_at(a, i), y = word_at(b, i);
    if (x != y) return ordered(x) < ordered(y);
  }
  for (; i < n; ++i)
    if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
  return a.size() < b.size();
}

}  // namespace norvo::connectors
