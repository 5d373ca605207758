#pragma once
// Datasets in the store: one imported schedule as a gzip-compressed JSON payload, a row of
// facts about its source and one row per P6 project. The caller holds the store's lock.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "norvo/core/store.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/text/result.hpp"
#include "norvo/wire/stored_records.hpp"

namespace norvo::core {

struct Service;

using wire::DatasetProjectRow;
using wire::DatasetRecord;

// The payload of a schedule: compact JSON, gzip level 1, plain header.
Result<std::vector<uint8_t>> encode_schedule_payload(const Schedule& schedule);
// The schedule of a payload: gzip decompressed whole, then read (only white space may follow).
Result<Schedule> decode_schedule_payload(std::span<const uint8_t> payload);

// The data date form of dataset_projects: "YYYY-MM-DD HH:MM:SS", with a fraction only when
// it is not zero.
std::string data_date_text(const LocalDateTime& value);

Result<std::optional<int64_t>> store_find_original_by_sha256(Store& store, std::string_view sha256);
// Inserting or rewriting a dataset also records its projects' key aliases (project_key_aliases.hpp).
Result<int64_t> store_insert_dataset(Store& store, std::string_view kind, std::string_view name,
                                     const Schedule& schedule, std::optional<int64_t> parent_dataset_id);
// As store_insert_dataset with a payload already encoded by encode_schedule_payload, so that
// a caller can compress before it takes the store's lock.
Result<int64_t> store_insert_dataset_encoded(Store& store, std::string_view kind, std::string_view name,
                                             const Schedule& schedule, std::span<const uint8_t> payload,
                                             std::optional<int64_t> parent_dataset_id);
Status store_set_source_key(Store& store, int64_t dataset_id, std::string_view source_key);
Result<std::optional<int64_t>> store_dataset_by_source_key(Store& store, std::string_view source_key);
Result<std::vector<DatasetRecord>> store_list_datasets(Store& store);
Result<Schedule> store_load_schedule(Store& store, int64_t dataset_id);
Status store_delete_dataset(Store& store, int64_t dataset_id);

// Replaces a dataset's schedule (payload, imported_at, P6 version and project rows; its identity, name,
// kind and source stay), then drops it from the dataset cache. The payload is compressed before the
// store's lock is taken and the cache is emptied after it is released. Fails with "dataset {id} not
// found" when there is no such dataset. This is the one way to rewrite a dataset.
Status replace_dataset(Service& service, int64_t dataset_id, const Schedule& schedule);

// Every dataset, newest first (store_list_datasets), the store's lock taken for the listing alone: the
// caller does not hold it.
Result<std::vector<DatasetRecord>> stored_datasets(Service& service);

// Command list_datasets: every dataset as a DatasetRecord, newest first.
Result<nlohmann::json> list_datasets(Service& service);
// Command delete_dataset (argument datasetId): deletes the dataset, then withdraws its Power BI
// publications and drops it from the dataset cache; answers {"deleted": id}.
Result<nlohmann::json> delete_dataset(Service& service, const nlohmann::json& args);

}  // namespace norvo::core
