#pragma once
// Texts no P6 export carries, for the tests of their bounds: a mebibyte of NULs, and printable text of
// any length, the same for every run.
#include <cstddef>
#include <random>
#include <string>

namespace norvo::testing {

// A mebibyte of NULs.
inline const std::string kNuls(std::size_t{1} << 20, '\0');

// `n` printable ASCII characters from a fixed seed.
inline std::string printable(std::size_t n) {
  std::mt19937_64 rng(7);
  std::string s;
  while (s.size() < n) s.push_back(static_cast<char>(' ' + rng() % 95));
  return s;
}

}  // namespace norvo::testing
