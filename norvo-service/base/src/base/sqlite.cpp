/*
 * Wraps SQLite so that a connection, its statements and its transactions are released by their
 * owners and failures come back as values. Db opens the connection and prepares statements; a
 * Statement is bound, stepped and read column by column, and keeps a plain pointer to the
 * connection for its error texts. Transaction works through Db::exec. Error messages are copied at
 * the moment of failure, because SQLite keeps only the latest one per connection.
 */
#include "norvo/base/sqlite.hpp"

#include <sqlite3.h>

#include <utility>

namespace norvo::base {

const char* cell_type_name(CellType t) {
  switch (t) {
    case CellType::Integer:
      return "Integer";
    case CellType::Real:
      return "Real";
    case CellType::Text:
      return "Text";
    case CellType::Blob:
      return "Blob";
    case CellType::Null:
      return "Null";
  }
  return "Null";
}

namespace {

// A failed open may leave no handle at all, and then only the code can be turned into text.
Error sqlite_error(sqlite3* db, int rc) {
  if (db) return Error(sqlite3_errmsg(db));
  return Error(sqlite3_errstr(rc));
}

}  // namespace

// ---------------------------------------------------------------- Statement

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    // The statement held so far is finalized first, or it would leak.
    if (stmt_) sqlite3_finalize(stmt_);
    db_ = std::exchange(other.db_, nullptr);
    stmt_ = std::exchange(other.stmt_, nullptr);
  }
  return *this;
}

Statement::~Statement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

Error Statement::last_error() const { return Error(sqlite3_errmsg(db_)); }

// Parameter indexes start at 1, while the column indexes of the getters start at 0.
Status Statement::bind(int index, int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) return last_error();
  return ok_status();
}

Status Statement::bind(int index, double value) {
  if (sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) return last_error();
  return ok_status();
}

Status Statement::bind(int index, std::string_view text) {
  // An empty view may have no data pointer, which SQLite would bind as NULL: an empty text is still text.
  const char* data = text.data() ? text.data() : "";
  // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's view may end right after the
  // call.
  if (sqlite3_bind_text64(stmt_, index, data, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK)
    return last_error();
  return ok_status();
}

Status Statement::bind(int index, BlobRef blob) {
  // SQLite copies the bytes; a zero-length blob still binds as a blob, not NULL.
  static const uint8_t empty = 0;
  const void* data = blob.bytes.empty() ? &empty : blob.bytes.data();
  if (sqlite3_bind_blob64(stmt_, index, data, blob.bytes.size(), SQLITE_TRANSIENT) != SQLITE_OK) return last_error();
  return ok_status();
}

// Binds without a copy: the bytes must stay alive and unchanged until the parameter is bound
// again, reset() clears it or the statement is finalized.
Status Statement::bind(int index, LentBlobRef blob) {
  static const uint8_t empty = 0;
  const void* data = blob.bytes.empty() ? &empty : blob.bytes.data();
  if (sqlite3_bind_blob64(stmt_, index, data, blob.bytes.size(), SQLITE_STATIC) != SQLITE_OK) return last_error();
  return ok_status();
}

Status Statement::bind(int index, SqlNull) {
  if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) return last_error();
  return ok_status();
}

// True means a row is ready to read, false that the statement has finished.
Result<bool> Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return last_error();
}

// Runs to the end and discards any rows on the way.
Status Statement::run() {
  for (;;) {
    auto r = step();
    if (!r) return r.take_error();
    if (!*r) return ok_status();
  }
}

Status Statement::reset() {
  // The return value only repeats the failure of the last step, which step() has already reported.
  sqlite3_reset(stmt_);
  // A plain reset keeps the bindings; clearing them sets each parameter to NULL and lets go of
  // lent blobs.
  sqlite3_clear_bindings(stmt_);
  return ok_status();
}

int Statement::column_count() const { return sqlite3_column_count(stmt_); }

std::string Statement::column_name(int i) const {
  const char* n = sqlite3_column_name(stmt_, i);
  return n ? std::string(n) : std::string();
}

CellType Statement::column_type(int i) const {
  switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER:
      return CellType::Integer;
    case SQLITE_FLOAT:
      return CellType::Real;
    case SQLITE_TEXT:
      return CellType::Text;
    case SQLITE_BLOB:
      return CellType::Blob;
    default:
      return CellType::Null;
  }
}

