#pragma once
// A thin owner of SQLite connections and prepared statements.
//
// Statements bind numbered parameters (?1, ?2, ...). Every failure comes back as an
// Error carrying SQLite's own message. A Transaction rolls back on every way out that
// is not an explicit commit.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "norvo/text/result.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace norvo::base {

// The explicit SQL NULL for bind().
struct SqlNull {};
inline constexpr SqlNull sql_null{};

// A BLOB parameter (borrowed for the duration of the bind call; SQLite copies it).
struct BlobRef {
  std::span<const uint8_t> bytes;
};

// A BLOB parameter that SQLite reads in place, without a copy (for a large payload): the bytes must
// stay as they are until the statement is run, reset, bound anew or destroyed.
struct LentBlobRef {
  std::span<const uint8_t> bytes;
};

// The storage class of one result cell.
enum class CellType { Integer, Real, Text, Blob, Null };
const char* cell_type_name(CellType t);

class Db;

class Statement {
 public:
  Statement() = default;
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Binding, index from 1.
  Status bind(int index, int64_t value);
  Status bind(int index, int value) { return bind(index, static_cast<int64_t>(value)); }
  Status bind(int index, double value);
  Status bind(int index, std::string_view text);
  Status bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
  Status bind(int index, const char* text) { return bind(index, std::string_view(text)); }
  Status bind(int index, BlobRef blob);
  Status bind(int index, LentBlobRef blob);
  Status bind(int index, SqlNull);
  template <class T>
  Status bind(int index, const std::optional<T>& value) {
    if (!value) return bind(index, sql_null);
    return bind(index, *value);
  }

  // Binds every argument in order to ?1, ?2, ...
  template <class... Args>
  Status bind_all(const Args&... args) {
    Status st = ok_status();
    int index = 0;
    ((st.ok() ? (st = bind(++index, args), 0) : 0), ...);
    return st;
  }

  // One step: true when a row is ready, false when the statement is done.
  Result<bool> step();
  // Steps until done; rows are ignored.
  Status run();
  Status reset();

  // Cells of the current row. The typed readers fail with a column-type error when the
  // cell has another storage class; get_real also accepts an integer cell.
  int column_count() const;
  std::string column_name(int i) const;
  CellType column_type(int i) const;
  Result<int64_t> get_int(int i) const;
  Result<std::optional<int64_t>> get_opt_int(int i) const;
  Result<double> get_real(int i) const;
  Result<std::string> get_text(int i) const;
  Result<std::optional<std::string>> get_opt_text(int i) const;
  Result<std::vector<uint8_t>> get_blob(int i) const;
  // Reads the cells of the current row, from column 0 on, into the arguments, each by its type:
  // int64_t (get_int), double (get_real), std::string (get_text), std::vector<uint8_t> (get_blob),
  // std::optional<int64_t> and std::optional<std::string> (get_opt_int, get_opt_text). The first cell
  // that does not read ends it with that reader's error.
  template <class... Cells>
  Status read_row(Cells&... cells) const {
    Status st = ok_status();
    int index = 0;
    ((st.ok() ? (st = read_cell(index++, cells), 0) : 0), ...);
    return st;
  }
  Status read_cell(int i, int64_t& out) const { return assign(get_int(i), out); }
  Status read_cell(int i, double& out) const { return assign(get_real(i), out); }
  Status read_cell(int i, std::string& out) const { return assign(get_text(i), out); }
  Status read_cell(int i, std::vector<uint8_t>& out) const { return assign(get_blob(i), out); }
  Status read_cell(int i, std::optional<int64_t>& out) const { return assign(get_opt_int(i), out); }
  Status read_cell(int i, std::optional<std::string>& out) const { return assign(get_opt_text(i), out); }

