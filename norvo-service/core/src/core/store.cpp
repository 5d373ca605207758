#include "norvo/core/store.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <system_error>

#include "norvo/base/file_write.hpp"
#include "norvo/text/path_text.hpp"
#include "wal_checkpoints.hpp"

namespace norvo::core {

// A new store takes pages of 32 KiB: a payload of a megabyte is then a few dozen pages in the log and in the
// database instead of a few hundred, each written, summed and copied at the checkpoint one by one. The setting
// only counts before the first table is made: a store made with other pages keeps them.
const char* const kSchemaSql =
    "PRAGMA page_size=32768;"
    "PRAGMA journal_mode=WAL;"
    "PRAGMA foreign_keys=ON;"
    "CREATE TABLE IF NOT EXISTS meta ("
    " key TEXT PRIMARY KEY,"
    " value TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS datasets ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " kind TEXT NOT NULL CHECK (kind IN ('original','baseline','scenario')),"
    " name TEXT NOT NULL,"
    " source_kind TEXT NOT NULL,"
    " file_name TEXT,"
    " sha256 TEXT,"
    " imported_at TEXT NOT NULL,"
    " p6_version TEXT,"
    " parent_dataset_id INTEGER REFERENCES datasets(id),"
    " payload BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS dataset_projects ("
    " dataset_id INTEGER NOT NULL REFERENCES datasets(id) ON DELETE CASCADE,"
    " project_id INTEGER NOT NULL,"
    " short_name TEXT NOT NULL,"
    " name TEXT,"
    " activity_count INTEGER NOT NULL,"
    " data_date TEXT,"
    " PRIMARY KEY (dataset_id, project_id));"
    "CREATE TABLE IF NOT EXISTS simulation_runs ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " run_type TEXT NOT NULL,"
    " dataset_id INTEGER NOT NULL REFERENCES datasets(id) ON DELETE CASCADE,"
    " project_id INTEGER NOT NULL,"
    " scenario_id INTEGER,"
    " created_at TEXT NOT NULL,"
    " user TEXT,"
    " engine_version TEXT NOT NULL,"
    " seed INTEGER,"
    " iterations INTEGER,"
    " elapsed_ms REAL NOT NULL,"
    " params TEXT NOT NULL,"
    " summary TEXT NOT NULL,"
    " results BLOB);"
    "CREATE TABLE IF NOT EXISTS settings ("
    " key TEXT PRIMARY KEY,"
    " value TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS baselines ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " project_key TEXT NOT NULL,"
    " dataset_id INTEGER NOT NULL REFERENCES datasets(id) ON DELETE CASCADE,"
    " project_id INTEGER NOT NULL,"
    " name TEXT NOT NULL,"
    " version INTEGER NOT NULL,"
    " approved INTEGER NOT NULL DEFAULT 0,"
    " origin TEXT NOT NULL,"
    " notes TEXT,"
    " created_at TEXT NOT NULL,"
    " created_by TEXT,"
    " source_label TEXT);"
    "CREATE INDEX IF NOT EXISTS ix_baselines_key ON baselines(project_key);"
    "CREATE TABLE IF NOT EXISTS scenarios ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " project_key TEXT NOT NULL,"
    " dataset_id INTEGER NOT NULL REFERENCES datasets(id) ON DELETE CASCADE,"
    " project_id INTEGER NOT NULL,"
    " kind TEXT NOT NULL,"
    " name TEXT NOT NULL,"
    " description TEXT,"
    " payload TEXT NOT NULL,"
    " version INTEGER NOT NULL,"
    " created_at TEXT NOT NULL,"
    " updated_at TEXT NOT NULL,"
    " created_by TEXT,"
    " last_summary TEXT);"
    "CREATE INDEX IF NOT EXISTS ix_scenarios_key ON scenarios(project_key);"
    "CREATE TABLE IF NOT EXISTS risks ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " project_key TEXT NOT NULL,"
    " payload TEXT NOT NULL,"
    " created_at TEXT NOT NULL,"
    " updated_at TEXT NOT NULL,"
    " created_by TEXT);"
    "CREATE INDEX IF NOT EXISTS ix_risks_key ON risks(project_key);"
    "CREATE TABLE IF NOT EXISTS project_key_aliases ("
    " alias TEXT PRIMARY KEY,"
    " project_key TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS scenario_versions ("
    " scenario_id INTEGER NOT NULL REFERENCES scenarios(id) ON DELETE CASCADE,"
    " version INTEGER NOT NULL,"
    " saved_at TEXT NOT NULL,"
    " saved_by TEXT,"
    " name TEXT NOT NULL,"
    " payload TEXT NOT NULL,"
    " PRIMARY KEY (scenario_id, version));";

uint64_t DatasetRevisions::current(int64_t dataset_id) const {
  std::lock_guard lock(lock_);
  auto it = revisions_.find(dataset_id);
  return it == revisions_.end() ? 0 : it->second;
}

void DatasetRevisions::note_written(int64_t dataset_id) {
  std::lock_guard lock(lock_);
  revisions_[dataset_id] = ++next_;
}

namespace {

// The log is checkpointed once it holds this many bytes of pages (SQLite's own threshold at its page size).
constexpr int64_t kCheckpointLogBytes = int64_t{4} << 20;

// The pages of the store's log that make kCheckpointLogBytes, at the page size of its database.
int checkpoint_pages(base::Db& db) {
  constexpr int kSqliteDefault = 1000;
  const auto size = base::query_int(db, "PRAGMA page_size", std::nullopt);
  if (!size || *size <= 0) return kSqliteDefault;
  return static_cast<int>(std::max<int64_t>(1, kCheckpointLogBytes / *size));
}

// The column and its index come in one transaction: a crash between them cannot leave the column
// without its index (the column's presence is what says the migration is done).
Status migrate_source_key(base::Db& db) {
  auto tx = base::Transaction::begin(db);
  if (!tx) return tx.take_error();
  bool has_column = false;
  {
    auto stmt = db.prepare("SELECT * FROM datasets LIMIT 0");
    if (!stmt) return stmt.take_error();
    for (int i = 0; i < stmt->column_count(); ++i)
      if (stmt->column_name(i) == "source_key") has_column = true;
  }
  if (!has_column) {
    if (Status st = db.exec("ALTER TABLE datasets ADD COLUMN source_key TEXT"); !st) return st;
  }
  if (Status st = db.exec("CREATE INDEX IF NOT EXISTS ix_datasets_source_key ON datasets(source_key)"); !st) return st;
  return tx->commit();
}

Status mark_schema_version(base::Db& db) {
  auto stmt = db.prepare("INSERT OR REPLACE INTO meta(key,value) VALUES('schema_version', ?1)");
  if (!stmt) return stmt.take_error();
  if (Status st = stmt->bind(1, kSchemaVersion); !st) return st;
  return stmt->run();
}

}  // namespace

Result<Store> store_open(const std::filesystem::path& path) {
  const std::string text = path.string();
  const bool on_disk = text != ":memory:" && !text.starts_with("file:");
  if (on_disk) {
    if (path.has_parent_path()) (void)base::create_private_folders(path.parent_path());  // a failure shows when opening
    // Created 0600 before SQLite opens it: its -wal and -shm files take the database's mode.
    (void)base::create_private_file(path);
  }
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  auto db = base::Db::open(path.string(), flags);
  if (!db) {
    Error e("opening " + path_display_text(path));
    e.causes.push_back(db.error().text());
    return e;
  }
  if (Status st = db->set_busy_timeout(5000); !st) return st.take_error();
  if (Status st = db->exec(kSchemaSql); !st) return st.take_error();
  if (Status st = migrate_source_key(*db); !st) return st.take_error();
  if (Status st = mark_schema_version(*db); !st) return st.take_error();
  Store store;
  store.db = std::move(db).value();
  if (on_disk) {
    const int pages = checkpoint_pages(store.db);
    store.checkpoints = WalCheckpoints::start(path.string());
    if (store.checkpoints) {
      WalCheckpoints::take_checkpoints_of(store.checkpoints, store.db, pages);
    } else {
      // This connection checkpoints after its commits, as SQLite does, at the same size of log.
      (void)store.db.exec("PRAGMA wal_autocheckpoint=" + std::to_string(pages));
    }
  }
  return store;
}

}  // namespace norvo::core
