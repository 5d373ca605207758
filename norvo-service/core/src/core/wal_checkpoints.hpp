#pragma once
// The store's log checkpoints, taken off the committing thread: a commit is durable once its log
// pages are synced, so copying them into the database file can wait for a thread of its own.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "norvo/base/sqlite.hpp"

namespace norvo::core {

class WalCheckpoints {
 public:
  // Opens a second connection to the database at `path` and starts its thread; none when that
  // connection does not open (the first one then checkpoints as SQLite does by itself).
  static std::shared_ptr<WalCheckpoints> start(const std::string& path);
  WalCheckpoints(const WalCheckpoints&) = delete;
  WalCheckpoints& operator=(const WalCheckpoints&) = delete;
  // Stops the thread after the checkpoint under way, if any.
  ~WalCheckpoints();

  // Lets `db` hand its checkpoints to the thread of `checkpoints`: one is asked for after a commit that
  // leaves the log at `pages_at_least` pages or more, while the thread is there.
  static void take_checkpoints_of(const std::shared_ptr<WalCheckpoints>& checkpoints, base::Db& db, int pages_at_least);
  // Asks for one checkpoint; one asked for while another waits is the same one.
  void request();
  // The checkpoints done so far (for tests).
  int done() const;

 private:
  explicit WalCheckpoints(base::Db db);
  void run();

  base::Db db_;  // used on the thread only, once it runs
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool wanted_ = false;
  bool stopping_ = false;
  int done_ = 0;
  std::thread thread_;
};

}  // namespace norvo::core
