/*
 * Finds the P6 SQLite database to use and turns one of its projects into a stored dataset that can
 * be reused or refreshed later. A source key built from the database path and the project id ties
 * a dataset to where it came from. Opening a project looks that key up first and reads the
 * database only on a miss or a refresh; refreshing starts from a dataset, takes its key apart and
 * runs the same open with refresh on. The store lock is not held while the P6 database is being
 * read.
 */
#include "norvo/core/p6_database.hpp"

#include <chrono>
#include <filesystem>

#include "norvo/connectors/p6db.hpp"
#include "norvo/core/datasets.hpp"
#include "norvo/core/service.hpp"
#include "norvo/core/settings.hpp"
#include "norvo/core/sqlite.hpp"
#include "norvo/p6/environment.hpp"
#include "norvo/text/ascii.hpp"
#include "norvo/text/number.hpp"
#include "norvo/text/unicode.hpp"
#include "norvo/wire/reply_values.hpp"

namespace norvo::core {

namespace {

using Json = nlohmann::json;
constexpr const char* kNothingFound =
    "No P6 Professional Standalone (SQLite) database found in PrmBootStrapV2.xml. Set the database path on the "
    "Primavera P6 Connection page.";

// A failed lookup counts as not existing; the error_code overload reports it instead of throwing.
bool path_exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(path), ec) && !ec;
}

// Builds the reply for a path that has been picked. A path with no file behind it still counts as
// picked: exists is false and the search does not move on to the next source.
Json chosen(const std::string& path, const std::optional<std::string>& alias, const std::optional<std::string>& version,
            std::string_view origin) {
  Json o = Json::object();
  wire::json_field_string(o, "path", path);
  wire::json_field_opt_string(o, "alias", alias);
  wire::json_field_opt_string(o, "p6Version", version);
  wire::json_field_string(o, "origin", origin);
  wire::json_field_bool(o, "exists", path_exists(path));
  return o;
}

// The newest dataset with the key.
Result<std::optional<int64_t>> find_by_key(Service& service, const std::string& key) {
  // The lock ends with this function, so callers hold only an id and must look again under their
  // own lock before they insert.
  auto store = service.store.lock();
  if (!store) return store.take_error();
  return store_dataset_by_source_key(**store, key);
}

}  // namespace

// Path /data/p6.db and project 42 give "p6sqlite|/data/p6.db|42". Stored datasets are found by
// this exact text, so a change of format would orphan them.
std::string p6sqlite_source_key(const std::string& path, int64_t project_id) {
  return "p6sqlite|" + path + "|" + int_text(project_id);
}

// Takes the path back out of a key. Cutting at the first and last bar keeps bars inside the path:
// "p6sqlite|/a|b.db|7" has its outer bars at 8 and 16, which leaves the 7 characters "/a|b.db".
std::optional<std::string> p6sqlite_source_path(const std::string& key) {
  if (key.rfind("p6sqlite|", 0) != 0) return std::nullopt;
  const std::size_t first = key.find('|');
  const std::size_t last = key.rfind('|');
  // A key with a single bar has no project part, so first equals last.
  if (last <= first) return std::nullopt;
  return key.substr(first + 1, last - first - 1);
}