Error Statement::column_type_error(int i, CellType found) const {
  return Error("Invalid column type " + std::string(cell_type_name(found)) + " at index: " + std::to_string(i) +
               ", name: " + column_name(i));
}

// The getters check the stored type first, because SQLite would otherwise convert silently: the
// text "12" is an error here, not 12.
Result<int64_t> Statement::get_int(int i) const {
  CellType t = column_type(i);
  if (t != CellType::Integer) return column_type_error(i, t);
  return static_cast<int64_t>(sqlite3_column_int64(stmt_, i));
}

Result<std::optional<int64_t>> Statement::get_opt_int(int i) const {
  CellType t = column_type(i);
  if (t == CellType::Null) return std::optional<int64_t>{};
  if (t != CellType::Integer) return column_type_error(i, t);
  return std::optional<int64_t>(sqlite3_column_int64(stmt_, i));
}

// Integers are accepted too, so a stored 5 reads as 5.0.
Result<double> Statement::get_real(int i) const {
  CellType t = column_type(i);
  if (t == CellType::Real) return sqlite3_column_double(stmt_, i);
  if (t == CellType::Integer) return static_cast<double>(sqlite3_column_int64(stmt_, i));
  return column_type_error(i, t);
}

Result<std::string> Statement::get_text(int i) const {
  CellType t = column_type(i);
  if (t != CellType::Text) return column_type_error(i, t);
  return std::string(raw_bytes(i));
}

Result<std::optional<std::string>> Statement::get_opt_text(int i) const {
  CellType t = column_type(i);
  if (t == CellType::Null) return std::optional<std::string>{};
  if (t != CellType::Text) return column_type_error(i, t);
  return std::optional<std::string>(std::string(raw_bytes(i)));
}

Result<std::vector<uint8_t>> Statement::get_blob(int i) const {
  CellType t = column_type(i);
  if (t != CellType::Blob) return column_type_error(i, t);
  std::string_view b = raw_bytes(i);
  return std::vector<uint8_t>(b.begin(), b.end());
}

// The view points into SQLite's memory and ends with the next step, reset or finalize. Numbers and
// NULL give an empty view.
std::string_view Statement::raw_bytes(int i) const {
  switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_TEXT: {
      const unsigned char* p = sqlite3_column_text(stmt_, i);
      // The length is asked for after the text, since fetching the text may convert it and change
      // its size.
      int n = sqlite3_column_bytes(stmt_, i);
      return p ? std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(n)) : std::string_view();
    }
    case SQLITE_BLOB: {
      const void* p = sqlite3_column_blob(stmt_, i);
      int n = sqlite3_column_bytes(stmt_, i);
      return p ? std::string_view(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string_view();
    }
    default:
      return std::string_view();
  }
}

// The raw readers skip the type check and take SQLite's conversion, so NULL reads as 0.
int64_t Statement::raw_int(int i) const { return sqlite3_column_int64(stmt_, i); }
double Statement::raw_real(int i) const { return sqlite3_column_double(stmt_, i); }

// ---------------------------------------------------------------- Db

Db::Db(Db&& other) noexcept : db_(std::exchange(other.db_, nullptr)), wal_hook_(std::move(other.wal_hook_)) {}

Db& Db::operator=(Db&& other) noexcept {
  if (this != &other) {
    close();
    db_ = std::exchange(other.db_, nullptr);
    wal_hook_ = std::move(other.wal_hook_);
  }
  return *this;
}

Db::~Db() { close(); }

