#pragma once
// Joins texts into one (g++ 12 warns falsely about chains of std::string operator+ at -O3).
#include <initializer_list>
#include <string>
#include <string_view>

namespace norvo::pbip {

inline std::string concat(std::initializer_list<std::string_view> parts) {
  size_t size = 0;
  for (std::string_view p : parts) size += p.size();
  std::string out;
  out.reserve(size);
  for (std::string_view p : parts) out.append(p);
  return out;
}

}  // namespace norvo::pbip
