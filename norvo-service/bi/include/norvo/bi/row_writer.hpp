#pragma once
// Cells and rows of the BI tables, and the one writer that replaces a project's rows of a table.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "norvo/base/sqlite.hpp"
#include "norvo/text/datetime.hpp"
#include "norvo/text/result.hpp"

namespace norvo::bi {

struct BiNull {
  bool operator==(const BiNull&) const = default;
};

// One cell: null, text, integer, real, date-time or boolean. The section that builds a row picks the
// variant that matches the column's type; the writer does not check it.
//   text: stored as it is; integer: INTEGER; real: REAL, NULL when not finite;
//   date-time: TEXT "%Y-%m-%d %H:%M:%S" (fraction dropped); boolean: INTEGER 1 or 0.
using BiValue = std::variant<BiNull, std::string, int64_t, double, LocalDateTime, bool>;

// The cells of one row after `pk`, in catalogue column order; missing trailing cells are null.
using BiRow = std::vector<BiValue>;

// What the writer works in during one publish.
struct BiWriteContext {
  std::string pk;
  base::Db* db = nullptr;                      // inside the publish's open transaction
  std::map<std::string, uint64_t> row_counts;  // rows written by the last write of each table
};

// Replaces the context project's rows of the table by `rows`, in their order, inside the caller's
// transaction. Fails with "unknown table {name}", "{table}: expected {n} values, got {m}" for an
// over-long row, or SQLite's error; the count is recorded only on success.
Status bi_write_table_rows(BiWriteContext& context, std::string_view table, std::vector<BiRow> rows);

// Binds one cell to a statement parameter as the writer stores it.
Status bi_bind_value(base::Statement& statement, int index, const BiValue& value);

}  // namespace norvo::bi
