#pragma once
// A temporary folder tree for the tests of P6's settings files.
#include <filesystem>
#include <fstream>
#include <string>

#include "norvo/test_support/temp_dir.hpp"

namespace norvo::p6::testing {

class TempTree {
 public:
  const std::filesystem::path& root() const { return dir_.path(); }
  std::filesystem::path write(const std::filesystem::path& rel, const std::string& bytes) const {
    const auto p = root() / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

 private:
  test_support::TempDir dir_;
};

}  // namespace norvo::p6::testing
