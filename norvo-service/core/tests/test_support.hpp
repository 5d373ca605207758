#pragma once
// Shared helpers of the service core tests: temporary folders and a service opened in one.
#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "norvo/core/datasets.hpp"
#include "norvo/core/service.hpp"
#include "norvo/test_support/port_stand_ins.hpp"

namespace norvo::core::testing {

// A fresh folder under the system's temporary folder, removed with its contents at the end.
class TempDir {
 public:
  TempDir() {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("norvo-core-test-" + std::to_string(::getpid()) + "-" +
                                                      std::to_string(counter++) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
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

// A file's bytes; empty when it cannot be read.
inline std::string read_file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A service in the folder with every port bound to its stand-in; a test replaces the ports it tries.
inline std::shared_ptr<Service> open_service(const std::filesystem::path& dir, p6::LaunchContext launch = {}) {
  auto s = service_open(dir, std::move(launch));
  if (!s) ADD_FAILURE() << s.error().text();
  if (!s) return nullptr;
  s.value()->ports = stand_in::all_ports();
  return s.value();
}

// Every stored dataset, newest first (fails the test on a store error).
inline std::vector<DatasetRecord> stored_datasets(Service& service) {
  auto store = service.store.lock();
  if (!store) {
    ADD_FAILURE() << store.error().text();
    return {};
  }
  auto list = store_list_datasets(**store);
  if (!list) ADD_FAILURE() << list.error().text();
  return list ? list.value() : std::vector<DatasetRecord>{};
}

}  // namespace norvo::core::testing
