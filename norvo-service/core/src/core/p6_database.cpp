/*
 * Opens and refreshes projects from P6 standalone SQLite databases and imports P6 baselines as
 * datasets of their own. resolve_p6_database picks the database file, and open_p6db_project loads
 * a project from it and stores it under a source key made of the path and the project id. That key
 * ties the rest together: it finds a stored copy, tells refresh_dataset_source where to read again
 * and shows which baselines are imported. The P6 database is read before the store is locked, and
 * the key is then looked up again under the lock, so two simultaneous requests do not store the
 * same project twice.
 */
#include "norvo/core/p6_database.hpp"

#include <chrono>
#include <filesystem>

#include "norvo/base/args.hpp"
#include "norvo/base/sqlite.hpp"
#include "norvo/connectors/p6db.hpp"
#include "norvo/core/baselines.hpp"
#include "norvo/core/dataset_project.hpp"
#include "norvo/core/datasets.hpp"
#include "norvo/core/eppm_sessions.hpp"
#include "norvo/core/javaapi_live.hpp"
#include "norvo/core/live_datasets.hpp"
#include "norvo/core/ports.hpp"
#include "norvo/core/service.hpp"
#include "norvo/core/settings.hpp"
#include "norvo/p6/environment.hpp"
#include "norvo/text/ascii.hpp"
#include "norvo/text/number.hpp"
#include "norvo/text/unicode.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::core {

namespace {

// Which standalone database a live command reads, and from where the choice came.
struct ChosenDatabase {
  std::string path;
  // Set, like p6_version, only when the database was found through a P6 alias.
  std::optional<std::string> alias;
  std::optional<std::string> p6_version;
  // One of "explicit", "settings", "p6-current-dbname", "launch-alias", "default-alias" and
  // "first-sqlite-alias", which is also the order in which they are tried.
  std::string origin;
  // Only informs the caller: a path whose file is missing is still returned as the choice, not
  // passed over for the next candidate.
  bool exists = false;
};

// The launch's alias names a database that is not a standalone one: no path, and why.
struct UnusableAlias {
  // Stays empty, but gives this reply the same path key as the other two forms.
  std::optional<std::string> path;
  std::string alias;
  std::string p6_version;
  std::string origin;
  bool exists = false;
  std::string reason;
};

// The reply when no candidate supplied a path.
struct NoDatabase {
  std::optional<std::string> path;
  bool exists = false;
  std::string reason;
};

// A live open or refresh that read the database.
struct LoadedDataset {
  int64_t dataset_id = 0;
  int64_t project_id = 0;
  // True when a stored dataset was replaced, false when a new one was inserted.
  bool refreshed = false;
  // False in this reply, since a dataset that is already stored is answered through
  // cached_open_reply.
  bool cached = false;
  // Covers reading the P6 database, not storing the result.
  double load_ms = 0;
  int64_t activities = 0;
  std::vector<std::string> warnings;
};

struct P6BaselineEntry {
  std::string ref;
  bool imported = false;
  connectors::P6DbBaseline baseline;
};

}  // namespace
}  // namespace norvo::core

