#pragma once
// The project keys of stored datasets, remembered by the dataset's write revision, so that finding the
// other versions of a project does not read every stored payload again on every call.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "norvo/text/result.hpp"

namespace norvo::core {

struct Service;

// (project id, project key) of each project of a dataset's schedule, in the schedule's order.
using ProjectKeys = std::vector<std::pair<int64_t, std::string>>;

struct ProjectKeyEntry {
  uint64_t revision = 0;
  ProjectKeys keys;
};
// By dataset id.
using ProjectKeyMemo = std::unordered_map<int64_t, ProjectKeyEntry>;

// The keys from the memo when they were taken at the dataset's current write revision, else from the
// loaded schedule (then remembered). Fails as loading the dataset fails.
Result<ProjectKeys> dataset_project_keys(Service& service, int64_t dataset_id);

}  // namespace norvo::core
