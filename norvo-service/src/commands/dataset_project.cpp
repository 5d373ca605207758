/*
 * Reads the dataset and project ids from a command's arguments and loads the dataset's schedule.
 * Both ids are read before the load, so a bad argument costs no dataset read.
 */
#include "dataset_project.hpp"

#include "norvo/core/args.hpp"
#include "norvo/core/cache.hpp"

namespace norvo::commands {

// The project id is not checked against the schedule here.
Result<DatasetProject> load_dataset_project(core::Service& service, const nlohmann::json& args) {
  auto dataset_id = core::arg_int(args, "datasetId");
  if (!dataset_id) return dataset_id.take_error();
  auto project_id = core::arg_int(args, "projectId");
  if (!project_id) return project_id.take_error();
  auto schedule = core::load_dataset(service, *dataset_id);
  if (!schedule) return schedule.take_error();
  return DatasetProject{*dataset_id, *project_id, std::move(*schedule)};
}

std::string project_key(const DatasetProject& project) {
  return core::make_project_key(project.schedule->projects, project.project_id);
}

}  // namespace norvo::commands