namespace norvo::records {

template <>
struct Record<core::ChosenDatabase> {
  using T = core::ChosenDatabase;
  static constexpr std::string_view name = "ChosenDatabase";
  static constexpr auto fields = std::make_tuple(
      wire::required("path", &T::path), wire::required("alias", &T::alias), wire::required("p6Version", &T::p6_version),
      wire::required("origin", &T::origin), wire::required("exists", &T::exists));
};

template <>
struct Record<core::UnusableAlias> {
  using T = core::UnusableAlias;
  static constexpr std::string_view name = "UnusableAlias";
  static constexpr auto fields = std::make_tuple(
      wire::required("path", &T::path), wire::required("alias", &T::alias), wire::required("p6Version", &T::p6_version),
      wire::required("origin", &T::origin), wire::required("exists", &T::exists), wire::required("reason", &T::reason));
};

template <>
struct Record<core::NoDatabase> {
  using T = core::NoDatabase;
  static constexpr std::string_view name = "NoDatabase";
  static constexpr auto fields = std::make_tuple(wire::required("path", &T::path), wire::required("exists", &T::exists),
                                                 wire::required("reason", &T::reason));
};

template <>
struct Record<core::LoadedDataset> {
  using T = core::LoadedDataset;
  static constexpr std::string_view name = "LoadedDataset";
  static constexpr auto fields =
      std::make_tuple(wire::required("datasetId", &T::dataset_id), wire::required("projectId", &T::project_id),
                      wire::required("refreshed", &T::refreshed), wire::required("cached", &T::cached),
                      wire::required("loadMs", &T::load_ms), wire::required("activities", &T::activities),
                      wire::required("warnings", &T::warnings));
};

// Describes the connector's own type, so that a baseline can be nested as it is in the reply of
// P6BaselineEntry.
template <>
struct Record<connectors::P6DbBaseline> {
  using T = connectors::P6DbBaseline;
  static constexpr std::string_view name = "P6DbBaseline";
  static constexpr auto fields = std::make_tuple(
      wire::required("projectId", &T::project_id), wire::required("shortName", &T::short_name),
      wire::required("name", &T::name), wire::required("baselineType", &T::baseline_type),
      wire::required("dataDate", &T::data_date), wire::required("finish", &T::finish),
      wire::required("activities", &T::activities), wire::required("isProjectBaseline", &T::is_project_baseline));
};

template <>
struct Record<core::P6BaselineEntry> {
  using T = core::P6BaselineEntry;
  static constexpr std::string_view name = "P6BaselineEntry";
  static constexpr auto fields =
      std::make_tuple(wire::required("ref", &T::ref), wire::required("imported", &T::imported),
                      wire::required("baseline", &T::baseline));
};

}  // namespace norvo::records

namespace norvo::core {

namespace {

using Json = nlohmann::json;
constexpr const char* kNothingFound =
    "No P6 Professional Standalone (SQLite) database found in PrmBootStrapV2.xml. Set the database path on the "
    "Primavera P6 Connection page.";

// The error code overload reports file system errors without throwing, and a path that cannot be
// examined counts as not existing.
bool path_exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(path), ec) && !ec;
}

Json chosen(const std::string& path, const std::optional<std::string>& alias, const std::optional<std::string>& version,
            std::string_view origin) {
  return wire::wire_json(ChosenDatabase{
      .path = path, .alias = alias, .p6_version = version, .origin = std::string(origin), .exists = path_exists(path)});
}

// The newest dataset with the key.
Result<std::optional<int64_t>> find_by_key(Service& service, const std::string& key) {
  // Takes the store's lock for this lookup only, so the answer can be outdated by the time the
  // caller acts on it. Code that already holds the lock calls store_dataset_by_source_key
  // directly.
  auto store = service.store.lock();
  if (!store) return store.take_error();
  return store_dataset_by_source_key(**store, key);
}

}  // namespace

// Path C:/p6/a.db and project 120 give p6sqlite|C:/p6/a.db|120. The path goes in exactly as given,
// so two spellings of one file make two keys and therefore two datasets.
std::string p6sqlite_source_key(const std::string& path, int64_t project_id) {
  return "p6sqlite|" + path + "|" + int_text(project_id);
}

// Takes the path back out of a key made by p6sqlite_source_key, and gives nullopt for keys of
// other sources. The path is what lies between the first and the last bar, so one that contains a
// bar survives: p6sqlite|a|b.db|120 gives a|b.db. With a single bar, as in p6sqlite|120, there is
// no path.
std::optional<std::string> p6sqlite_source_path(const std::string& key) {
  if (key.rfind("p6sqlite|", 0) != 0) return std::nullopt;
  const std::size_t first = key.find('|');
  const std::size_t last = key.rfind('|');
  if (last <= first) return std::nullopt;
  // In p6sqlite|x.db|7 the bars are at 8 and 13, so 13 - 8 - 1 = 4 characters are taken from
  // position 9.
  return key.substr(first + 1, last - first - 1);
}

