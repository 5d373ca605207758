#include "norvo/core/cache.hpp"

#include "norvo/core/datasets.hpp"
#include "norvo/core/service.hpp"

namespace norvo::core {

Result<std::shared_ptr<const Schedule>> load_dataset(Service& service, int64_t dataset_id) {
  auto loaded = load_dataset_revision(service, dataset_id);
  if (!loaded) return loaded.take_error();
  return std::move(loaded->schedule);
}

Result<uint64_t> current_dataset_revision(Service& service, int64_t dataset_id) {
  return service.dataset_revisions->current(dataset_id);
}

Result<LoadedDataset> load_dataset_revision(Service& service, int64_t dataset_id) {
  uint64_t removals_before = 0;
  {
    auto cache = service.dataset_cache.lock();
    if (!cache) return cache.take_error();
    auto it = (*cache)->entries.find(dataset_id);
    if (it != (*cache)->entries.end()) {
      // An entry read before the dataset's last write is stale, whoever wrote it.
      if (it->second.revision == service.dataset_revisions->current(dataset_id))
        return LoadedDataset{it->second.schedule, it->second.revision};
      (*cache)->entries.erase(it);
    }
    auto r = (*cache)->removals.find(dataset_id);
    if (r != (*cache)->removals.end()) removals_before = r->second;
  }
  LoadedDataset out;
  {
    auto store = service.store.lock();
    if (!store) return store.take_error();
    auto loaded = store_load_schedule(**store, dataset_id);
    if (!loaded) return loaded.take_error();
    out.revision = (*store)->dataset_revision(dataset_id);
    out.schedule = std::make_shared<const Schedule>(std::move(loaded).value());
  }
  auto cache = service.dataset_cache.lock();
  if (!cache) return cache.take_error();
  // A removal since the store was read means the dataset changed meanwhile: hand out what
  // was read but do not cache it.
  auto r = (*cache)->removals.find(dataset_id);
  uint64_t removals_now = r == (*cache)->removals.end() ? 0 : r->second;
  if (removals_now == removals_before) {
    if ((*cache)->entries.size() >= kDatasetCacheCapacity) (*cache)->entries.clear();
    (*cache)->entries[dataset_id] = CachedSchedule{out.schedule, out.revision};
  }
  return out;
}

void remove_cached_dataset(Service& service, int64_t dataset_id) {
  auto cache = service.dataset_cache.lock();
  if (!cache) return;
  (*cache)->entries.erase(dataset_id);
  ++(*cache)->removals[dataset_id];
}

}  // namespace norvo::core
