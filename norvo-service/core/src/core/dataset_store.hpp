#pragma once
// The store's raw rewrite of a dataset, internal to the service core: outside the core, datasets are
// rewritten through replace_dataset (datasets.hpp), which also drops the dataset cache's entry.
#include <cstdint>
#include <span>

#include "norvo/core/store.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/text/result.hpp"

namespace norvo::core {

// Rewrites the payload (already encoded by encode_schedule_payload), imported_at, the P6 version and
// the project rows in one transaction and bumps the dataset's write revision. The caller holds the
// store's lock. Fails with "dataset {id} not found" when there is no such dataset.
Status store_replace_dataset_encoded(Store& store, int64_t dataset_id, const Schedule& schedule,
                                     std::span<const uint8_t> payload);

}  // namespace norvo::core
