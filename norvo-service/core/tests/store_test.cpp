#include "norvo/core/store.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "core/wal_checkpoints.hpp"
#include "norvo/text/number.hpp"
#include "test_support.hpp"

namespace norvo::core {
namespace {

using testing::TempDir;

std::string scalar_text(base::Db& db, const char* sql) {
  auto q = db.prepare(sql);
  EXPECT_TRUE(q.ok()) << (q.ok() ? "" : q.error().text());
  // The result has two levels: whether the step worked, and whether it reached a row. A query
  // without rows fails the test here.
  auto row = q->step();
  EXPECT_TRUE(row.ok() && *row);
  return std::string(q->raw_bytes(0).empty() ? std::to_string(q->raw_int(0)) : std::string(q->raw_bytes(0)));
}

// A set forgets the order of creation, so callers compare just which names exist. The filter drops
// what SQLite makes itself, such as sqlite_sequence for AUTOINCREMENT and the automatic indexes
// behind text primary keys.
std::set<std::string> names_of(base::Db& db, const char* type) {
  auto q = db.prepare("SELECT name FROM sqlite_master WHERE type=?1 AND name NOT LIKE 'sqlite_%'");
  EXPECT_TRUE(q->bind(1, type).ok());
  std::set<std::string> out;
  while (*q->step()) out.insert(*q->get_text(0));
  return out;
}

TEST(StoreOpen, FreshFolderGetsTheWholeSchema) {
  TempDir tmp;
  // Two folder levels are missing here, so the opening must create the whole chain and not just
  // the last folder.
  auto path = tmp.path() / "deeper" / "still" / "norvo.db";
  auto store = store_open(path);
  ASSERT_TRUE(store.ok()) << store.error().text();
  EXPECT_TRUE(std::filesystem::exists(path));
  base::Db& db = store->db;
  EXPECT_EQ(names_of(db, "table"),
            (std::set<std::string>{"meta", "datasets", "dataset_projects", "simulation_runs", "settings", "baselines",
                                   "scenarios", "risks", "scenario_versions", "project_key_aliases"}));
  EXPECT_EQ(names_of(db, "index"),
            (std::set<std::string>{"ix_baselines_key", "ix_scenarios_key", "ix_risks_key", "ix_datasets_source_key"}));
  EXPECT_EQ(scalar_text(db, "PRAGMA journal_mode"), "wal");
  // SQLite cannot change the page size once a database is in WAL mode, so this value holds only if
  // it is set before the journal mode and the first table.
  EXPECT_EQ(scalar_text(db, "PRAGMA page_size"), "32768");
  // This setting belongs to the connection and is not kept in the file, so each opening has to
  // switch it on; without it the cascades would not run.
  EXPECT_EQ(scalar_text(db, "PRAGMA foreign_keys"), "1");
  EXPECT_EQ(scalar_text(db, "SELECT value FROM meta WHERE key='schema_version'"), "3");
  // ALTER TABLE ADD COLUMN appends at the end. With source_key last in the fresh schema too, new
  // and migrated files have the same column order.
  EXPECT_EQ(scalar_text(db, "SELECT name FROM pragma_table_info('datasets') ORDER BY cid DESC LIMIT 1"), "source_key");
}

// Every column of the nine tables: its name, type, NOT NULL, its place in the primary key and its
// default, in table order; then the foreign keys with their cascades.
TEST(StoreSchema, ColumnsTypesAndKeys) {
  TempDir tmp;
  auto store = store_open(tmp.path() / "norvo.db");
  ASSERT_TRUE(store.ok()) << store.error().text();
  base::Db& db = store->db;
  // Writes a table as one string, one entry per column: the approved column of baselines becomes
  // "approved INTEGER NN =0;". The number after PK is the column's place in the key, so
  // dataset_projects shows PK1 and PK2.
  auto columns = [&](const std::string& table) {
    auto q = db.prepare("SELECT name,type,\"notnull\",pk,dflt_value FROM pragma_table_info(?1) ORDER BY cid");
    EXPECT_TRUE(q.ok() && q->bind(1, table).ok());
    std::string out;
    while (*q->step()) {
      out += *q->get_text(0) + " " + *q->get_text(1);
      if (q->raw_int(2)) out += " NN";
      if (q->raw_int(3)) out += " PK" + std::to_string(q->raw_int(3));
      // dflt_value is NULL when a column has no default, and otherwise the default's SQL text; the
      // type check keeps the two apart.
      if (q->column_type(4) != base::CellType::Null) out += " =" + *q->get_text(4);
      out += ";";
    }
    return out;
  };
  const std::pair<const char*, const char*> tables[] = {
      {"meta", "key TEXT PK1;value TEXT NN;"},
      {"datasets",
       "id INTEGER PK1;kind TEXT NN;name TEXT NN;source_kind TEXT NN;file_name TEXT;sha256 TEXT;imported_at TEXT NN;"
       "p6_version TEXT;parent_dataset_id INTEGER;payload BLOB NN;source_key TEXT;"},
      {"dataset_projects",
       "dataset_id INTEGER NN PK1;project_id INTEGER NN PK2;short_name TEXT NN;name TEXT;activity_count INTEGER NN;"
       "data_date TEXT;"},
      {"simulation_runs",
       "id INTEGER PK1;run_type TEXT NN;dataset_id INTEGER NN;project_id INTEGER NN;scenario_id INTEGER;"
       "created_at TEXT NN;user TEXT;engine_version TEXT NN;seed INTEGER;iterations INTEGER;elapsed_ms REAL NN;"
       "params TEXT NN;summary TEXT NN;results BLOB;"},
      {"settings", "key TEXT PK1;value TEXT NN;"},
      {"baselines",
       "id INTEGER PK1;project_key TEXT NN;dataset_id INTEGER NN;project_id INTEGER NN;name TEXT NN;version INTEGER NN;"
       "approved INTEGER NN =0;origin TEXT NN;notes TEXT;created_at TEXT NN;created_by TEXT;source_label TEXT;"},
      {"scenarios",
       "id INTEGER PK1;project_key TEXT NN;dataset_id INTEGER NN;project_id INTEGER NN;kind TEXT NN;name TEXT NN;"
       "description TEXT;payload TEXT NN;version INTEGER NN;created_at TEXT NN;updated_at TEXT NN;created_by TEXT;"
       "last_summary TEXT;"},
      {"risks",
       "id INTEGER PK1;project_key TEXT NN;payload TEXT NN;created_at TEXT NN;updated_at TEXT NN;created_by TEXT;"},
      {"scenario_versions",
       "scenario_id INTEGER NN PK1;version INTEGER NN PK2;saved_at TEXT NN;saved_by TEXT;name TEXT NN;"
       "payload TEXT NN;"},
  };
  for (const auto& [table, want] : tables) EXPECT_EQ(columns(table), want) << table;

  // Writes each foreign key as "from->table.to action;". As the whole string is compared, an extra
  // key fails the test as much as a missing one.
  auto foreign_keys = [&](const std::string& table) {
    auto q = db.prepare("SELECT \"from\",\"table\",\"to\",on_delete FROM pragma_foreign_key_list(?1) ORDER BY id");
    EXPECT_TRUE(q.ok() && q->bind(1, table).ok());
    std::string out;
    while (*q->step())
      out += *q->get_text(0) + "->" + *q->get_text(1) + "." + *q->get_text(2) + " " + *q->get_text(3) + ";";
    return out;
  };
  // NO ACTION means that a dataset still named as parent by another cannot be deleted while
  // foreign keys are on.
  EXPECT_EQ(foreign_keys("datasets"), "parent_dataset_id->datasets.id NO ACTION;");
  // dataset_id is the sole foreign key of these tables. The scenario_id of simulation_runs is a
  // plain number, so no key ties a run to its scenario.
  for (const char* t : {"dataset_projects", "simulation_runs", "baselines", "scenarios"})
    EXPECT_EQ(foreign_keys(t), "dataset_id->datasets.id CASCADE;") << t;
  EXPECT_EQ(foreign_keys("scenario_versions"), "scenario_id->scenarios.id CASCADE;");
  // The kind is one of three texts.
  EXPECT_FALSE(
      db.exec("INSERT INTO datasets(kind,name,source_kind,imported_at,payload) VALUES('other','x','xer','t',x'00')")
          .ok());
  // The same statement with an allowed kind must pass, which shows that the refusal above came
  // from the kind and not from another column.
  for (const char* kind : {"original", "baseline", "scenario"}) {
    const std::string sql = std::string("INSERT INTO datasets(kind,name,source_kind,imported_at,payload) VALUES('") +
                            kind + "','x','xer','t',x'00')";
    EXPECT_TRUE(db.exec(sql).ok()) << kind;
  }
  // Indexes that SQLite creates for primary keys have a NULL sql column, so this lists the ones
  // made by CREATE INDEX, each with its table.
  auto q = db.prepare(
      "SELECT tbl_name || '(' || name || ')' FROM sqlite_master WHERE type='index' AND sql IS NOT NULL "
      "ORDER BY name");
  ASSERT_TRUE(q.ok());
  std::string indexes;
  while (*q->step()) indexes += *q->get_text(0) + ";";
  EXPECT_EQ(indexes,
            "baselines(ix_baselines_key);datasets(ix_datasets_source_key);risks(ix_risks_key);"
            "scenarios(ix_scenarios_key);");
}

TEST(StoreOpen, ReopeningChangesNothing) {
  TempDir tmp;
  auto path = tmp.path() / "norvo.db";
  {
    // The store is destroyed at the end of this block, so the second opening works from the closed
    // file.
    auto store = store_open(path);
    ASSERT_TRUE(store.ok());
    ASSERT_TRUE(store->db.exec("INSERT INTO settings(key,value) VALUES('x','1')").ok());
  }
  auto store = store_open(path);
  ASSERT_TRUE(store.ok()) << store.error().text();
  EXPECT_EQ(scalar_text(store->db, "SELECT count(*) FROM meta"), "1");
  EXPECT_EQ(scalar_text(store->db, "SELECT value FROM settings WHERE key='x'"), "1");
  // SQLite refuses to add a column that exists already, so the migration has to look for
  // source_key before it alters the table.
  EXPECT_EQ(scalar_text(store->db, "SELECT count(*) FROM pragma_table_info('datasets') WHERE name='source_key'"), "1");
}

TEST(StoreOpen, TheLogIsCopiedIntoTheDatabaseOnAThreadOfItsOwn) {
  TempDir tmp;
  const auto path = tmp.path() / "norvo.db";
  auto store = store_open(path);
  ASSERT_TRUE(store.ok()) << store.error().text();
  ASSERT_TRUE(store->checkpoints);
  // Every commit is still synced before it returns.
  EXPECT_EQ(scalar_text(store->db, "PRAGMA synchronous"), "2");
  // At 32768 bytes a page this value fills about 184 pages, far below the 1000 at which SQLite by
  // default checkpoints on its own.
  const std::string big(6000000, 'x');
  {
    auto put = store->db.prepare("INSERT INTO settings(key,value) VALUES('big',?1)");
    ASSERT_TRUE(put->bind(1, big).ok());
    ASSERT_TRUE(put->run().ok());
  }
  // Polls for up to 1000 times 10 ms, about ten seconds, and stops at the first finished
  // checkpoint.
  for (int i = 0; i < 1000 && store->checkpoints->done() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_GE(store->checkpoints->done(), 1);
  // Until a checkpoint runs, the committed pages are in norvo.db-wal; the main file outgrows the
  // value only once they have been copied over.
  EXPECT_GT(std::filesystem::file_size(path), big.size());
  // A small commit asks for none.
  const int done = store->checkpoints->done();
  ASSERT_TRUE(store->db.exec("INSERT INTO settings(key,value) VALUES('small','1')").ok());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(store->checkpoints->done(), done);
  // Assigning an error destroys the held Store and closes it. SQLite removes the log at the last
  // close, so no other connection to the file may remain open after this line.
  store = Result<Store>(Error("closed"));
  EXPECT_FALSE(std::filesystem::exists(tmp.path() / "norvo.db-wal"));  // the last connection to close took it
  auto again = store_open(path);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(scalar_text(again->db, "SELECT length(value) FROM settings WHERE key='big'"), "6000000");
}

TEST(StoreOpen, OlderStoreGainsTheSourceKeyColumn) {
  TempDir tmp;
  auto path = tmp.path() / "norvo.db";
  {
    // Goes around store_open so that neither the schema batch nor the migration touches the file
    // before the opening under test.
    auto db = base::Db::open(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(db->exec("PRAGMA page_size=4096;"
                         "CREATE TABLE datasets (id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, name TEXT "
                         "NOT NULL, source_kind TEXT NOT NULL, file_name TEXT, sha256 TEXT, imported_at TEXT NOT NULL, "
                         "p6_version TEXT, parent_dataset_id INTEGER REFERENCES datasets(id), payload BLOB NOT NULL);"
                         "INSERT INTO datasets(kind,name,source_kind,imported_at,payload) "
                         "VALUES('original','old','xer','2024-03-01 14:05:09',x'00');")
                    .ok());
  }
  auto store = store_open(path);
  ASSERT_TRUE(store.ok()) << store.error().text();
  // It keeps the pages it was made with, and takes what is written as before.
  EXPECT_EQ(scalar_text(store->db, "PRAGMA page_size"), "4096");
  EXPECT_EQ(scalar_text(store->db, "PRAGMA journal_mode"), "wal");
  // The payload is far larger than a 4096-byte page, so this row must spread over many of the old
  // small pages.
  ASSERT_TRUE(store->db
                  .exec("INSERT INTO datasets(kind,name,source_kind,imported_at,payload) "
                        "VALUES('original','new','xer','2024-03-02 08:00:00',zeroblob(100000))")
                  .ok());
  // The old row's x'00' is one byte and the new payload 100000, together 100001.
  EXPECT_EQ(scalar_text(store->db, "SELECT sum(length(payload)) FROM datasets"), "100001");
  // The migration gives the old row no key, and the insert above names none, so both rows count.
  EXPECT_EQ(scalar_text(store->db, "SELECT count(*) FROM datasets WHERE source_key IS NULL"), "2");
  EXPECT_EQ(names_of(store->db, "index").count("ix_datasets_source_key"), 1u);
  EXPECT_EQ(scalar_text(store->db, "SELECT value FROM meta WHERE key='schema_version'"), "3");
}

// The column and its index come as one: a migration that fails half-way leaves neither, and a store that
// has the column without its index (left by an older build that crashed between the two) gains the index.
TEST(StoreOpen, TheSourceKeyMigrationIsOneStep) {
  TempDir tmp;
  auto path = tmp.path() / "norvo.db";
  // Each call opens and closes its own connection, so the file is free for store_open. A failed
  // ASSERT leaves just the lambda, and the test goes on.
  auto exec = [&](const char* sql) {
    auto db = base::Db::open(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(db->exec(sql).ok()) << sql;
  };
  exec(
      "CREATE TABLE datasets (id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, name TEXT NOT NULL, "
      "source_kind TEXT NOT NULL, file_name TEXT, sha256 TEXT, imported_at TEXT NOT NULL, p6_version TEXT, "
      "parent_dataset_id INTEGER REFERENCES datasets(id), payload BLOB NOT NULL);"
      "CREATE TABLE ix_datasets_source_key(x);");  // the index's name taken: its creation fails
  ASSERT_FALSE(store_open(path).ok());
  {
    auto db = base::Db::open(path.string(), SQLITE_OPEN_READWRITE);
    ASSERT_TRUE(db.ok());
    // The index needs the column, so the column is added first; a count of 0 shows that the failed
    // index creation took it back as well.
    EXPECT_EQ(scalar_text(*db, "SELECT count(*) FROM pragma_table_info('datasets') WHERE name='source_key'"), "0");
  }
  // Frees the index name and sets up the half-migrated state: the column is there, so its presence
  // alone must not make the migration skip the index.
  exec("DROP TABLE ix_datasets_source_key; ALTER TABLE datasets ADD COLUMN source_key TEXT;");
  auto store = store_open(path);
  ASSERT_TRUE(store.ok()) << store.error().text();
  EXPECT_EQ(names_of(store->db, "index").count("ix_datasets_source_key"), 1u);
}

TEST(StoreOpen, FailuresNameThePathOrTheDatabaseReason) {
  TempDir tmp;
  // A folder that cannot be made: its parent is a file.
  std::ofstream(tmp.path() / "file") << "x";
  auto path = tmp.path() / "file" / "norvo.db";
  auto bad_folder = store_open(path);
  ASSERT_FALSE(bad_folder.ok());
  EXPECT_EQ(bad_folder.error().message, "opening " + path.string());
  EXPECT_EQ(bad_folder.error().causes.size(), 1u);

  // A file that is not a database fails at the first statement, without context.
  auto junk = tmp.path() / "junk.db";
  // The file needs content, since SQLite takes an empty one for a new database. The temporary
  // stream closes at the end of the statement, so the bytes are written before the opening.
  std::ofstream(junk) << std::string(4096, 'j');
  auto not_db = store_open(junk);
  ASSERT_FALSE(not_db.ok());
  EXPECT_EQ(not_db.error().message, "file is not a database");
}

TEST(StoreSchema, DeletingADatasetCascades) {
  TempDir tmp;
  auto store = store_open(tmp.path() / "norvo.db");
  ASSERT_TRUE(store.ok());
  // Parents go in before their children because foreign keys are enforced. The version row hangs
  // on scenario 5 and not on the dataset, so deleting dataset 1 must cascade through two levels to
  // reach it.
  ASSERT_TRUE(store->db
                  .exec("INSERT INTO datasets(id,kind,name,source_kind,imported_at,payload) "
                        "VALUES(1,'original','a','xer','t',x'00');"
                        "INSERT INTO dataset_projects VALUES(1,10,'P',NULL,0,NULL);"
                        "INSERT INTO simulation_runs(run_type,dataset_id,project_id,created_at,engine_version,"
                        "elapsed_ms,params,summary) VALUES('x',1,10,'t','e',1.0,'{}','{}');"
                        "INSERT INTO baselines(project_key,dataset_id,project_id,name,version,origin,created_at) "
                        "VALUES('k',1,10,'b',1,'o','t');"
                        "INSERT INTO scenarios(id,project_key,dataset_id,project_id,kind,name,payload,version,"
                        "created_at,updated_at) VALUES(5,'k',1,10,'k','s','{}',1,'t','t');"
                        "INSERT INTO scenario_versions VALUES(5,1,'t',NULL,'s','{}');"
                        "DELETE FROM datasets WHERE id=1;")
                  .ok());
  for (const char* t : {"dataset_projects", "simulation_runs", "baselines", "scenarios", "scenario_versions"}) {
    std::string sql = std::string("SELECT count(*) FROM ") + t;
    EXPECT_EQ(scalar_text(store->db, sql.c_str()), "0") << t;
  }
}

TEST(StoreText, IntegersAndTimes) {
  EXPECT_EQ(int_to_string(0), "0");
  EXPECT_EQ(int_to_string(3), "3");
  EXPECT_EQ(int_to_string(-42), "-42");
  EXPECT_EQ(int_to_string(INT64_MAX), "9223372036854775807");
  std::string now = base::now_text();
  // The clock's value is unknown, so only the shape is checked: a text like "2024-03-01 14:05:09"
  // has 19 characters, with the separators at 4, 10 and 13.
  ASSERT_EQ(now.size(), 19u);
  EXPECT_EQ(now[4], '-');
  EXPECT_EQ(now[10], ' ');
  EXPECT_EQ(now[13], ':');
}

}  // namespace
}  // namespace norvo::core
