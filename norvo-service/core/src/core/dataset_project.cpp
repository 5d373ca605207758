/*
 * Turns dataset and project ids into a loaded schedule and a project key. Schedules come through
 * load_dataset, so a cached one is shared, and both key functions pass the key made from the
 * schedule through resolve_project_key.
 */
#include "norvo/core/dataset_project.hpp"

#include "norvo/base/args.hpp"
#include "norvo/base/project_key.hpp"
#include "norvo/core/cache.hpp"
#include "norvo/core/project_key_aliases.hpp"

namespace norvo::core {

Result<DatasetProjectIds> arg_dataset_project_ids(const nlohmann::json& args) {
  auto dataset_id = base::arg_int(args, "datasetId");
  if (!dataset_id) return dataset_id.take_error();
  auto project_id = base::arg_int(args, "projectId");
  if (!project_id) return project_id.take_error();
  return DatasetProjectIds{*dataset_id, *project_id};
}

// The project id is not looked up in the schedule here, so an id the dataset lacks still loads.
Result<DatasetProject> load_dataset_project(Service& service, const nlohmann::json& args) {
  auto ids = arg_dataset_project_ids(args);
  if (!ids) return ids.take_error();
  auto schedule = load_dataset(service, ids->dataset_id);
  if (!schedule) return schedule.take_error();
  return DatasetProject{ids->dataset_id, ids->project_id, std::move(*schedule)};
}

Result<std::string> project_key(Service& service, const DatasetProject& project) {
  return resolve_project_key(service, base::make_project_key(*project.schedule, project.project_id));
}

// For callers that hold only the ids; gives the same key as project_key.
Result<std::string> load_project_key(Service& service, int64_t dataset_id, int64_t project_id) {
  auto schedule = load_dataset(service, dataset_id);
  if (!schedule) return schedule.take_error();
  return resolve_project_key(service, base::make_project_key(**schedule, project_id));
}

}  // namespace norvo::core
