#include "blocking_pool.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

namespace norvo::app {

BlockingPool::BlockingPool(size_t max_threads, std::chrono::milliseconds keep_idle)
    : max_threads_(max_threads == 0 ? 1 : max_threads), keep_idle_(keep_idle) {}

BlockingPool::~BlockingPool() { shutdown(); }

void BlockingPool::join_finished(std::unique_lock<std::mutex>& lock) {
  if (finished_.empty()) return;
  Workers done;
  done.swap(finished_);
  lock.unlock();
  for (auto& w : done) w.thread.join();  // each has left its loop already
  lock.lock();
}

bool BlockingPool::submit(std::function<void()> run, std::function<void()> drop) {
  std::unique_lock lock(lock_);
  join_finished(lock);
  if (stopping_) return false;
  Task task{std::move(run), std::move(drop)};
  if (!idle_.empty()) {
    Worker* w = idle_.back();
    idle_.pop_back();
    w->handed.emplace(std::move(task));
    w->wake.notify_one();
    return true;
  }
  if (workers_.size() < max_threads_) {
    try {
      // The new thread takes the lock before it looks at its task, so the task is in place by then.
      auto self = workers_.emplace(workers_.end());
      self->handed.emplace(std::move(task));
      try {
        self->thread = std::thread([this, self] { work(self); });
        return true;
      } catch (...) {
        task = std::move(*self->handed);
        workers_.erase(self);
        throw;
      }
    } catch (const std::system_error&) {
      if (workers_.empty()) throw;
      // a running thread takes the task when it is free
    }
  }
  queue_.push_back(std::move(task));
  return true;
}

void BlockingPool::shutdown() {
  std::deque<Task> dropped;
  Workers running;
  {
    std::unique_lock lock(lock_);
    stopping_ = true;
    dropped.swap(queue_);
    // A task handed to a thread has its thread: it runs.
    for (auto& w : workers_) w.wake.notify_one();
    idle_.clear();
    running.splice(running.end(), workers_);
    running.splice(running.end(), finished_);
  }
  for (Task& t : dropped)
    if (t.drop) t.drop();
  for (auto& w : running)
    if (w.thread.joinable()) w.thread.join();
}

size_t BlockingPool::thread_count() const {
  std::lock_guard lock(lock_);
  return workers_.size();
}

void BlockingPool::work(Workers::iterator self) {
  std::unique_lock lock(lock_);
  while (true) {
    std::optional<Task> task;
    if (self->handed) {
      task = std::move(self->handed);
      self->handed.reset();
    } else if (!queue_.empty()) {
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    if (task) {
      lock.unlock();
      task->run();  // tasks catch their own exceptions
      task.reset();
      lock.lock();
      continue;
    }
    if (stopping_) return;  // shutdown joins every thread it took out of the lists
    idle_.push_back(&*self);
    const bool woken = self->wake.wait_for(lock, keep_idle_, [&] { return stopping_ || self->handed.has_value(); });
    if (woken) continue;  // a task was handed over (submit took it off the idle list), or the pool stops
    // Idle for keep_idle: this thread ends; the next submit or the shutdown joins it.
    idle_.erase(std::find(idle_.begin(), idle_.end(), &*self));
    finished_.splice(finished_.end(), workers_, self);
    return;
  }
}

}  // namespace norvo::app
