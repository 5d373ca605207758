#pragma once
// The pool of threads on which the page's service calls run, several at once.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace norvo::app {

class BlockingPool {
 public:
  // Throws std::system_error when the system refuses a thread; the threads already made are joined.
  explicit BlockingPool(size_t threads);
  ~BlockingPool();
  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;

  // Queues a task; false once the pool is shutting down (the task is not run).
  bool submit(std::function<void()> task);
  // Refuses new tasks, runs the queued ones and joins every thread. Idempotent.
  void shutdown();
  size_t thread_count() const { return threads_.size(); }

 private:
  void work();

  std::mutex lock_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace norvo::app
