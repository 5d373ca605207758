#pragma once
// The dataset cache: the last loaded schedules, shared read-only.
#include <cstdint>
#include <memory>

#include "norvo/analytics/activity_detail.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/text/result.hpp"

namespace norvo::core {

struct Service;

inline constexpr size_t kDatasetCacheCapacity = 3;

// The dataset's schedule from the cache when the entry was read at the dataset's current write
// revision, else from the store (then cached; a fourth entry empties the cache first). Never holds
// the cache's and the store's lock together.
Result<std::shared_ptr<const Schedule>> load_dataset(Service& service, int64_t dataset_id);

// As load_dataset, with the store's write revision of the payload the schedule was read from.
struct LoadedDataset {
  std::shared_ptr<const Schedule> schedule;
  uint64_t revision = 0;
};
Result<LoadedDataset> load_dataset_revision(Service& service, int64_t dataset_id);

// As load_dataset, with the positions the one-activity detail looks its records up by. The index is
// built on the first ask for a cached entry and kept with it until the entry goes; a schedule that was
// read but not cached (the dataset changed meanwhile) comes with an index of its own.
struct DetailDataset {
  std::shared_ptr<const Schedule> schedule;
  std::shared_ptr<const analytics::ActivityDetailIndex> index;
};
Result<DetailDataset> load_dataset_for_detail(Service& service, int64_t dataset_id);

// The store's current write revision of a dataset (without the store's lock).
Result<uint64_t> current_dataset_revision(Service& service, int64_t dataset_id);

// Drops one entry; called after a dataset is deleted or replaced (replace_dataset does). Holders keep
// their share.
void remove_cached_dataset(Service& service, int64_t dataset_id);

}  // namespace norvo::core
