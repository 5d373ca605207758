#include "blocking_pool.hpp"

#include <system_error>
#include <utility>
#include <vector>

namespace norvo::app {

BlockingPool::BlockingPool(size_t max_threads, std::chrono::milliseconds keep_idle)
    : max_threads_(max_threads == 0 ? 1 : max_threads), keep_idle_(keep_idle) {}

BlockingPool::~BlockingPool() { shutdown(); }

void BlockingPool::join_finished(std::unique_lock<std::mutex>& lock) {
  if (finished_.empty()) return;
  Threads done;
  done.swap(finished_);
  lock.unlock();
  for (auto& t : done) t.join();  // each has left its loop already
  lock.lock();
}

bool BlockingPool::submit(std::function<void()> run, std::function<void()> drop) {
  std::unique_lock lock(lock_);
  join_finished(lock);
  if (stopping_) return false;
  queue_.push_back(Task{std::move(run), std::move(drop)});
  if (idle_ < queue_.size() && threads_.size() < max_threads_) {
    try {
      // The new thread takes the lock before it looks at its place in the list, so it is set by then.
      auto self = threads_.emplace(threads_.end());
      try {
        *self = std::thread([this, self] { work(self); });
      } catch (...) {
        threads_.erase(self);
        throw;
      }
    } catch (const std::system_error&) {
      if (threads_.empty()) {
        queue_.pop_back();
        throw;
      }
      // a running thread takes the task when it is free
    }
  }
  lock.unlock();
  ready_.notify_one();
  return true;
}

void BlockingPool::shutdown() {
  std::deque<Task> dropped;
  Threads running;
  {
    std::unique_lock lock(lock_);
    stopping_ = true;
    dropped.swap(queue_);
    running.splice(running.end(), threads_);
    running.splice(running.end(), finished_);
  }
  ready_.notify_all();
  for (Task& t : dropped)
    if (t.drop) t.drop();
  for (auto& t : running)
    if (t.joinable()) t.join();
}

size_t BlockingPool::thread_count() const {
  std::lock_guard lock(lock_);
  return threads_.size();
}

void BlockingPool::work(Threads::iterator self) {
  std::unique_lock lock(lock_);
  while (true) {
    ++idle_;
    const bool woken = ready_.wait_for(lock, keep_idle_, [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    if (stopping_) return;  // shutdown joins every thread it took out of the lists
    if (!woken) {
      // Idle for keep_idle: this thread ends; the next submit or the shutdown joins it.
      finished_.splice(finished_.end(), threads_, self);
      return;
    }
    Task task = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    task.run();  // tasks catch their own exceptions
    task = Task{};
    lock.lock();
  }
}

}  // namespace norvo::app
