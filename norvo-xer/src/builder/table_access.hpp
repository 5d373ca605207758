#pragma once
// Reading the XER-named tables in the builder: finding a table by name and fetching fields by name,
// each field name looked up once per table rather than once per row.
#include <cstddef>
#include <optional>
#include <string_view>

#include "norvo/xer/reader.hpp"
#include "norvo/xer/table.hpp"

namespace norvo::builder {

// The first table whose name is exactly `name`, or none.
inline const XerTable* find_table(const XerFile& file, std::string_view name) {
  for (const auto& t : file.tables)
    if (t.name == name) return &t;
  return nullptr;
}

// A field of one table, located by name once. value(row) is what xer_row_field(row, name) gives:
// the text at the field's position (the later one for a name given twice), the empty text for a field
// the table lacks or a row too short.
class Column {
 public:
  Column(const XerTable& table, std::string_view name) : position_(table.field_position(name)) {}
  std::string_view value(const XerRow& row) const { return position_ ? row[*position_] : std::string_view{}; }

 private:
  std::optional<std::size_t> position_;
};

}  // namespace norvo::builder
