#include "wal_checkpoints.hpp"

#include <sqlite3.h>

namespace norvo::core {

std::shared_ptr<WalCheckpoints> WalCheckpoints::start(const std::string& path) {
  auto db = base::Db::open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX);
  if (!db) return nullptr;
  if (Status st = db->set_busy_timeout(5000); !st) return nullptr;
  // A connection learns that the database is in WAL mode when it first reads it; before, a checkpoint
  // has nothing to do.
  if (Status st = db->exec("SELECT count(*) FROM sqlite_master"); !st) return nullptr;
  std::shared_ptr<WalCheckpoints> checkpoints(new WalCheckpoints(std::move(db).value()));
  checkpoints->thread_ = std::thread([raw = checkpoints.get()] { raw->run(); });
  return checkpoints;
}

WalCheckpoints::WalCheckpoints(base::Db db) : db_(std::move(db)) {}

WalCheckpoints::~WalCheckpoints() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void WalCheckpoints::take_checkpoints_of(const std::shared_ptr<WalCheckpoints>& checkpoints, base::Db& db,
                                         int pages_at_least) {
  db.set_wal_commit_hook([weak = std::weak_ptr<WalCheckpoints>(checkpoints), pages_at_least](int pages) {
    if (pages < pages_at_least) return;
    if (auto held = weak.lock()) held->request();
  });
}

void WalCheckpoints::request() {
  {
    std::lock_guard lock(mutex_);
    wanted_ = true;
  }
  wake_.notify_one();
}

int WalCheckpoints::done() const {
  std::lock_guard lock(mutex_);
  return done_;
}

void WalCheckpoints::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || wanted_; });
    if (stopping_) return;
    wanted_ = false;
    lock.unlock();
    // A failed checkpoint loses nothing: the pages stay in the log, and the next request copies them.
    (void)db_.checkpoint_passive();
    lock.lock();
    ++done_;
  }
}

}  // namespace norvo::core