// Tries the sources in order of priority and stops at the first that answers. Finding nothing is
// not an Error: the reply then has a null path and a reason. Only a failed launch lock returns an
// Error.
Result<Json> resolve_p6_database(Service& service, const std::optional<std::string>& explicit_path) {
  // Trimming is for the blank test only; the path is passed on as given.
  if (explicit_path && !trim_white_space(*explicit_path).empty())
    return chosen(*explicit_path, std::nullopt, std::nullopt, "explicit");
  // Settings that fail to load are passed over, and the search goes on with the launch context.
  if (auto settings = load_settings(service); settings.ok()) {
    const Json& doc = *settings;
    // Each level is checked before it is indexed, because operator[] on a const json must not be
    // given a missing key.
    if (doc.is_object() && doc.contains("p6") && doc["p6"].is_object() && doc["p6"].contains("dbPath") &&
        doc["p6"]["dbPath"].is_string()) {
      const std::string path = doc["p6"]["dbPath"].get<std::string>();
      if (!trim_white_space(path).empty()) return chosen(path, std::nullopt, std::nullopt, "settings");
    }
  }
  p6::LaunchContext launch;
  {
    // Copied out so that the lock is released before the file system is searched.
    auto guard = service.launch.lock();
    if (!guard) return guard.take_error();
    launch = **guard;
  }
  if (launch.databaseName) {
    const std::string lower = ascii_lower(*launch.databaseName);
    std::error_code ec;
    // The name is taken as a file only with one of these endings, in any letter case, and when a
    // regular file is there. Otherwise the aliases are tried.
    if ((lower.ends_with(".db") || lower.ends_with(".sqlite")) &&
        std::filesystem::is_regular_file(std::filesystem::path(*launch.databaseName), ec))
      return chosen(*launch.databaseName, std::nullopt, std::nullopt, "p6-current-dbname");
  }
  // Keeps the installation's version beside each alias, since the list below flattens the
  // installations.
  struct Found {
    p6::DatabaseAlias alias;
    std::string version;
  };
  std::vector<Found> aliases;
  // Without settings folders the list stays empty and the search ends in the not-found reply.
  if (auto folders = p6::p6_settings_folders())
    for (const auto& inst : p6::find_p6_installations(folders->appdata, folders->localappdata))
      for (const auto& a : inst.aliases) aliases.push_back({a, inst.version});
  if (launch.aliasName)
    for (const auto& f : aliases)
      if (ascii_iequals(f.alias.alias, *launch.aliasName)) {
        // An alias named at launch settles the search even without an SQLite path: the reply
        // explains why, rather than quietly picking a different database.
        if (f.alias.sqlite_path) return chosen(*f.alias.sqlite_path, f.alias.alias, f.version, "launch-alias");
        Json o = Json::object();
        wire::json_field_value(o, "path", nullptr);
        wire::json_field_string(o, "alias", f.alias.alias);
        wire::json_field_string(o, "p6Version", f.version);
        wire::json_field_string(o, "origin", "launch-alias");
        wire::json_field_bool(o, "exists", false);
        wire::json_field_string(o, "reason", "P6 alias '" + f.alias.alias + "' is a " + f.alias.kind +
                                                 " connection; live loading supports P6 Professional Standalone "
                                                 "(SQLite) only. Export XER from P6 instead.");
        return o;
      }
  // A default alias without an SQLite path is skipped, and the first alias that has one is used
  // instead.
  for (const auto& f : aliases)
    if (f.alias.is_default && f.alias.sqlite_path) return chosen(*f.alias.sqlite_path, f.alias.alias, f.version, "default-alias");
  for (const auto& f : aliases)
    if (f.alias.sqlite_path) return chosen(*f.alias.sqlite_path, f.alias.alias, f.version, "first-sqlite-alias");
  Json o = Json::object();
  wire::json_field_value(o, "path", nullptr);
  wire::json_field_bool(o, "exists", false);
  wire::json_field_string(o, "reason", kNothingFound);
  return o;
}

