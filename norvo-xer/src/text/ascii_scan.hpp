#pragma once
// Word-at-a-time scanning for runs of ASCII bytes, shared by the UTF-8 validator and the decoders.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace norvo::text_detail {

// The top bit of each of eight bytes: a word ANDed with it is zero when all eight bytes are ASCII.
inline constexpr uint64_t kHighBits = 0x8080808080808080ULL;

inline uint64_t load8(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Length of the run of ASCII bytes of p[0..n) starting at `i`.
inline std::size_t ascii_run(const char* p, std::size_t i, std::size_t n) {
  const std::size_t start = i;
  while (i + 8 <= n && (load8(p + i) & kHighBits) == 0) i += 8;
  while (i < n && static_cast<unsigned char>(p[i]) < 0x80) ++i;
  return i - start;
}

}  // namespace norvo::text_detail