// Returns the first candidate that applies, from the caller's own path down to the first SQLite
// alias found. An unusable alias and an empty search are successful replies that carry a reason;
// errors are kept for a refused path text in the settings and a launch context that cannot be
// locked.
Result<Json> resolve_p6_database(Service& service, const std::optional<std::string>& explicit_path) {
  if (explicit_path && !trim_white_space(*explicit_path).empty())
    return chosen(*explicit_path, std::nullopt, std::nullopt, "explicit");
  // Settings that cannot be loaded are passed over, and the search goes on with the launch context
  // and P6's own configuration.
  if (auto settings = load_settings(service); settings.ok()) {
    const Json& doc = *settings;
    if (doc.is_object() && doc.contains("p6") && doc["p6"].is_object() && doc["p6"].contains("dbPath") &&
        doc["p6"]["dbPath"].is_string()) {
      const std::string path = doc["p6"]["dbPath"].get<std::string>();
      // Saved before such paths were refused: the database the system would open is not the one named.
      if (Status st = base::check_path_text(path, "the setting 'p6.dbPath'"); !st) return st.take_error();
      if (!trim_white_space(path).empty()) return chosen(path, std::nullopt, std::nullopt, "settings");
    }
  }
  // Copied, so the launch lock is not held during the file system checks and the search for
  // installations.
  p6::LaunchContext launch;
  {
    auto guard = service.launch.lock();
    if (!guard) return guard.take_error();
    launch = **guard;
  }
  // The name need not be a file, so it is taken only if it ends in .db or .sqlite, in either case,
  // and a regular file is there. Otherwise the search goes on.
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
  // Puts the aliases of all installations in one list, each with its installation's version,
  // because the passes below go over them by different criteria. Without settings folders the list
  // stays empty and the search ends with the "nothing found" reply.
  std::vector<Found> aliases;
  if (auto folders = p6::p6_settings_folders())
    for (const auto& inst : p6::find_p6_installations(folders->appdata, folders->localappdata))
      for (const auto& a : inst.aliases) aliases.push_back({a, inst.version});
  // The launch's alias decides once it is found: if it has no SQLite file, the search stops with a
  // reason instead of offering a different database from the one the launch named. An alias name
  // that matches no installation falls through to the passes below.
  if (launch.aliasName)
    for (const auto& f : aliases)
      if (ascii_iequals(f.alias.alias, *launch.aliasName)) {
        if (f.alias.sqlite_path) return chosen(*f.alias.sqlite_path, f.alias.alias, f.version, "launch-alias");
        return wire::wire_json(UnusableAlias{.path = std::nullopt,
                                             .alias = f.alias.alias,
                                             .p6_version = f.version,
                                             .origin = "launch-alias",
                                             .exists = false,
                                             .reason = "P6 alias '" + f.alias.alias + "' is a " + f.alias.kind +
                                                       " connection; live loading supports P6 Professional "
                                                       "Standalone (SQLite) only. Export XER from P6 instead."});
      }
  // A default alias without a SQLite file is skipped without a message, and the last pass then
  // takes the first SQLite alias of any installation.
  for (const auto& f : aliases)
    if (f.alias.is_default && f.alias.sqlite_path)
      return chosen(*f.alias.sqlite_path, f.alias.alias, f.version, "default-alias");
  for (const auto& f : aliases)
    if (f.alias.sqlite_path) return chosen(*f.alias.sqlite_path, f.alias.alias, f.version, "first-sqlite-alias");
  return wire::wire_json(NoDatabase{.path = std::nullopt, .exists = false, .reason = kNothingFound});
}

