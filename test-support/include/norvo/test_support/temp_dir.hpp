#pragma once
// The tests' temporary folders: each test makes its own with TempDir, never a path of its own choosing;
// what it wrote there is read back with read_file_bytes.
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "norvo/test_support/file_bytes.hpp"

namespace norvo::test_support {

// A fresh folder of this user alone (mode 0700) under the system's temporary folder, removed with all it
// holds at the end. A folder that cannot be made throws, which fails the test or benchmark.
class TempDir {
 public:
  TempDir() {
    std::string name = (std::filesystem::temp_directory_path() / "norvo-test-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr)
      throw std::system_error(errno, std::generic_category(), "making a temporary folder " + name);
    path_ = name;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace norvo::test_support
