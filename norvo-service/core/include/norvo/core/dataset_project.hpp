#pragma once
// The project most commands work on: "datasetId" and "projectId" read from the arguments and the
// dataset's schedule loaded (through the dataset cache).
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "norvo/model/schedule.hpp"
#include "norvo/text/result.hpp"

namespace norvo::core {

struct Service;

struct DatasetProjectIds {
  int64_t dataset_id = 0;
  int64_t project_id = 0;
};

// Fails with "missing argument 'datasetId'", then "missing argument 'projectId'".
Result<DatasetProjectIds> arg_dataset_project_ids(const nlohmann::json& args);

struct DatasetProject {
  int64_t dataset_id = 0;
  int64_t project_id = 0;
  std::shared_ptr<const Schedule> schedule;
};

// Fails as arg_dataset_project_ids, then with the dataset load's error.
Result<DatasetProject> load_dataset_project(Service& service, const nlohmann::json& args);

// The project's key across versions ("guid:…", "code:…" or "pid:…"), an alias resolved
// (project_key_aliases.hpp); takes the store's lock, which the caller does not hold.
Result<std::string> project_key(Service& service, const DatasetProject& project);

// The key of a project of a dataset, the dataset loaded through the cache; fails with the load's error.
Result<std::string> load_project_key(Service& service, int64_t dataset_id, int64_t project_id);

}  // namespace norvo::core
