#pragma once
// Helpers of the report tests: whole files as text.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace norvo::pbip::testing {

inline std::string read_text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void write_text(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

}  // namespace norvo::pbip::testing
