/*
 * Replaces one project's rows in one BI table. The writer looks the table up in the catalogue,
 * deletes the rows stored under context.pk, then inserts the new ones through a single prepared
 * statement, using bi_bind_value for each cell. It opens no transaction of its own, so an error
 * can return after the delete and some inserts have run, and undoing them is up to the caller.
 */
#include "norvo/bi/row_writer.hpp"

#include <cmath>

#include "norvo/bi/catalogue.hpp"
#include "norvo/text/datetime_text.hpp"
#include "norvo/text/number.hpp"

namespace norvo::bi {

Status bi_bind_value(base::Statement& statement, int index, const BiValue& value) {
  struct Binder {
    base::Statement& s;
    int i;
    Status operator()(const BiNull&) const { return s.bind(i, base::sql_null); }
    Status operator()(const std::string& text) const { return s.bind(i, std::string_view(text)); }
    Status operator()(int64_t v) const { return s.bind(i, v); }
    // NaN and infinities are stored as NULL.
    Status operator()(double v) const { return std::isfinite(v) ? s.bind(i, v) : s.bind(i, base::sql_null); }
    Status operator()(const LocalDateTime& t) const {
      LocalDateTime whole = t;
      // Fractions of a second are cleared on a copy before the time is turned into text.
      whole.nanosecond = 0;
      return s.bind(i, storage_datetime_text(whole));
    }
    Status operator()(bool v) const { return s.bind(i, static_cast<int64_t>(v ? 1 : 0)); }
  };
  return std::visit(Binder{statement, index}, value);
}

Status bi_write_table_rows(BiWriteContext& context, std::string_view table_name, std::vector<BiRow> rows) {
  const BiTableDef* table = bi_find_table(table_name);
  if (!table) return Error("unknown table " + std::string(table_name));
  // The SQL uses the name from the catalogue entry, not the caller's text.
  const std::string name(table->name);
  {
    auto del = context.db->prepare("DELETE FROM " + name + " WHERE pk=?1");
    if (!del) return del.take_error();
    if (auto st = del->bind(1, std::string_view(context.pk)); !st) return st;
    if (auto st = del->run(); !st) return st;
  }
  const size_t n = table->columns.size();
  std::string sql = "INSERT INTO " + name + " (";
  std::string params;
  for (size_t i = 0; i < n; ++i) {
    if (i) {
      sql += ',';
      params += ',';
    }
    sql += table->columns[i].name;
    params += '?';
    append_uint(params, i + 1);
  }
  sql += ") VALUES (" + params + ")";
  auto insert = context.db->prepare(sql);
  if (!insert) return insert.take_error();
  for (const auto& row : rows) {
    // Column 0 is the key, so a row may hold at most n - 1 values. With 4 columns, a row of 2
    // values fills ?2 and ?3 and leaves ?4 NULL, while a row of 4 is rejected.
    if (row.size() >= n) {
      std::string message = name + ": expected ";
      append_uint(message, n - 1);
      message += " values, got ";
      append_uint(message, row.size());
      return Error(std::move(message));
    }
    if (auto st = insert->reset(); !st) return st;
    if (auto st = insert->bind(1, std::string_view(context.pk)); !st) return st;
    for (size_t i = 1; i < n; ++i) {
      const int index = static_cast<int>(i + 1);
      // Each parameter is bound again for each row, padding included, so no value carries over
      // from the row before.
      auto st = i - 1 < row.size() ? bi_bind_value(*insert, index, row[i - 1]) : insert->bind(index, base::sql_null);
      if (!st) return st;
    }
    if (auto st = insert->run(); !st) return st;
  }
  // Set only once all rows are in, so a failed write does not update the count.
  context.row_counts[name] = rows.size();
  return ok_status();
}

}  // namespace norvo::bi
