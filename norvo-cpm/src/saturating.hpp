#pragma once
// 64-bit arithmetic that saturates at the ends of the range instead of overflowing.
#include <cstdint>
#include <limits>

namespace norvo::cpm::sat {

inline constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
inline constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

constexpr int64_t add(int64_t a, int64_t b) {
  int64_t r = 0;
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? kMax : kMin;
  return r;
}
constexpr int64_t sub(int64_t a, int64_t b) {
  int64_t r = 0;
  if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? kMax : kMin;
  return r;
}
constexpr int64_t mul(int64_t a, int64_t b) {
  int64_t r = 0;
  if (__builtin_mul_overflow(a, b, &r)) return ((a < 0) != (b < 0)) ? kMin : kMax;
  return r;
}
// -a, with the most negative value mapped to the most positive one.
constexpr int64_t neg(int64_t a) { return a == kMin ? kMax : -a; }

}  // namespace norvo::cpm::sat
