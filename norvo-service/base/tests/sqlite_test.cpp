/*
 * Checks the SQLite wrapper against the real library: binding and reading cells, transactions,
 * error texts and the hook run after WAL commits. Most tests use a private in-memory database,
 * while the WAL test needs a file on disk because its proof is the size of the database file.
 * Statements follow prepare, bind, run or step, and a reset before they are bound again.
 */
#include "norvo/base/sqlite.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>

#include "norvo/test_support/temp_dir.hpp"

namespace norvo::base {
namespace {

// Each call gives a new, empty database that vanishes with its connection. The check is an EXPECT
// because ASSERT can only return from a void function.
Db memory_db() {
  auto db = Db::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  EXPECT_TRUE(db.ok());
  return std::move(db).value();
}

TEST(Sqlite, BindsNumberedParametersAndReadsTypedCells) {
  Db db = memory_db();
  ASSERT_TRUE(db.exec("CREATE TABLE t(i INTEGER, r REAL, s TEXT, b BLOB, n TEXT)").ok());
  auto ins = db.prepare("INSERT INTO t VALUES(?1,?2,?3,?4,?5)");
  ASSERT_TRUE(ins.ok());
  const uint8_t bytes[] = {0, 1, 2};
  std::optional<std::string> none;
  ASSERT_TRUE(ins->bind_all(int64_t{-42}, 2.5, std::string("text"), BlobRef{bytes}, none).ok());
  ASSERT_TRUE(ins->run().ok());
  EXPECT_EQ(db.last_insert_rowid(), 1);

  auto q = db.prepare("SELECT i, r, s, b, n FROM t");
  ASSERT_TRUE(q.ok());
  auto row = q->step();
  ASSERT_TRUE(row.ok() && *row);
  // Columns count from 0 while parameters count from 1, so the value bound to ?1 is read at index
  // 0.
  EXPECT_EQ(*q->get_int(0), -42);
  EXPECT_EQ(*q->get_real(1), 2.5);
  EXPECT_EQ(*q->get_real(0), -42.0);  // an integer cell reads as a real
  EXPECT_EQ(*q->get_text(2), "text");
  EXPECT_EQ(*q->get_blob(3), (std::vector<uint8_t>{0, 1, 2}));
  EXPECT_FALSE(q->get_opt_text(4)->has_value());
  // SQLite itself would convert the text to 0; the wrapper reports the mismatch instead.
  auto wrong = q->get_int(2);
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.error().message, "Invalid column type Text at index: 2, name: s");
  EXPECT_FALSE(*q->step());
}

// An empty text is text and an empty blob a blob, whatever the view points at; only SqlNull and an
// empty optional bind NULL.
TEST(Sqlite, EmptyValuesAreNotNull) {
  Db db = memory_db();
  ASSERT_TRUE(db.exec("CREATE TABLE t(v)").ok());
  auto ins = db.prepare("INSERT INTO t VALUES(?1)");
  ASSERT_TRUE(ins.ok());
  // A default string_view has a null data pointer, which SQLite's own text binding would take as
  // NULL.
  const std::function<Status(Statement&)> binds[] = {
      [](Statement& s) { return s.bind(1, std::string_view()); },
      [](Statement& s) { return s.bind(1, std::string_view("")); },
      [](Statement& s) { return s.bind(1, std::string()); },
      [](Statement& s) { return s.bind(1, BlobRef{}); },
  };
  for (const auto& bind : binds) {
    ASSERT_TRUE(bind(*ins).ok());
    ASSERT_TRUE(ins->run().ok());
    // SQLite refuses new bindings on a statement that has been stepped and not reset.
    ASSERT_TRUE(ins->reset().ok());
  }
  // typeof gives the word null for a NULL cell, so a wrong binding would show up in the list
  // rather than be skipped by group_concat.
  auto q = db.prepare("SELECT group_concat(typeof(v), ',') FROM t");
  ASSERT_TRUE(q.ok() && *q->step());
  EXPECT_EQ(*q->get_text(0), "text,text,text,blob");
}

TEST(Sqlite, TransactionRollsBackUnlessCommitted) {
  Db db = memory_db();
  ASSERT_TRUE(db.exec("CREATE TABLE t(x INTEGER)").ok());
  {
    auto tx = Transaction::begin(db);
    ASSERT_TRUE(tx.ok());
    ASSERT_TRUE(db.exec("INSERT INTO t VALUES(1)").ok());
    // leaves the scope without commit
  }
  EXPECT_FALSE(db.in_transaction());
  {
    auto tx = Transaction::begin(db);
    ASSERT_TRUE(db.exec("INSERT INTO t VALUES(2)").ok());
    ASSERT_TRUE(commit_tx(*tx).ok());
  }
  // A transaction ended by the database itself is not rolled back twice.
  {
    auto tx = Transaction::begin(db);
    // SQLite reports an error for a ROLLBACK with no transaction open, so the guard's end must
    // cope with one that is already over.
    ASSERT_TRUE(db.exec("ROLLBACK").ok());
  }
  auto q = db.prepare("SELECT group_concat(x) FROM t");
  ASSERT_TRUE(*q->step());
  // Only the committed row remains: 1 was rolled back, and the third block inserted nothing.
  EXPECT_EQ(*q->get_text(0), "2");
}

TEST(Sqlite, ErrorsCarryTheDatabaseMessage) {
  Db db = memory_db();
  auto bad = db.prepare("SELEC 1");
  ASSERT_FALSE(bad.ok());
  // A syntax error appears at prepare, whereas the broken constraint below appears only when the
  // statement runs.
  EXPECT_NE(bad.error().message.find("syntax error"), std::string::npos);
  ASSERT_TRUE(db.exec("CREATE TABLE t(x INTEGER NOT NULL)").ok());
  auto ins = db.prepare("INSERT INTO t VALUES(?1)");
  ASSERT_TRUE(ins->bind(1, sql_null).ok());
  auto st = ins->run();
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().message, "NOT NULL constraint failed: t.x");
}

