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

namespace {

// The cache's entry of the dataset, else the schedule read from the store and cached; an entry read
// from the store but not cached has no detail index slot.
Result<CachedSchedule> load_entry(Service& service, int64_t dataset_id) {
  uint64_t removals_before = 0;
  {
    auto cache = service.dataset_cache.lock();
    if (!cache) return cache.take_error();
    auto it = (*cache)->entries.find(dataset_id);
    if (it != (*cache)->entries.end()) {
      // An entry read before the dataset's last write is stale, whoever wrote it.
      if (it->second.revision == service.dataset_revisions->current(dataset_id)) return it->second;
      (*cache)->entries.erase(it);
    }
    auto r = (*cache)->removals.find(dataset_id);
    if (r != (*cache)->removals.end()) removals_before = r->second;
  }
  CachedSchedule out;
  {
    auto store = service.store.lock();
    if (!store) return store.take_error();
    auto loaded = store_load_schedule(**store, dataset_id);
    if (!loaded) return loaded.take_error();
    out.revision = (*store)->dataset_revision(dataset_id);
    out.schedule = std::make_shared<const Schedule>(std::move(loaded).value());
  }
  auto slot = std::make_shared<DetailIndexSlot>();
  auto cache = service.dataset_cache.lock();
  if (!cache) return cache.take_error();
  // A removal since the store was read means the dataset changed meanwhile: hand out what
  // was read but do not cache it.
  auto r = (*cache)->removals.find(dataset_id);
  uint64_t removals_now = r == (*cache)->removals.end() ? 0 : r->second;
  if (removals_now == removals_before) {
    out.detail_index = std::move(slot);
    if ((*cache)->entries.size() >= kDatasetCacheCapacity) (*cache)->entries.clear();
    (*cache)->entries[dataset_id] = out;
  }
  return out;
}

}  // namespace

Result<LoadedDataset> load_dataset_revision(Service& service, int64_t dataset_id) {
  auto entry = load_entry(service, dataset_id);
  if (!entry) return entry.take_error();
  return LoadedDataset{std::move(entry->schedule), entry->revision};
}

Result<DetailDataset> load_dataset_for_detail(Service& service, int64_t dataset_id) {
  auto entry = load_entry(service, dataset_id);
  if (!entry) return entry.take_error();
  const Schedule& schedule = *entry->schedule;
  if (!entry->detail_index) return DetailDataset{entry->schedule, analytics::build_activity_detail_index(schedule)};
  // Built outside the cache's lock: the slot is the entry's own and outlives its removal.
  DetailIndexSlot& slot = *entry->detail_index;
  std::call_once(slot.built, [&] { slot.index = analytics::build_activity_detail_index(schedule); });
  return DetailDataset{entry->schedule, slot.index};
}

void remove_cached_dataset(Service& service, int64_t dataset_id) {
  auto cache = service.dataset_cache.lock();
  if (!cache) return;
  (*cache)->entries.erase(dataset_id);
  ++(*cache)->removals[dataset_id];
}

}  // namespace norvo::core
