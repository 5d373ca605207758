/*
 * Locates the BI database and CSV folders and opens the database ready for a publish. Opening
 * creates the folders and file, sets up the connection, runs the schema text generated from the
 * catalogue, then adds columns an older file lacks. Each step can be run again on an existing
 * database, so opening also serves as the upgrade.
 */
#include "norvo/bi/bi_database.hpp"

#include <set>
#include <system_error>

#include <sqlite3.h>

#include "norvo/base/file_write.hpp"
#include "norvo/bi/catalogue.hpp"
#include "norvo/text/number.hpp"

namespace norvo::bi {

std::filesystem::path bi_folder(const std::filesystem::path& data_dir) { return data_dir / "powerbi"; }

std::filesystem::path bi_db_path(const std::filesystem::path& data_dir) { return bi_folder(data_dir) / "norvo-bi.db"; }

std::filesystem::path bi_data_path(const std::filesystem::path& data_dir, std::string_view folder) {
  return bi_folder(data_dir) / "data" / std::filesystem::path(std::string(folder));
}

// Dataset 12 and project 345 give "12-345", the pk value that ties a project's rows together
// across the tables.
std::string bi_project_key(int64_t dataset_id, int64_t project_id) {
  std::string key;
  append_int(key, dataset_id);
  key += '-';
  append_int(key, project_id);
  return key;
}

// The indexes run before add_missing_columns, so an index on a newly added column would fail on an
// existing file.
std::string bi_schema_sql() {
  std::string sql =
      "CREATE TABLE IF NOT EXISTS bi_published (pk TEXT PRIMARY KEY, dataset_id INTEGER NOT NULL, project_id "
      "INTEGER NOT NULL, project_code TEXT, synced_at TEXT, sections TEXT);\n";
  for (const auto& table : bi_catalogue()) {
    sql += "CREATE TABLE IF NOT EXISTS ";
    sql += table.name;
    sql += " (";
    bool first = true;
    for (const auto& column : table.columns) {
      if (!first) sql += ", ";
      first = false;
      sql += column.name;
      sql += ' ';
      sql += bi_declared_type(column.type);
    }
    sql += ");\n";
    sql += "CREATE INDEX IF NOT EXISTS ix_";
    sql += table.name;
    sql += "_pk ON ";
    sql += table.name;
    sql += "(pk);\n";
  }
  // The denormalising updates of a publish look activities up by (pk, activity_id); without this
  // index each of them is a scan of the project's activities per row.
  sql += "CREATE INDEX IF NOT EXISTS ix_activities_pk_activity ON activities(pk, activity_id);\n";
  return sql;
}

namespace {

Status add_missing_columns(base::Db& db, const BiTableDef& table) {
  std::set<std::string> present;
  {
    // LIMIT 0 yields the column names without reading a row, and the inner block ends the probe
    // before the table is altered.
    auto probe = db.prepare("SELECT * FROM " + std::string(table.name) + " LIMIT 0");
    if (!probe) return probe.take_error();
    for (int i = 0; i < probe->column_count(); ++i) present.insert(probe->column_name(i));
  }
  // ALTER TABLE appends, so an upgraded file's column order can differ from the catalogue's. After
  // a failure, the next open resumes with whatever is still missing.
  for (const auto& column : table.columns) {
    if (present.count(std::string(column.name))) continue;
    auto st = db.exec("ALTER TABLE " + std::string(table.name) + " ADD COLUMN " + std::string(column.name));
    if (!st) return st;
  }
  return ok_status();
}

}  // namespace

Result<base::Db> bi_open_database(const std::filesystem::path& path) {
  if (path.has_parent_path())
    if (Status st = base::create_private_folders(path.parent_path()); !st) return st.take_error();
  // Created 0600 before SQLite opens it: its -wal and -shm files take the database's mode.
  if (Status st = base::create_private_file(path); !st) return st.take_error();
  // NOMUTEX leaves out SQLite's connection lock, so two threads must not use this handle at once.
  auto db =
      base::Db::open(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX);
  if (!db) return db.take_error();
  // Set before the WAL switch and schema, which can meet another connection's lock; they then wait
  // up to five seconds.
  if (auto st = db->set_busy_timeout(5000); !st) return st.take_error();
  if (auto st = db->exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"); !st) return st.take_error();
  if (auto st = db->exec(bi_schema_sql()); !st) return st.take_error();
  for (const auto& table : bi_catalogue())
    if (auto st = add_missing_columns(*db, table); !st) return st.take_error();
  return db;
}

}  // namespace norvo::bi
