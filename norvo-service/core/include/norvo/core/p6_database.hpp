#pragma once
// The P6 Professional standalone database the live features read: its choice (explicit path,
// settings, the database P6 named, P6's aliases) and the live datasets opened from it.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "norvo/text/result.hpp"

namespace norvo::core {

struct Service;

// A P6 baseline project as stored: the dataset it became and its project id there.
struct P6BaselineDataset {
  int64_t dataset_id = 0;
  int64_t project_id = 0;
};

// The source key of a live dataset: "p6sqlite|{path}|{project id}", the path as given.
std::string p6sqlite_source_key(const std::string& path, int64_t project_id);
// The path part of such a key (between the first and the last "|"); none for another key.
std::optional<std::string> p6sqlite_source_path(const std::string& source_key);

// The choice, as {path, alias, p6Version, origin, exists} or the forms with a reason.
Result<nlohmann::json> resolve_p6_database(Service& service, const std::optional<std::string>& explicit_path);

// Opens one project of the database as a live dataset (reused unless `refresh`); the reply of
// p6_live_open.
Result<nlohmann::json> open_p6db_project(Service& service, const std::string& path, int64_t project_id, bool refresh);
// For a dataset opened live from a P6 database: finds or imports the P6 baseline project as a dataset of
// kind "baseline", registered as a baseline of the project; the dataset, its key and the baseline record
// are written in one transaction.
Result<P6BaselineDataset> import_p6_baseline(Service& service, int64_t dataset_id, int64_t project_id,
                                             int64_t baseline_project_id);
// The P6 baseline projects of a project for `versions`: the entries and the note (null, or why there
// are none). A read error becomes the note.
std::pair<nlohmann::json, nlohmann::json> p6_baselines_listing(Service& service, int64_t dataset_id, int64_t project_id,
                                                               const std::optional<std::string>& source_key);
// Reads a live dataset again from its source; the reply of the source's open command.
Result<nlohmann::json> refresh_dataset_source(Service& service, int64_t dataset_id);

}  // namespace norvo::core
