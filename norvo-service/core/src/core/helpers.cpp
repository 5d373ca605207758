/*
 * Turns a database cell into text and picks out, by the start of their source key, the datasets
 * that came from one live source.
 */
#include "norvo/core/helpers.hpp"

#include <cmath>
#include <limits>

#include "norvo/text/number.hpp"
#include "norvo/text/unicode.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::core {
namespace {

// A stored dataset read from a live source.
struct LoadedMarker {
  int64_t dataset_id = 0;
  std::string loaded_at;
};

}  // namespace
}  // namespace norvo::core

namespace norvo::records {

template <>
struct Record<core::LoadedMarker> {
  using T = core::LoadedMarker;
  static constexpr std::string_view name = "LoadedMarker";
  static constexpr auto fields =
      std::make_tuple(wire::required("datasetId", &T::dataset_id), wire::required("loadedAt", &T::loaded_at));
};

}  // namespace norvo::records

namespace norvo::core {

namespace {

// The shortest decimal form; a whole number keeps no fraction ("3").
std::string shortest_real(double v) { return std::isnan(v) ? "NaN" : plain_number_text(v); }

}  // namespace

// Null gives an empty string, the same as empty text, and a whole real such as 3.0 gives "3", the
// same as an integer, so the result does not tell the cell's type. Text and blobs are both decoded
// as UTF-8 without failing on bad bytes.
std::string sql_value_text(const base::Statement& row, int index) {
  switch (row.column_type(index)) {
    case base::CellType::Null:
      return std::string();
    case base::CellType::Integer:
      return std::to_string(row.raw_int(index));
    case base::CellType::Real:
      return shortest_real(row.raw_real(index));
    case base::CellType::Text:
    case base::CellType::Blob:
      return decode_utf8_lossy(row.raw_bytes(index));
  }
  return std::string();
}

std::vector<std::pair<std::string, nlohmann::json>> loaded_dataset_markers(
    const std::vector<wire::DatasetRecord>& datasets, std::string_view prefix) {
  std::vector<std::pair<std::string, nlohmann::json>> out;
  for (const auto& d : datasets) {
    // A dataset without a source key is skipped. For prefix "eppm:host|prod|" the key
    // "eppm:host|prod|4021" is kept as "4021"; input order and repeated keys are preserved.
    if (!d.source_key || !std::string_view(*d.source_key).starts_with(prefix)) continue;
    out.emplace_back(d.source_key->substr(prefix.size()),
                     wire::wire_json(LoadedMarker{.dataset_id = d.id, .loaded_at = d.imported_at}));
  }
  return out;
}

}  // namespace norvo::core
