#pragma once
// Small operations of the service core that other subsystems call: row readers and
// conversions. They keep no state and take no lock.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "norvo/base/sqlite.hpp"
#include "norvo/model/relationship.hpp"
#include "norvo/wire/stored_records.hpp"

namespace norvo::core {

// One cell as text: NULL gives "", an integer its digits, a real its shortest decimal form,
// text or blob their bytes read as UTF-8 with replacement characters.
std::string sql_value_text(const base::Statement& row, int index);

// The datasets whose source key starts with the prefix, in list order, as pairs of the rest of
// the key and {"datasetId", "loadedAt"}.
std::vector<std::pair<std::string, nlohmann::json>> loaded_dataset_markers(
    const std::vector<wire::DatasetRecord>& datasets, std::string_view prefix);

}  // namespace norvo::core