  // Steps through the remaining rows and turns each into a value with `read_one`, a function of this
  // statement giving a Result; the first step or read that fails ends it with its error.
  template <class ReadOne>
  auto collect_rows(ReadOne&& read_one)
      -> Result<std::vector<std::remove_cvref_t<decltype(*read_one(std::declval<const Statement&>()))>>> {
    std::vector<std::remove_cvref_t<decltype(*read_one(std::declval<const Statement&>()))>> out;
    for (;;) {
      auto row = step();
      if (!row) return row.take_error();
      if (!*row) return out;
      auto value = read_one(static_cast<const Statement&>(*this));
      if (!value) return value.take_error();
      out.push_back(std::move(value).value());
    }
  }

  // The raw bytes of a TEXT or BLOB cell (valid until the next step); empty for other cells.
  std::string_view raw_bytes(int i) const;
  int64_t raw_int(int i) const;
  double raw_real(int i) const;

  sqlite3_stmt* handle() const { return stmt_; }

 private:
  friend class Db;
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  template <class T>
  static Status assign(Result<T> cell, T& out) {
    if (!cell) return cell.take_error();
    out = std::move(cell).value();
    return ok_status();
  }
  Error column_type_error(int i, CellType found) const;
  Error last_error() const;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

class Db {
 public:
  Db() = default;
  Db(Db&& other) noexcept;
  Db& operator=(Db&& other) noexcept;
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
  ~Db();

  // Opens with the given sqlite3_open_v2 flags. On failure the error is SQLite's reason.
  static Result<Db> open(const std::string& path, int flags);

  sqlite3* handle() const { return db_; }
  void close();

  // Runs one or more statements separated by ";".
  Status exec(std::string_view sql);
  Result<Statement> prepare(std::string_view sql);
  int64_t last_insert_rowid() const;
  // Rows changed by the last INSERT, UPDATE or DELETE.
  int64_t changes() const;
  bool in_transaction() const;
  Status set_busy_timeout(int milliseconds);
  Error last_error() const;

  // After each commit to a database in WAL mode, `hook` is called with the number of pages in the log,
  // on the committing thread, the commit done and its write lock let go. The connection then no longer
  // checkpoints the log itself after commits: the hook sees that it is done (an empty hook gives the
  // checkpoints back to the connection, at SQLite's usual size).
  void set_wal_commit_hook(std::function<void(int pages)> hook);
  // Copies the log's pages into the database as far as no reader still needs them, without waiting for
  // readers or writers (a passive checkpoint). A database not in WAL mode has nothing to copy.
  Status checkpoint_passive();

 private:
  explicit Db(sqlite3* db) : db_(db) {}
  sqlite3* db_ = nullptr;
  // Kept on the heap, where SQLite points at it, so that moving the connection leaves it in place.
  std::unique_ptr<std::function<void(int)>> wal_hook_;
};

// The first column of the first row of a query with one integer parameter (?1), or none, as an
// integer; 0 when the query gives no row (a count, say).
inline Result<int64_t> query_int(Db& db, std::string_view sql, std::optional<int64_t> parameter) {
  auto stmt = db.prepare(sql);
  if (!stmt) return stmt.take_error();
  if (parameter) {
    if (Status st = stmt->bind(1, *parameter); !st) return st.take_error();
  }
  auto row = stmt->step();
  if (!row) return row.take_error();
  if (!*row) return int64_t{0};
  return stmt->get_int(0);
}

// "BEGIN DEFERRED" ... commit(). Leaving the scope without a successful commit rolls back
// (only when the connection is still inside the transaction). Begun inside another transaction it is
// a savepoint of it: commit releases the savepoint, a rollback undoes only its own part, and the outer
// transaction decides.
class Transaction {
 public:
  static Result<Transaction> begin(Db& db);
  Transaction(Transaction&& other) noexcept : db_(other.db_), nested_(other.nested_) { other.db_ = nullptr; }
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  ~Transaction() { rollback(); }

  // Runs "COMMIT"; when that fails the transaction is rolled back and the commit's error returned.
  Status commit();
  void rollback();

 private:
  Transaction(Db* db, bool nested) : db_(db), nested_(nested) {}
  Db* db_ = nullptr;
  bool nested_ = false;
};

// The commit helper shared by every store that writes several rows as one unit.
inline Status commit_tx(Transaction& tx) { return tx.commit(); }

}  // namespace norvo::base
