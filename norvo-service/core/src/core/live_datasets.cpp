/*
 * Stores projects read from a live source as datasets and builds the replies around them. A source
 * key ties a dataset to its project: the first load of a key inserts a dataset, and a later one
 * replaces the content under the same id. The same keys, cut by a source's prefix, show which
 * projects are already stored. The small reply builders give the callers for different sources one
 * common shape.
 */
#include "norvo/core/live_datasets.hpp"

#include <algorithm>

#include "norvo/core/datasets.hpp"
#include "norvo/core/service.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::core {

namespace {

// A project read from its source and stored.
struct LiveLoad {
  int64_t dataset_id = 0;
  int64_t project_id = 0;
  // True when the key already had a dataset, whether or not the caller asked for a refresh.
  bool refreshed = false;
  bool cached = false;
  double load_ms = 0;
  uint64_t activities = 0;
  uint64_t relationships = 0;
  std::vector<std::string> warnings;
};

struct Disconnected {
  bool connected = false;
};

struct LiveProjectList {
  nlohmann::json projects;
  nlohmann::json loaded;
};

// An open answered by the dataset already stored, without reading the source.
struct CachedOpen {
  int64_t dataset_id = 0;
  int64_t project_id = 0;
  bool refreshed = false;
  bool cached = true;
};

// A stored dataset read from a live source.
struct LoadedMarker {
  int64_t dataset_id = 0;
  // Filled from the dataset's imported_at.
  std::string loaded_at;
};

}  // namespace
}  // namespace norvo::core

namespace norvo::records {

template <>
struct Record<core::LiveLoad> {
  using T = core::LiveLoad;
  static constexpr std::string_view name = "LiveLoad";
  static constexpr auto fields =
      std::make_tuple(wire::required("datasetId", &T::dataset_id), wire::required("projectId", &T::project_id),
                      wire::required("refreshed", &T::refreshed), wire::required("cached", &T::cached),
                      wire::required("loadMs", &T::load_ms), wire::required("activities", &T::activities),
                      wire::required("relationships", &T::relationships), wire::required("warnings", &T::warnings));
};

template <>
struct Record<core::CachedOpen> {
  using T = core::CachedOpen;
  static constexpr std::string_view name = "CachedOpen";
  static constexpr auto fields =
      std::make_tuple(wire::required("datasetId", &T::dataset_id), wire::required("projectId", &T::project_id),
                      wire::required("refreshed", &T::refreshed), wire::required("cached", &T::cached));
};

template <>
struct Record<core::Disconnected> {
  using T = core::Disconnected;
  static constexpr std::string_view name = "Disconnected";
  static constexpr auto fields = std::make_tuple(wire::required("connected", &T::connected));
};

template <>
struct Record<core::LoadedMarker> {
  using T = core::LoadedMarker;
  static constexpr std::string_view name = "LoadedMarker";
  static constexpr auto fields =
      std::make_tuple(wire::required("datasetId", &T::dataset_id), wire::required("loadedAt", &T::loaded_at));
};

template <>
struct Record<core::LiveProjectList> {
  using T = core::LiveProjectList;
  static constexpr std::string_view name = "LiveProjectList";
  static constexpr auto fields = std::make_tuple(wire::required<wire::AsReply>("projects", &T::projects),
                                                 wire::required<wire::AsReply>("loaded", &T::loaded));
};

}  // namespace norvo::records

namespace norvo::core {

namespace {

// The datasets whose source key starts with the prefix, in list order, as pairs of the rest of the key
// and {"datasetId", "loadedAt"}.
std::vector<std::pair<std::string, nlohmann::json>> loaded_dataset_markers(
    const std::vector<wire::DatasetRecord>& datasets, std::string_view prefix) {
  std::vector<std::pair<std::string, nlohmann::json>> out;
  for (const auto& d : datasets) {
    if (!d.source_key || !std::string_view(*d.source_key).starts_with(prefix)) continue;
    out.emplace_back(d.source_key->substr(prefix.size()),
                     wire::wire_json(LoadedMarker{.dataset_id = d.id, .loaded_at = d.imported_at}));
  }
  return out;
}

}  // namespace

// The caller has already read the source, so nothing is answered from the store here. The source
// key must include the project id, since two projects sharing a key would overwrite each other.
Result<nlohmann::json> store_live_dataset(Service& service, std::string_view source_key, std::string_view name,
                                          const Schedule& schedule, int64_t project_id, double load_ms) {
  std::optional<int64_t> existing;
  int64_t dataset_id = 0;
  {
    // One hold for the look-up and a first insert, so two first opens cannot both insert.
    auto store = service.store.lock();
    if (!store) return store.take_error();
    auto found = store_dataset_by_source_key(**store, source_key);
    if (!found) return found.take_error();
    existing = *found;
    if (!existing) {
      auto id = store_insert_dataset(**store, "original", name, schedule, std::nullopt);
      if (!id) return id.take_error();
      // The key is set under the same hold as the insert; otherwise another open could look in
      // between, miss the dataset and insert a second.
      if (Status st = store_set_source_key(**store, *id, source_key); !st) return st.take_error();
      dataset_id = *id;
    }
  }
  if (existing) {
    dataset_id = *existing;
    // Runs after the store lock is released, because replace_dataset is given the service and not
    // the held store. The id stays the same, so what refers to the dataset by id still finds it.
    if (Status st = replace_dataset(service, dataset_id, schedule); !st) return st.take_error();
  }
  return wire::wire_json(LiveLoad{.dataset_id = dataset_id,
                                  .project_id = project_id,
                                  .refreshed = existing.has_value(),
                                  .cached = false,
                                  .load_ms = load_ms,
                                  .activities = schedule.activities.size(),
                                  .relationships = schedule.relationships.size(),
                                  .warnings = schedule.warnings});
}

// Maps the rest of each key to its marker. With datasets 9 and 4, newest first, both on key 77,
// the sort keeps 9 ahead of 4 and the loop then overwrites 9, so 77 names dataset 4.
Result<nlohmann::json> mark_loaded_projects(Service& service, std::string_view prefix) {
  auto datasets = stored_datasets(service);
  if (!datasets) return datasets.take_error();
  // The list is newest first; after a stable sort by key the last pair of a key is its oldest dataset,
  // and that one names the project.
  auto markers = loaded_dataset_markers(*datasets, prefix);
  std::stable_sort(markers.begin(), markers.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Starts as an object so that an empty list gives {} and not null.
  nlohmann::json out = nlohmann::json::object();
  for (auto& [key, marker] : markers) out[key] = std::move(marker);
  return out;
}

// Carries no counts or warnings, since the stored schedule is not read for it.
nlohmann::json cached_open_reply(int64_t dataset_id, int64_t project_id) {
  return wire::wire_json(CachedOpen{.dataset_id = dataset_id, .project_id = project_id});
}

nlohmann::json disconnected_reply() { return wire::wire_json(Disconnected{}); }

// Takes both parts as finished JSON by value, so a caller that moves its lists in avoids a copy at
// the call.
nlohmann::json live_project_list(nlohmann::json projects, nlohmann::json loaded) {
  return wire::wire_json(LiveProjectList{.projects = std::move(projects), .loaded = std::move(loaded)});
}

}  // namespace norvo::core
