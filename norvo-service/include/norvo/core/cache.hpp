#pragma once
// The dataset cache: the last loaded schedules, shared read-only.
#include <cstdint>
#include <memory>

#include "norvo/model/schedule.hpp"
#include "norvo/text/result.hpp"

namespace norvo::core {

struct Service;

inline constexpr size_t kDatasetCacheCapacity = 3;

// The dataset's schedule from the cache, else from the store (then cached; a fourth entry
// empties the cache first). Never holds the cache's and the store's lock together.
Result<std::shared_ptr<const Schedule>> load_dataset(Service& service, int64_t dataset_id);

// Drops one entry; called after a dataset is deleted or replaced. Holders keep their share.
void remove_cached_dataset(Service& service, int64_t dataset_id);

}  // namespace norvo::core
