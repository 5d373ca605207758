#pragma once
// Reading a project through the Integration API bridge into a live dataset, and the bridge session's
// status; used by java_open, java_status, connection_status and source_refresh.
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "norvo/core/service.hpp"
#include "norvo/text/result.hpp"

namespace norvo::core {

// "javaapi:{database in lower case}|": the key of an Integration API dataset without its object id.
std::string java_source_prefix(std::string_view database);

// The dataset that already holds the project (without refresh), else a new read stored by
// store_live_dataset.
Result<nlohmann::json> open_java_project(Service& service, int64_t project_object_id, bool refresh);

// {connected: false}, or {connected: true, database, username, connectedAt}; a session whose bridge has
// ended is dropped here.
nlohmann::json java_status_json(Service& service);

// source_refresh of a dataset whose key begins with "javaapi:": checks that the signed-in database is the
// key's, then opens the project with refresh.
Result<nlohmann::json> refresh_java_source(Service& service, std::string_view source_key, int64_t object_id);

}  // namespace norvo::core
