#pragma once
// The labels of a dataset and of an engine run, as lists and run records show them.
#include <cstdint>
#include <string>
#include <vector>

#include "norvo/text/result.hpp"
#include "norvo/wire/stored_records.hpp"

namespace norvo::core {

struct Service;

// "{short name} · {source} · {imported_at}"; takes the store's lock for the listing.
Result<std::string> dataset_label(Service& service, int64_t dataset_id, int64_t project_id);
// The same from a listing the caller made (stored_datasets), so that a command that labels many
// projects lists the datasets once. Fails with "dataset {id} not found" when the listing lacks it.
Result<std::string> dataset_label(const std::vector<wire::DatasetRecord>& datasets, int64_t dataset_id,
                                  int64_t project_id);
// "Current (engine) · {dataset label}", the label part empty when the dataset label fails.
std::string run_label(Service& service, int64_t dataset_id, int64_t project_id);

}  // namespace norvo::core
