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

#include "norvo/core/sqlite.hpp"
#include "norvo/model/relationship.hpp"
#include "norvo/wire/stored_records.hpp"

namespace norvo::core {

// One cell as text: NULL gives "", an integer its digits, a real its shortest decimal form,
// text or blob their bytes read as UTF-8 with replacement characters.
std::string sql_value_text(const Statement& row, int index);
// The cell as sql_value_text writes it; none when the index is beyond the row or the text is empty.
std::optional<std::string> sql_cell_text_opt(const Statement& row, int index);
// One cell as an integer: integers unchanged; reals truncated toward zero, saturating, NaN 0;
// text parsed whole as a decimal integer (optional sign, no blanks); NULL and blobs none.
std::optional<int64_t> sql_value_integer(const Statement& row, int index);

// The two-letter code of a relationship kind: "FS", "SS", "FF", "SF".
std::string relationship_kind_display(RelationshipKind kind);

// The datasets whose source key starts with the prefix, in list order, as pairs of the rest of
// the key and {"datasetId", "loadedAt"}.
std::vector<std::pair<std::string, nlohmann::json>> loaded_dataset_markers(
    const std::vector<wire::DatasetRecord>& datasets, std::string_view prefix);

}  // namespace norvo::core