TEST(Sqlite, AWalCommitHookTakesOverTheCheckpointsAfterCommits) {
  test_support::TempDir dir;
  const auto path = dir.path() / "wal.db";
  {
    auto opened = Db::open(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(opened.ok());
    Db db = std::move(opened).value();
    ASSERT_TRUE(db.exec("PRAGMA journal_mode=WAL; CREATE TABLE t(b BLOB)").ok());
    // Declared before the connection that ends up holding the hook, so it outlives that
    // connection's use of the reference.
    std::vector<int> seen;
    db.set_wal_commit_hook([&](int pages) { seen.push_back(pages); });
    Db moved = std::move(db);  // the hook stays with the connection
    // Six megabytes: past the 1,000 pages after which SQLite would checkpoint by itself.
    auto insert = [&] { return moved.exec("INSERT INTO t VALUES(zeroblob(6000000))"); };
    ASSERT_TRUE(insert().ok());
    ASSERT_EQ(seen.size(), 1u);
    // With SQLite's usual 4096-byte pages, 6,000,000 bytes fill about 1,465 pages.
    EXPECT_GT(seen[0], 1400);
    EXPECT_LT(std::filesystem::file_size(path), std::size_t{1} << 20);  // all of it still in the log
    ASSERT_TRUE(moved.checkpoint_passive().ok());
    EXPECT_GT(std::filesystem::file_size(path), std::size_t{6000000});

    // An empty hook gives the checkpoints back to the connection.
    moved.set_wal_commit_hook({});
    ASSERT_TRUE(insert().ok());
    EXPECT_EQ(seen.size(), 1u);
    // The second insert passes the 1,000 pages again, so SQLite's own checkpoint copies it into
    // the file: twice 6,000,000 bytes.
    EXPECT_GT(std::filesystem::file_size(path), std::size_t{12000000});
  }
}

}  // namespace
}  // namespace norvo::base
