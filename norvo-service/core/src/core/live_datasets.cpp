#include "norvo/core/live_datasets.hpp"

#include <algorithm>

#include "norvo/core/datasets.hpp"
#include "norvo/core/helpers.hpp"
#include "norvo/core/service.hpp"
#include "norvo/wire/reply_values.hpp"

namespace norvo::core {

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
      if (Status st = store_set_source_key(**store, *id, source_key); !st) return st.take_error();
      dataset_id = *id;
    }
  }
  if (existing) {
    dataset_id = *existing;
    if (Status st = replace_dataset(service, dataset_id, schedule); !st) return st.take_error();
  }
  nlohmann::json out = nlohmann::json::object();
  wire::json_field_i64(out, "datasetId", dataset_id);
  wire::json_field_i64(out, "projectId", project_id);
  wire::json_field_bool(out, "refreshed", existing.has_value());
  wire::json_field_bool(out, "cached", false);
  out["loadMs"] = wire::json_number(load_ms);
  wire::json_field_u64(out, "activities", schedule.activities.size());
  wire::json_field_u64(out, "relationships", schedule.relationships.size());
  out["warnings"] = wire::json_string_array(schedule.warnings);
  return out;
}

Result<nlohmann::json> mark_loaded_projects(Service& service, std::string_view prefix) {
  std::vector<DatasetRecord> datasets;
  {
    auto store = service.store.lock();
    if (!store) return store.take_error();
    auto listed = store_list_datasets(**store);
    if (!listed) return listed.take_error();
    datasets = std::move(listed).value();
  }
  // The list is newest first; after a stable sort by key the last pair of a key is its oldest dataset,
  // and that one names the project.
  auto markers = loaded_dataset_markers(datasets, prefix);
  std::stable_sort(markers.begin(), markers.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  nlohmann::json out = nlohmann::json::object();
  for (auto& [key, marker] : markers) out[key] = std::move(marker);
  return out;
}

nlohmann::json cached_open_reply(int64_t dataset_id, int64_t project_id) {
  nlohmann::json out = nlohmann::json::object();
  wire::json_field_i64(out, "datasetId", dataset_id);
  wire::json_field_i64(out, "projectId", project_id);
  wire::json_field_bool(out, "refreshed", false);
  wire::json_field_bool(out, "cached", true);
  return out;
}

}  // namespace norvo::core
