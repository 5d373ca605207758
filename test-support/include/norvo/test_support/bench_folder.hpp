#pragma once
// A folder of its own under the system's temporary folder for one benchmark, removed with all it holds
// when the benchmark ends.
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace norvo::bench {

struct BenchFolder {
  BenchFolder() {
    std::random_device rd;
    path = std::filesystem::temp_directory_path() / ("norvo-bench-" + std::to_string(rd()));
    std::filesystem::create_directories(path);
  }
  ~BenchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  std::filesystem::path path;
};

}  // namespace norvo::bench
