#pragma once
// A file read back whole, for the tests, benchmarks and fuzz targets: what a command wrote, a fixture.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace norvo::test_support {

// A file's bytes, as they are (text files too); empty when it cannot be read.
inline std::string read_file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace norvo::test_support