// Answers from the store when the project is already there and no refresh is asked for; otherwise
// it reads the P6 database. A refresh of a project that is not stored yet simply inserts it.
Result<Json> open_p6db_project(Service& service, const std::string& path, int64_t project_id, bool refresh) {
  const std::string key = p6sqlite_source_key(path, project_id);
  auto reuse = [&](int64_t id) { return cached_open_reply(id, project_id); };
  auto existing = find_by_key(service, key);
  if (!existing) return existing.take_error();
  if (*existing && !refresh) return reuse(**existing);

  const auto started = std::chrono::steady_clock::now();
  auto schedule = connectors::p6db_load_projects(path, {project_id});
  if (!schedule) return schedule.take_error();
  // The load can succeed without finding the project, so an empty list is turned into an error
  // here, before anything is stored.
  if (schedule->projects.empty()) return Error("project " + int_text(project_id) + " was not found in " + path);
  const double load_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();

  int64_t dataset_id = 0;
  bool refreshed = false;
  if (*existing) {
    // Replacing in place keeps the dataset's id, so references to that id still lead to the
    // project.
    if (auto s = replace_dataset(service, **existing, *schedule); !s) return s.take_error();
    dataset_id = **existing;
    refreshed = true;
  } else {
    // Encoded before the store is locked, so other users of the store do not wait for it.
    auto payload = encode_schedule_payload(*schedule);
    if (!payload) return payload.take_error();
    auto store = service.store.lock();
    if (!store) return store.take_error();
    // Another open of the same project may have stored it while this one read the database.
    auto again = store_dataset_by_source_key(**store, key);
    if (!again) return again.take_error();
    // The dataset stored meanwhile wins, and what was just read is discarded.
    if (*again) return reuse(**again);
    // The dataset and its source key become lasting together at the commit. Without the key a
    // stored dataset could be neither found by the next open nor refreshed.
    auto tx = base::Transaction::begin((*store)->db);
    if (!tx) return tx.take_error();
    auto inserted = store_insert_dataset_encoded(**store, "original", "P6 · " + schedule->projects.front().short_name,
                                                 *schedule, *payload, std::nullopt);
    if (!inserted) return inserted.take_error();
    if (auto s = store_set_source_key(**store, *inserted, key); !s) return s.take_error();
    if (auto s = tx->commit(); !s) return s.take_error();
    dataset_id = *inserted;
  }
  return wire::wire_json(LoadedDataset{.dataset_id = dataset_id,
                                       .project_id = project_id,
                                       .refreshed = refreshed,
                                       .cached = false,
                                       .load_ms = load_ms,
                                       .activities = static_cast<int64_t>(schedule->activities.size()),
                                       .warnings = schedule->warnings});
}

// Works out from the stored source key which kind of connection the dataset came from and reads
// the project again through it.
Result<Json> refresh_dataset_source(Service& service, int64_t dataset_id) {
  auto list = stored_datasets(service);
  if (!list) return list.take_error();
  std::optional<std::string> key;
  bool found = false;
  for (const auto& d : *list)
    if (d.id == dataset_id) {
      found = true;
      key = d.source_key;
    }
  if (!found) return Error("dataset " + int_text(dataset_id) + " not found");
  // Without a source key there is nothing live to read from.
  if (!key) return Error("this dataset is an imported file — re-import the file to update it");
  const std::size_t bar = key->rfind('|');
  if (bar == std::string::npos) return Error("unrecognised source");
  // The project id follows the last bar for the eppm and javaapi keys as well as for p6sqlite:
  // p6sqlite|C:/p6/a.db|120 gives 120.
  auto project_id = parse_decimal_int(std::string_view(*key).substr(bar + 1));
  if (!project_id) return Error("unrecognised source");
  // These two kinds have their own refresh functions; a key that is left after them must be a
  // p6sqlite key or it is refused.
  if (key->rfind("eppm:", 0) == 0) return refresh_eppm_source(service, *key, *project_id);
  if (key->rfind("javaapi:", 0) == 0) return refresh_java_source(service, *key, *project_id);
  auto path = p6sqlite_source_path(*key);
  if (!path) return Error("unrecognised source");
  // The path and id lead back to the same key, so the dataset stored under it is found and, with
  // refresh set to true, replaced.
  return open_p6db_project(service, *path, *project_id, true);
}

}  // namespace norvo::core

