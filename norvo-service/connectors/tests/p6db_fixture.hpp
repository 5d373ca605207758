#pragma once
// Test support: standalone P6 databases built for real, from SQL scripts or from an XER file.
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "norvo/base/sqlite.hpp"
#include "norvo/xer/reader.hpp"

namespace norvo::connectors::testing {

// Runs the script into a new database file.
inline Status make_db(const std::filesystem::path& path, const std::string& script) {
  auto db = base::Db::open(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (!db) return db.take_error();
  return db->exec(script);
}

// Whether a column of an XER table holds ids or numbers (NUMERIC affinity), as P6's own schema does.
inline bool numeric_column(std::string_view name) {
  for (std::string_view end : {"_id", "_num", "_cnt", "_qty", "_cost", "_pct", "_units", "_rate", "_per_hr", "_hr"})
    if (name.size() >= end.size() && name.substr(name.size() - end.size()) == end) return true;
  return name.find("_qty") != std::string_view::npos || name.find("_cost") != std::string_view::npos ||
         name.find("_hr_cnt") != std::string_view::npos || name.find("cost_per") != std::string_view::npos;
}

// Writes every table of the XER file into one SQLite table of the same name; empty values are NULL.
inline Status write_xer_as_sqlite(std::string_view xer_bytes, const std::filesystem::path& path) {
  auto file = read_xer_tables(xer_bytes);
  if (!file) return file.take_error();
  auto db = base::Db::open(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (!db) return db.take_error();
  if (auto s = db->exec("BEGIN"); !s) return s;
  for (const XerTable& t : file->tables) {
    std::string create = "CREATE TABLE \"" + t.name + "\" (";
    std::string insert = "INSERT INTO \"" + t.name + "\" VALUES (";
    const auto& fields = t.fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
      create += (i ? ", \"" : "\"") + fields[i] + "\"" + (numeric_column(fields[i]) ? " NUMERIC" : " TEXT");
      insert += i ? ", ?" + std::to_string(i + 1) : "?1";
    }
    if (auto s = db->exec(create + ")"); !s) return s;
    auto st = db->prepare(insert + ")");
    if (!st) return st.take_error();
    for (const auto& row : t.rows()) {
      for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string_view v = xer_row_field(row, fields[i]);
        auto b = v.empty() ? st->bind(static_cast<int>(i + 1), base::sql_null) : st->bind(static_cast<int>(i + 1), v);
        if (!b) return b;
      }
      if (auto s = st->run(); !s) return s;
      if (auto s = st->reset(); !s) return s;
    }
  }
  return db->exec("COMMIT");
}

}  // namespace norvo::connectors::testing
