/*
 * Describes as text where a table cell came from, or gives nothing when no origin is known.
 */
#include "norvo/xer/row_origins.hpp"

#include "norvo/text/number.hpp"

namespace norvo {

std::optional<std::string> TableOrigins::place(std::size_t row, std::size_t field) const {
  if (row >= rows.size()) return std::nullopt;
  const RowOrigin& origin = rows[row];
  if (origin.kind >= kinds.size()) return std::nullopt;
  const ObjectKind& kind = kinds[origin.kind];
  if (field >= kind.fields.size() || kind.fields[field].empty()) return std::nullopt;
  // Object numbers are stored from 0 and shown from 1: 4 reads as 5.
  return kind.name + " " + uint_text(uint64_t{origin.object} + 1) + ", " + kind.fields[field];
}

}  // namespace norvo
