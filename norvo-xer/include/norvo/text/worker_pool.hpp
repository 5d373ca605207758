#pragma once
// The threads that the program's parallel steps share (building long tables, compressing a payload),
// started once and kept: a step pays neither for starting threads nor for ending them, which costs more
// than the work itself for a table of a few thousand rows.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace norvo {

class WorkerPool {
 public:
  // At least one thread.
  explicit WorkerPool(unsigned threads);
  // Runs what is queued, then ends the threads.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The pool of the process: as many threads as the machine runs at once, up to 8, started on first use
  // (again in a child made by fork, which has none of its parent's threads).
  static WorkerPool& shared();

  unsigned threads() const { return static_cast<unsigned>(threads_.size()); }
  // Queues a task; a thread runs it after the tasks queued before it. A task must not throw. `owner`, when
  // given, names the task for withdraw().
  void submit(std::function<void()> task, const void* owner = nullptr);
  // Takes the tasks of `owner` that no thread has begun out of the queue, so that no thread wakes for
  // them; they are destroyed here, unrun.
  void withdraw(const void* owner);
  // The tasks queued and not begun (for tests).
  std::size_t queued() const;

 private:
  struct Queued {
    std::function<void()> task;
    const void* owner = nullptr;
  };
  void run();

  // Sleeping threads are woken one at a time: a task queued wakes a thread only when none is already on its
  // way, and a woken thread that leaves more tasks behind wakes the next. A burst of tasks then costs its
  // sender one wake, and threads are not woken at once to find the queue taken.
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Queued> queue_;
  unsigned sleeping_ = 0;  // threads waiting on wake_
  bool waking_ = false;    // a thread was woken and has not yet looked at the queue
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// Tasks on the pool that use what their owner holds. close() (and the destructor) return once every task
// that has begun has returned; a task that has not begun by then never runs. So the owner must be able to
// do the work of any task that did not run: every pool thread may be busy with someone else's work.
class PoolTasks {
 public:
  explicit PoolTasks(WorkerPool& pool = WorkerPool::shared());
  ~PoolTasks() { close(); }
  PoolTasks(const PoolTasks&) = delete;
  PoolTasks& operator=(const PoolTasks&) = delete;

  // Queues `task`, unless closed. An exception it throws is kept (the first one) for close().
  void submit(std::function<void()> task);
  // The tasks that have begun and not returned yet.
  std::size_t running() const;
  // Drops the tasks not begun, waits for the others; the first exception of a task, if any.
  std::exception_ptr close();

 private:
  struct Gate {
    mutable std::mutex mutex;
    std::condition_variable idle;
    bool closed = false;
    std::size_t running = 0;
    std::exception_ptr failed;
  };
  WorkerPool& pool_;
  std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
};

// Work handed to the pool that its owner does itself when no pool thread has begun it by the time the
// owner needs it done: it runs once, on whichever thread claims it first. Ended before finish(), it
// waits for a run that has begun; one not begun never happens.
class BesideTask {
 public:
  explicit BesideTask(std::function<void()> work, WorkerPool& pool = WorkerPool::shared());
  BesideTask(const BesideTask&) = delete;
  BesideTask& operator=(const BesideTask&) = delete;

  // Whether a pool thread has run the work to its end.
  bool done() const { return done_.load(std::memory_order_acquire); }
  // Returns once the work has run: here, when no pool thread had claimed it. What a run on the pool
  // threw is thrown again here.
  void finish();

 private:
  bool claim() { return !claimed_.exchange(true); }
  std::function<void()> work_;
  std::atomic<bool> claimed_{false};
  std::atomic<bool> done_{false};
  PoolTasks tasks_;  // last, so that it is closed before the work goes
};

// Calls work() on the calling thread and on up to `helpers` pool threads at once, and returns when every
// call that began has returned; the first exception of any call is thrown again here. A pool thread that
// is free only after the calling thread's own call has returned makes none, so work() must take its share
// from what is left (items taken one at a time until none is left), not a share fixed in advance.
void run_on_pool(unsigned helpers, const std::function<void()>& work, WorkerPool& pool = WorkerPool::shared());

// Calls fn(i) for every i below `count`, each once, on the calling thread and up to `helpers` pool threads
// (never more than there are items beyond the first), which take the items one at a time until none is left.
// The first exception of a call leaves the items not yet taken undone and is thrown again here.
template <class Fn>
void for_each_index_on_pool(std::size_t count, unsigned helpers, Fn&& fn) {
  std::atomic<std::size_t> next{0};
  std::mutex failed_mutex;
  std::exception_ptr failed;
  auto work = [&] {
    try {
      for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) fn(i);
    } catch (...) {
      next.store(count, std::memory_order_relaxed);
      std::lock_guard lock(failed_mutex);
      if (!failed) failed = std::current_exception();
    }
  };
  const auto used = static_cast<unsigned>(std::min<std::size_t>(count > 0 ? count - 1 : 0, helpers));
  if (used > 0) {
    run_on_pool(used, work);
  } else {
    work();
  }
  if (failed) std::rethrow_exception(failed);
}

}  // namespace norvo