// Gives back the stored dataset for the project, or reads the project and stores it. With refresh
// set but nothing stored yet it inserts, and the reply says refreshed false.
Result<Json> open_p6db_project(Service& service, const std::string& path, int64_t project_id, bool refresh) {
  const std::string key = p6sqlite_source_key(path, project_id);
  // This reply has no load time, activity count or warnings, since nothing is stored from a fresh
  // read.
  auto reuse = [&](int64_t id) {
    Json o = Json::object();
    wire::json_field_value(o, "datasetId", id);
    wire::json_field_value(o, "projectId", project_id);
    wire::json_field_bool(o, "refreshed", false);
    wire::json_field_bool(o, "cached", true);
    return o;
  };
  auto existing = find_by_key(service, key);
  if (!existing) return existing.take_error();
  if (*existing && !refresh) return reuse(**existing);

  const auto started = std::chrono::steady_clock::now();
  auto schedule = connectors::p6db_load_projects(path, {project_id});
  if (!schedule) return schedule.take_error();
  // Checked before the store is changed, so refreshing a project that is gone from the database
  // leaves its dataset as it was.
  if (schedule->projects.empty())
    return Error("project " + int_text(project_id) + " was not found in " + path);
  // Covers the database read only, not encoding or storing.
  const double load_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();

  int64_t dataset_id = 0;
  bool refreshed = false;
  if (*existing) {
    // A refresh keeps the dataset id and replaces what is stored under it.
    if (auto s = replace_dataset(service, **existing, *schedule); !s) return s.take_error();
    dataset_id = **existing;
    refreshed = true;
  } else {
    // Encoded before the lock is taken, to keep the locked section short.
    auto payload = encode_schedule_payload(*schedule);
    if (!payload) return payload.take_error();
    auto store = service.store.lock();
    if (!store) return store.take_error();
    // Another open of the same project may have stored it while this one read the database.
    auto again = store_dataset_by_source_key(**store, key);
    if (!again) return again.take_error();
    if (*again) return reuse(**again);
    // The row and its source key are committed together, because a dataset without the key would
    // not be found by the next open.
    auto tx = Transaction::begin((*store)->db);
    if (!tx) return tx.take_error();
    auto inserted = store_insert_dataset_encoded(**store, "original", "P6 · " + schedule->projects.front().short_name,
                                                 *schedule, *payload, std::nullopt);
    if (!inserted) return inserted.take_error();
    if (auto s = store_set_source_key(**store, *inserted, key); !s) return s.take_error();
    if (auto s = tx->commit(); !s) return s.take_error();
    dataset_id = *inserted;
  }
  Json o = Json::object();
  wire::json_field_value(o, "datasetId", dataset_id);
  wire::json_field_value(o, "projectId", project_id);
  wire::json_field_bool(o, "refreshed", refreshed);
  wire::json_field_bool(o, "cached", false);
  wire::json_field_value(o, "loadMs", wire::json_number(load_ms));
  wire::json_field_value(o, "activities", static_cast<int64_t>(schedule->activities.size()));
  wire::json_field_string_list(o, "warnings", schedule->warnings);
  return o;
}

// Reads a dataset again from where it came. Only SQLite sources can be read here; the sign-in
// sources get a message that says where to go.
Result<Json> refresh_dataset_source(Service& service, int64_t dataset_id) {
  // Copied out of the locked block because open_p6db_project takes the store lock itself.
  std::optional<std::string> key;
  {
    auto store = service.store.lock();
    if (!store) return store.take_error();
    auto list = store_list_datasets(**store);
    if (!list) return list.take_error();
    bool found = false;
    for (const auto& d : *list)
      if (d.id == dataset_id) {
        found = true;
        key = d.source_key;
      }
    if (!found) return Error("dataset " + int_text(dataset_id) + " not found");
  }
  if (!key) return Error("this dataset is an imported file — re-import the file to update it");
  const std::size_t bar = key->rfind('|');
  if (bar == std::string::npos) return Error("unrecognised source");
  // The id follows the last bar. This runs before the prefix checks, so a key without a number
  // there is unrecognised whatever its prefix.
  auto project_id = parse_decimal_int(std::string_view(*key).substr(bar + 1));
  if (!project_id) return Error("unrecognised source");
  if (key->rfind("eppm:", 0) == 0)
    return Error("sign in to P6 EPPM on the Primavera P6 Connection page to refresh this project");
  if (key->rfind("javaapi:", 0) == 0)
    return Error("sign in through the P6 Integration API on the Primavera P6 Connection page to refresh this project");
  auto path = p6sqlite_source_path(*key);
  if (!path) return Error("unrecognised source");
  return open_p6db_project(service, *path, *project_id, true);
}

}  // namespace norvo::core
