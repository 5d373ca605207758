#pragma once
// Shared helpers of the service core tests: a service opened in a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "norvo/core/datasets.hpp"
#include "norvo/core/service.hpp"
#include "norvo/test_support/port_stand_ins.hpp"
#include "norvo/test_support/temp_dir.hpp"

namespace norvo::core::testing {

// The tests' temporary folders and file reads, for the service tests that name them from here.
using test_support::read_file_bytes;
using test_support::TempDir;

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
