#pragma once
// What the command entry and the dataset commands need of Power BI publishing: the list of
// published projects, and publishing or withdrawing one project.
//
// Until the Power BI subsystem is part of the build nothing is ever published: the list is
// empty, publishing refuses with a clear message and withdrawing has nothing to do.
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "norvo/core/extension_points.hpp"
#include "norvo/core/service.hpp"
#include "norvo/text/result.hpp"

namespace norvo::bi {

// One published project: its key text, dataset id and project id.
using core::BiPublished;

// The published projects in the order of the Power BI database; empty when it does not exist.
Result<std::vector<BiPublished>> bi_published_list(core::Service& service);

// Rewrites the project's rows of the listed sections (0 to 8; the overview, 8, always).
Result<nlohmann::json> bi_publish_project(core::Service& service, int64_t dataset_id, int64_t project_id,
                                          const std::vector<int>& sections);

// Withdraws one project from the Power BI database and its CSV copies.
Status bi_unpublish_project(core::Service& service, int64_t dataset_id, int64_t project_id);

}  // namespace norvo::bi
