#pragma once
// Datasets read live from a P6 source (EPPM, the Integration API bridge): the store step they share and
// the marking of already loaded projects in a source's project list.
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "norvo/core/service.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/text/result.hpp"

namespace norvo::core {

// "javaapi:{database in lower case}|": the key of an Integration API dataset without its object id.
std::string java_source_prefix(std::string_view database);

// Stores a live read: replaces the dataset that holds the key (same id and name; its cache entry is
// dropped) or creates one of kind "original" with that name and key. Answers {datasetId, projectId,
// refreshed, cached: false, loadMs, activities, relationships, warnings}.
Result<nlohmann::json> store_live_dataset(Service& service, std::string_view source_key, std::string_view name,
                                          const Schedule& schedule, int64_t project_id, double load_ms);

// The reuse answer of an open without refresh: {datasetId, projectId, refreshed: false, cached: true}.
nlohmann::json cached_live_answer(int64_t dataset_id, int64_t project_id);

// The datasets whose key begins with the prefix, keyed by the rest of the key (the object id text):
// {datasetId, loadedAt}; of several datasets with one key the oldest wins.
Result<nlohmann::json> mark_loaded_projects(Service& service, std::string_view prefix);

}  // namespace norvo::core
