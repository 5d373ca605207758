#pragma once
// Helpers of the report tests: whole files written as text (read_file_bytes reads them back).
#include <filesystem>
#include <fstream>
#include <string>

#include "norvo/test_support/file_bytes.hpp"

namespace norvo::pbip::testing {

inline void write_text(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

}  // namespace norvo::pbip::testing
