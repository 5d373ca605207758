#pragma once
// The registry of published projects (bi_published) and what changes it besides a publish:
// unpublish, the unique label of a published project and publish-all.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "norvo/core/ports.hpp"
#include "norvo/core/service.hpp"

namespace norvo::bi {

// Every entry in the table's stored order; empty, and nothing created, when there is no database.
Result<std::vector<core::BiPublished>> bi_published_list(const std::filesystem::path& data_dir);
// The published keys of the store's "original" datasets: newest dataset first, then by short name.
Result<std::vector<std::string>> bi_published_keys(core::Service& service);

// Removes the project's rows from every table and bi_published (one transaction), its CSV folder, and
// rebuilds the all-projects copies when their folder exists.
Status bi_unpublish_project(core::Service& service, int64_t dataset_id, int64_t project_id);
// The project's label, with " (#{datasetId})" when another published project has the same label.
Result<std::string> bi_project_label(core::Service& service, const std::string& pk);
// Publishes every project of the original datasets not yet published, then rebuilds the all-projects
// copies: {"folder", "newlySynced", "projects", "warnings"}.
Result<nlohmann::json> bi_publish_all(core::Service& service);

// The service's port for the published list.
Result<std::vector<core::BiPublished>> bi_published_port(core::Service& service);

}  // namespace norvo::bi
