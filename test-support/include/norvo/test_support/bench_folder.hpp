#pragma once
// A folder of its own under the system's temporary folder for one benchmark, removed with all it holds
// when the benchmark ends (a test_support::TempDir).
#include <filesystem>

#include "norvo/test_support/temp_dir.hpp"

namespace norvo::bench {

struct BenchFolder {
  test_support::TempDir dir;
  std::filesystem::path path = dir.path();
};

}  // namespace norvo::bench
