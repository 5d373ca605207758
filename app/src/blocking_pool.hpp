#pragma once
// The pool of threads on which the page's service calls run, several at once.
//
// The pool grows on demand: a task that finds no idle thread gets a new one, up to max_threads (the
// page server's connection limit, so that every call has a thread of its own and a status poll never
// waits behind long calls). The thread that went idle last takes the next task, so that after a burst
// a few threads carry the calls that follow and the others stay idle: a thread idle for keep_idle
// ends. At shutdown the queued tasks are dropped, not run: each one's drop function runs instead, so
// that its caller gets an answer.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace norvo::app {

// How long a thread of the pool waits for a task before it ends.
inline constexpr std::chrono::seconds kPoolKeepIdle{30};

class BlockingPool {
 public:
  explicit BlockingPool(size_t max_threads, std::chrono::milliseconds keep_idle = kPoolKeepIdle);
  ~BlockingPool();
  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;

  // Queues a task; false once the pool is shutting down (neither function is run then). `drop` (may be
  // empty) runs instead of `run`, on the thread that shuts the pool down, when the task was still waiting
  // for a thread.
  // When the system refuses a new thread the task waits for a running one; with none running, the
  // refusal is thrown as std::system_error and the task is not kept.
  bool submit(std::function<void()> run, std::function<void()> drop = {});
  // Refuses new tasks, drops the queued ones (those waiting for a thread) and joins every thread (the
  // running tasks, and those already given a thread, finish first). Idempotent.
  void shutdown();
  // Threads alive now.
  size_t thread_count() const;

 private:
  struct Task {
    std::function<void()> run;
    std::function<void()> drop;
  };
  struct Worker {
    std::thread thread;
    std::condition_variable wake;
    std::optional<Task> handed;  // given to it while it was idle, not started yet
  };
  using Workers = std::list<Worker>;

  void work(Workers::iterator self);
  void join_finished(std::unique_lock<std::mutex>& lock);

  const size_t max_threads_;
  const std::chrono::milliseconds keep_idle_;
  mutable std::mutex lock_;
  std::deque<Task> queue_;
  bool stopping_ = false;
  Workers workers_;            // alive
  Workers finished_;           // ended for idleness, not joined yet
  std::vector<Worker*> idle_;  // waiting for a task, the last to go idle last
};

}  // namespace norvo::app
