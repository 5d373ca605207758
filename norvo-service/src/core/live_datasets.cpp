/*
 * Stores schedules loaded from a live database as datasets and finds them again by source key. A
 * key begins with a prefix for its database, and the same key leads a later load to the dataset it
 * should replace. mark_loaded_projects uses the prefix to list what is already loaded from one
 * database.
 */
#include "norvo/core/live_datasets.hpp"

#include <cmath>

#include "norvo/core/args.hpp"
#include "norvo/core/datasets.hpp"

namespace norvo::core {

using nlohmann::json;

// Lower-casing makes the spelling of the database name irrelevant. The closing bar ends the name:
// "javaapi:pmdb|" does not match keys of a database called pmdb2.
std::string java_source_prefix(std::string_view database) { return "javaapi:" + unicode_lower(database) + "|"; }

// The answer when nothing was loaded, so it has no load time, counts or warnings.
json cached_live_answer(int64_t dataset_id, int64_t project_id) {
  return json{{"datasetId", dataset_id}, {"projectId", project_id}, {"refreshed", false}, {"cached", true}};
}

// A known source key keeps its dataset id and gets a new payload; the name is used only for a
// first insert.
Result<json> store_live_dataset(Service& service, std::string_view source_key, std::string_view name,
                                const Schedule& schedule, int64_t project_id, double load_ms) {
  std::optional<int64_t> existing;
  {
    auto store = service.store.lock();
    if (!store) return store.take_error();
    auto found = store_dataset_by_source_key(**store, source_key);
    if (!found) return found.take_error();
    existing = *found;
  }
  int64_t dataset_id = 0;
  if (existing) {
    // Replaces the payload and drops the cached schedule, after the store's lock is released.
    if (auto st = replace_dataset(service, *existing, schedule); !st) return st.take_error();
    dataset_id = *existing;
  } else {
    auto store = service.store.lock();
    if (!store) return store.take_error();
    auto id = store_insert_dataset(**store, "original", name, schedule, std::nullopt);
    if (!id) return id.take_error();
    // Set under the same lock as the insert; without the key, the next load would not find this
    // dataset and would add another.
    if (auto st = store_set_source_key(**store, *id, source_key); !st) return st.take_error();
    dataset_id = *id;
  }
  json out = json::object();
  out["datasetId"] = dataset_id;
  out["projectId"] = project_id;
  out["refreshed"] = existing.has_value();
  out["cached"] = false;
  // JSON has no NaN or infinity, so those become null; a negative time such as -3 is reported as
  // 0.
  out["loadMs"] = std::isfinite(load_ms) ? json(load_ms < 0 ? 0.0 : load_ms) : json(nullptr);
  out["activities"] = schedule.activities.size();
  out["relationships"] = schedule.relationships.size();
  out["warnings"] = schedule.warnings;
  return out;
}

Result<json> mark_loaded_projects(Service& service, std::string_view prefix) {
  std::vector<DatasetRecord> datasets;
  {
    auto store = service.store.lock();
    if (!store) return store.take_error();
    auto listed = store_list_datasets(**store);
    if (!listed) return listed.take_error();
    datasets = std::move(*listed);
  }
  // Newest first: the last dataset seen for a key is the oldest, and it wins.
  json loaded = json::object();
  for (const DatasetRecord& d : datasets) {
    if (!d.source_key || !d.source_key->starts_with(prefix)) continue;
    // Strips the prefix, so "javaapi:pmdb|A1" is listed under "A1".
    loaded[d.source_key->substr(prefix.size())] = json{{"datasetId", d.id}, {"loadedAt", d.imported_at}};
  }
  return loaded;
}

}  // namespace norvo::core
