#pragma once
// Datasets read live from a P6 source (EPPM, Integration API): the shared store step; and the map of
// which projects of a source (those too, or a standalone P6 database) are already loaded.
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "norvo/model/schedule.hpp"
#include "norvo/text/result.hpp"

namespace norvo::core {

struct Service;

// Stores a schedule read live under its source key: replaces the newest dataset with that key (it keeps
// its id and name; refreshed true) or inserts an "original" dataset named `name` with the key. Answers
// {datasetId, projectId, refreshed, cached: false, loadMs, activities, relationships, warnings}.
Result<nlohmann::json> store_live_dataset(Service& service, std::string_view source_key, std::string_view name,
                                          const Schedule& schedule, int64_t project_id, double load_ms);

// {rest of the key after `prefix`: {datasetId, loadedAt}} for every dataset whose key begins with it;
// where several datasets share a key, the oldest names it.
Result<nlohmann::json> mark_loaded_projects(Service& service, std::string_view prefix);

// The reuse answer of an open: {datasetId, projectId, refreshed: false, cached: true}.
nlohmann::json cached_open_reply(int64_t dataset_id, int64_t project_id);

// The status of a live source without a session: {connected: false}.
nlohmann::json disconnected_reply();

// A source's project list as its reader gives it, with mark_loaded_projects' map: {projects, loaded}.
nlohmann::json live_project_list(nlohmann::json projects, nlohmann::json loaded);

}  // namespace norvo::core