void Db::close() {
  if (db_) {
    // With statements still open, sqlite3_close_v2 keeps the connection alive, and a commit
    // through one of them would call a hook that is about to be freed.
    if (wal_hook_) sqlite3_wal_hook(db_, nullptr, nullptr);
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  wal_hook_.reset();
}

namespace {

// SQLite's own threshold of checkpoints after commits, in pages of the log.
constexpr int kAutoCheckpointPages = 1000;

int call_wal_hook(void* hook, sqlite3*, const char*, int pages) {
  (*static_cast<std::function<void(int)>*>(hook))(pages);
  // Any other value would surface as an error of the statement that committed.
  return SQLITE_OK;
}

}  // namespace

// SQLite has a single slot for this hook and its automatic checkpoints use it too. Setting a hook
// therefore turns them off, and the caller has to run checkpoints; an empty hook turns them on
// again.
void Db::set_wal_commit_hook(std::function<void(int pages)> hook) {
  if (!db_) return;
  if (!hook) {
    sqlite3_wal_autocheckpoint(db_, kAutoCheckpointPages);
    wal_hook_.reset();
    return;
  }
  // The function lives on the heap, so the pointer SQLite holds stays valid when the Db is moved.
  auto held = std::make_unique<std::function<void(int)>>(std::move(hook));
  sqlite3_wal_hook(db_, call_wal_hook, held.get());
  // The old hook is freed only here, after SQLite has switched to the new one.
  wal_hook_ = std::move(held);
}

// A passive checkpoint waits for nobody. Busy is not a failure: the pages left over stay in the
// log for a later call.
Status Db::checkpoint_passive() {
  const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  if (rc != SQLITE_OK && rc != SQLITE_BUSY) return last_error();
  return ok_status();
}

Result<Db> Db::open(const std::string& path, int flags) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  if (rc != SQLITE_OK) {
    // The message belongs to the handle, so it is copied before the close. Even a failed open can
    // return a handle that needs closing.
    Error e = sqlite_error(raw, rc);
    if (raw) sqlite3_close_v2(raw);
    return e;
  }
  // Plain result codes let comparisons such as the SQLITE_BUSY test in checkpoint_passive match.
  sqlite3_extended_result_codes(raw, 0);
  return Db(raw);
}

Error Db::last_error() const { return Error(db_ ? sqlite3_errmsg(db_) : "database is closed"); }

Status Db::exec(std::string_view sql) {
  // sqlite3_exec needs a terminating zero, which a view does not promise.
  std::string text(sql);
  char* msg = nullptr;
  int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &msg);
  if (rc != SQLITE_OK) {
    Error e(msg ? std::string(msg) : std::string(sqlite3_errstr(rc)));
    sqlite3_free(msg);
    return e;
  }
  return ok_status();
}

// Compiles the first statement of the text only; a text of blanks or comments compiles to nothing
// and is an error.
Result<Statement> Db::prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) {
    if (stmt) sqlite3_finalize(stmt);
    return last_error();
  }
  if (!stmt) return Error("empty statement");
  return Statement(db_, stmt);
}

int64_t Db::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }
int64_t Db::changes() const { return sqlite3_changes64(db_); }
bool Db::in_transaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }

Status Db::set_busy_timeout(int milliseconds) {
  if (sqlite3_busy_timeout(db_, milliseconds) != SQLITE_OK) return last_error();
  return ok_status();
}

// ---------------------------------------------------------------- Transaction

Result<Transaction> Transaction::begin(Db& db) {
  // SQLite cannot nest BEGIN, so an inner transaction becomes a savepoint. Deeper levels can share
  // its name, because SQLite picks the most recent match.
  const bool nested = db.in_transaction();
  Status st = db.exec(nested ? "SAVEPOINT norvo_nested" : "BEGIN DEFERRED");
  if (!st) return st.take_error();
  return Transaction(&db, nested);
}

Status Transaction::commit() {
  if (!db_) return Error("no open transaction");
  Status st = db_->exec(nested_ ? "RELEASE norvo_nested" : "COMMIT");
  if (!st) {
    // A failed COMMIT can leave the transaction open. The error is already held in st, so the
    // rollback cannot replace it.
    rollback();
    return st;
  }
  // From here on rollback() does nothing and a second commit() is an error.
  db_ = nullptr;
  return ok_status();
}

void Transaction::rollback() {
  if (db_) {
    // SQLite may already have rolled back by itself after a serious error. ROLLBACK TO undoes the
    // changes but keeps the savepoint, hence the RELEASE.
    if (db_->in_transaction()) (void)db_->exec(nested_ ? "ROLLBACK TO norvo_nested; RELEASE norvo_nested" : "ROLLBACK");
    db_ = nullptr;
  }
}

}  // namespace norvo::base
