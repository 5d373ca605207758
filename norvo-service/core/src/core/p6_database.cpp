#include "norvo/core/p6_database.hpp"

#include <chrono>
#include <filesystem>

#include "norvo/connectors/p6db.hpp"
#include "norvo/core/args.hpp"
#include "norvo/core/baselines.hpp"
#include "norvo/core/dataset_project.hpp"
#include "norvo/core/datasets.hpp"
#include "norvo/core/eppm_sessions.hpp"
#include "norvo/core/javaapi_live.hpp"
#include "norvo/core/ports.hpp"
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

bool path_exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(path), ec) && !ec;
}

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
  auto store = service.store.lock();
  if (!store) return store.take_error();
  return store_dataset_by_source_key(**store, key);
}

}  // namespace

std::string p6sqlite_source_key(const std::string& path, int64_t project_id) {
  return "p6sqlite|" + path + "|" + int_text(project_id);
}

std::optional<std::string> p6sqlite_source_path(const std::string& key) {
  if (key.rfind("p6sqlite|", 0) != 0) return std::nullopt;
  const std::size_t first = key.find('|');
  const std::size_t last = key.rfind('|');
  if (last <= first) return std::nullopt;
  return key.substr(first + 1, last - first - 1);
}

Result<Json> resolve_p6_database(Service& service, const std::optional<std::string>& explicit_path) {
  if (explicit_path && !trim_white_space(*explicit_path).empty())
    return chosen(*explicit_path, std::nullopt, std::nullopt, "explicit");
  if (auto settings = load_settings(service); settings.ok()) {
    const Json& doc = *settings;
    if (doc.is_object() && doc.contains("p6") && doc["p6"].is_object() && doc["p6"].contains("dbPath") &&
        doc["p6"]["dbPath"].is_string()) {
      const std::string path = doc["p6"]["dbPath"].get<std::string>();
      if (!trim_white_space(path).empty()) return chosen(path, std::nullopt, std::nullopt, "settings");
    }
  }
  p6::LaunchContext launch;
  {
    auto guard = service.launch.lock();
    if (!guard) return guard.take_error();
    launch = **guard;
  }
  if (launch.databaseName) {
    const std::string lower = ascii_lower(*launch.databaseName);
    std::error_code ec;
    if ((lower.ends_with(".db") || lower.ends_with(".sqlite")) &&
        std::filesystem::is_regular_file(std::filesystem::path(*launch.databaseName), ec))
      return chosen(*launch.databaseName, std::nullopt, std::nullopt, "p6-current-dbname");
  }
  struct Found {
    p6::DatabaseAlias alias;
    std::string version;
  };
  std::vector<Found> aliases;
  if (auto folders = p6::p6_settings_folders())
    for (const auto& inst : p6::find_p6_installations(folders->appdata, folders->localappdata))
      for (const auto& a : inst.aliases) aliases.push_back({a, inst.version});
  if (launch.aliasName)
    for (const auto& f : aliases)
      if (ascii_iequals(f.alias.alias, *launch.aliasName)) {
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

Result<Json> open_p6db_project(Service& service, const std::string& path, int64_t project_id, bool refresh) {
  const std::string key = p6sqlite_source_key(path, project_id);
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
  if (schedule->projects.empty())
    return Error("project " + int_text(project_id) + " was not found in " + path);
  const double load_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();

  int64_t dataset_id = 0;
  bool refreshed = false;
  if (*existing) {
    if (auto s = replace_dataset(service, **existing, *schedule); !s) return s.take_error();
    dataset_id = **existing;
    refreshed = true;
  } else {
    auto payload = encode_schedule_payload(*schedule);
    if (!payload) return payload.take_error();
    auto store = service.store.lock();
    if (!store) return store.take_error();
    // Another open of the same project may have stored it while this one read the database.
    auto again = store_dataset_by_source_key(**store, key);
    if (!again) return again.take_error();
    if (*again) return reuse(**again);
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

Result<Json> refresh_dataset_source(Service& service, int64_t dataset_id) {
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
  auto project_id = parse_decimal_int(std::string_view(*key).substr(bar + 1));
  if (!project_id) return Error("unrecognised source");
  if (key->rfind("eppm:", 0) == 0) return refresh_eppm_source(service, *key, *project_id);
  if (key->rfind("javaapi:", 0) == 0) return refresh_java_source(service, *key, *project_id);
  auto path = p6sqlite_source_path(*key);
  if (!path) return Error("unrecognised source");
  return open_p6db_project(service, *path, *project_id, true);
}

}  // namespace norvo::core

namespace norvo::core {

Result<P6BaselineDataset> import_p6_baseline(Service& service, int64_t dataset_id, int64_t project_id,
                                             int64_t baseline_project_id) {
  const Error not_live("P6 baselines can only be read for projects opened live from a P6 database");
  std::optional<std::string> path;
  {
    auto store = service.store.lock();
    if (!store) return store.take_error();
    auto list = store_list_datasets(**store);
    if (!list) return list.take_error();
    for (const auto& d : *list)
      if (d.id == dataset_id && d.source_key) path = p6sqlite_source_path(*d.source_key);
  }
  if (!path) return not_live;
  const std::string key = p6sqlite_source_key(*path, baseline_project_id);
  if (auto found = find_by_key(service, key); !found) {
    return found.take_error();
  } else if (*found) {
    return P6BaselineDataset{**found, baseline_project_id};
  }
  auto schedule = connectors::p6db_load_projects(*path, {baseline_project_id});
  if (!schedule) return schedule.take_error();
  if (schedule->projects.empty())
    return Error("project " + int_text(baseline_project_id) + " was not found in " + *path);
  auto project_key = load_project_key(service, dataset_id, project_id);
  if (!project_key) return project_key.take_error();
  auto rows = connectors::p6db_list_baselines(*path, project_id);
  if (!rows) return rows.take_error();
  std::string name = "P6 baseline " + int_text(baseline_project_id);
  std::string short_name;
  for (const auto& r : *rows)
    if (r.project_id == baseline_project_id) {
      name = r.name.value_or(r.short_name);
      if (r.baseline_type) name += " (" + *r.baseline_type + ")";
      short_name = r.short_name;
      break;
    }
  const std::string label = "P6 baseline project " + short_name + " (" + int_text(baseline_project_id) + ")";
  auto payload = encode_schedule_payload(*schedule);
  if (!payload) return payload.take_error();

  auto store = service.store.lock();
  if (!store) return store.take_error();
  // Another import of the same baseline project may have stored it meanwhile.
  auto again = store_dataset_by_source_key(**store, key);
  if (!again) return again.take_error();
  if (*again) return P6BaselineDataset{**again, baseline_project_id};
  auto tx = Transaction::begin((*store)->db);
  if (!tx) return tx.take_error();
  auto inserted = store_insert_dataset_encoded(**store, "baseline", name, *schedule, *payload, std::nullopt);
  if (!inserted) return inserted.take_error();
  if (auto s = store_set_source_key(**store, *inserted, key); !s) return s.take_error();
  const auto user = current_user(service);
  auto baseline = store_insert_baseline(**store, *project_key, *inserted, baseline_project_id, name, "p6-baseline",
                                        std::nullopt, user, label);
  if (!baseline) return baseline.take_error();
  if (auto s = tx->commit(); !s) return s.take_error();
  return P6BaselineDataset{*inserted, baseline_project_id};
}

}  // namespace norvo::core

namespace norvo::core {

std::pair<nlohmann::json, nlohmann::json> p6_baselines_listing(Service& service, int64_t dataset_id, int64_t project_id,
                                                               const std::optional<std::string>& source_key) {
  Json list = Json::array();
  const std::optional<std::string> path = source_key ? p6sqlite_source_path(*source_key) : std::nullopt;
  if (!path)
    return {list, Json("P6 baselines are listed for projects opened live from a P6 database. For XER files, import the "
                       "baseline XER or create a Norvo baseline.")};
  auto rows = connectors::p6db_list_baselines(*path, project_id);
  if (!rows) return {list, Json("Could not read P6 baselines: " + rows.error().message)};
  for (const auto& r : *rows) {
    bool imported = false;
    if (auto store = service.store.lock()) {
      auto found = store_dataset_by_source_key(**store, p6sqlite_source_key(*path, r.project_id));
      imported = found.ok() && found->has_value();
    }
    Json b = Json::object();
    wire::json_field_value(b, "projectId", r.project_id);
    wire::json_field_string(b, "shortName", r.short_name);
    wire::json_field_opt_string(b, "name", r.name);
    wire::json_field_opt_string(b, "baselineType", r.baseline_type);
    wire::json_field_opt_string(b, "dataDate", r.data_date);
    wire::json_field_opt_string(b, "finish", r.finish);
    wire::json_field_value(b, "activities", r.activities);
    wire::json_field_bool(b, "isProjectBaseline", r.is_project_baseline);
    Json e = Json::object();
    wire::json_field_string(e, "ref", "p6b:" + int_text(dataset_id) + ":" + int_text(project_id) + ":" + int_text(r.project_id));
    wire::json_field_bool(e, "imported", imported);
    wire::json_field_value(e, "baseline", std::move(b));
    list.push_back(std::move(e));
  }
  return {list, Json(nullptr)};
}

}  // namespace norvo::core