namespace norvo::core {

// Stores the P6 project baseline_project_id as a dataset and files it as a baseline of project_id.
// Both projects are read from the same database, whose path comes from the source key of
// dataset_id. A dataset already stored under the baseline's key is returned as it is, without
// reading P6 again.
Result<P6BaselineDataset> import_p6_baseline(Service& service, int64_t dataset_id, int64_t project_id,
                                             int64_t baseline_project_id) {
  const Error not_live("P6 baselines can only be read for projects opened live from a P6 database");
  auto list = stored_datasets(service);
  if (!list) return list.take_error();
  // Stays empty for an unknown dataset, a file import and another kind of live source alike, so
  // all three get the same error.
  std::optional<std::string> path;
  for (const auto& d : *list)
    if (d.id == dataset_id && d.source_key) path = p6sqlite_source_path(*d.source_key);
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
  // The key of the project that owns the baseline, not of the baseline project itself; the
  // baseline row below is filed under it.
  auto project_key = load_project_key(service, dataset_id, project_id);
  if (!project_key) return project_key.take_error();
  auto rows = connectors::p6db_list_baselines(*path, project_id);
  if (!rows) return rows.take_error();
  // Stands when the P6 listing has no row for the baseline project.
  std::string name = "P6 baseline " + int_text(baseline_project_id);
  std::string short_name;
  for (const auto& r : *rows)
    if (r.project_id == baseline_project_id) {
      // A name "Plan A" with type "Contract" gives "Plan A (Contract)". The short name stands in
      // for a missing name.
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
  // The dataset, its source key and the baseline row must be written together. If only the first
  // two were kept after a failure, the next import would find the dataset by its key and return
  // it, and the baseline row would not be made.
  auto tx = base::Transaction::begin((*store)->db);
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

// Returns the entries and a message, which is JSON null when the listing worked. Problems give an
// empty list and a text to show, so the caller has no separate error to handle.
std::pair<nlohmann::json, nlohmann::json> p6_baselines_listing(Service& service, int64_t dataset_id, int64_t project_id,
                                                               const std::optional<std::string>& source_key) {
  Json list = Json::array();
  // A missing key and a key of another source both leave this empty and lead to the same hint.
  const std::optional<std::string> path = source_key ? p6sqlite_source_path(*source_key) : std::nullopt;
  if (!path)
    return {list, Json("P6 baselines are listed for projects opened live from a P6 database. For XER files, import the "
                       "baseline XER or create a Norvo baseline.")};
  auto rows = connectors::p6db_list_baselines(*path, project_id);
  if (!rows) return {list, Json("Could not read P6 baselines: " + rows.error().message)};
  for (const auto& r : *rows) {
    // Stays false when the store cannot be locked or the lookup fails, so such trouble does not
    // remove the baseline from the list. The lock is taken anew for each row and released in
    // between.
    bool imported = false;
    if (auto store = service.store.lock()) {
      // This is the key under which import_p6_baseline stores the dataset. open_p6db_project uses
      // the same form, so a baseline project that was opened directly counts as imported too.
      auto found = store_dataset_by_source_key(**store, p6sqlite_source_key(*path, r.project_id));
      imported = found.ok() && found->has_value();
    }
    // Dataset 4, project 120 and baseline project 135 give the ref p6b:4:120:135.
    list.push_back(wire::wire_json(P6BaselineEntry{
        .ref = "p6b:" + int_text(dataset_id) + ":" + int_text(project_id) + ":" + int_text(r.project_id),
        .imported = imported,
        .baseline = r}));
  }
  return {list, Json(nullptr)};
}

}  // namespace norvo::core
