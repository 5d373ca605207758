#include "norvo/text/worker_pool.hpp"

#include <pthread.h>

#include <algorithm>
#include <atomic>

namespace norvo {

WorkerPool::WorkerPool(unsigned threads) {
  const unsigned n = std::max(1u, threads);
  threads_.reserve(n);
  for (unsigned i = 0; i < n; ++i) threads_.emplace_back([this] { run(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void WorkerPool::submit(std::function<void()> task, const void* owner) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({std::move(task), owner});
    if (sleeping_ > 0 && !waking_) wake = waking_ = true;
  }
  if (wake) wake_.notify_one();
}

void WorkerPool::withdraw(const void* owner) {
  std::vector<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    for (auto it = queue_.begin(); it != queue_.end();) {
      if (it->owner == owner) {
        dropped.push_back(std::move(it->task));
        it = queue_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // What the tasks hold goes here, outside the lock.
}

std::size_t WorkerPool::queued() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

void WorkerPool::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // A thread without work sleeps on the condition (a futex wait) until it is woken for a task or the
    // end: it takes no processor time from the rest of the desktop while the program is idle.
    while (queue_.empty()) {
      if (stopping_) return;
      ++sleeping_;
      wake_.wait(lock);
      --sleeping_;
      waking_ = false;
    }
    std::function<void()> task = std::move(queue_.front().task);
    queue_.pop_front();
    const bool wake_next = !queue_.empty() && sleeping_ > 0 && !waking_;
    if (wake_next) waking_ = true;
    lock.unlock();
    if (wake_next) wake_.notify_one();
    task();
    task = nullptr;  // what it holds goes before the next wait
    lock.lock();
  }
}

namespace {

// Never destroyed: tasks may still be queued by threads that outlive the static objects at exit.
std::atomic<WorkerPool*> shared_pool{nullptr};
std::mutex shared_pool_mutex;

// A child made by fork has none of its parent's threads: it starts a pool of its own when it needs one
// (the parent's is left as it was, unused).
void forget_pool_in_child() { shared_pool.store(nullptr, std::memory_order_relaxed); }

}  // namespace

WorkerPool& WorkerPool::shared() {
  if (WorkerPool* pool = shared_pool.load(std::memory_order_acquire)) return *pool;
  std::lock_guard lock(shared_pool_mutex);
  WorkerPool* pool = shared_pool.load(std::memory_order_acquire);
  if (pool == nullptr) {
    static const bool registered = [] { return pthread_atfork(nullptr, nullptr, forget_pool_in_child) == 0; }();
    (void)registered;
    pool = new WorkerPool(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    shared_pool.store(pool, std::memory_order_release);
  }
  return *pool;
}

PoolTasks::PoolTasks(WorkerPool& pool) : pool_(pool) {}

void PoolTasks::submit(std::function<void()> task) {
  {
    std::lock_guard lock(gate_->mutex);
    if (gate_->closed) return;
  }
  pool_.submit(
      [gate = gate_, task = std::move(task)] {
        {
          std::lock_guard lock(gate->mutex);
          if (gate->closed) return;
          ++gate->running;
        }
        std::exception_ptr failed;
        try {
          task();
        } catch (...) {
          failed = std::current_exception();
        }
        std::lock_guard lock(gate->mutex);
        if (failed && !gate->failed) gate->failed = failed;
        if (--gate->running == 0) gate->idle.notify_all();
      },
      gate_.get());
}

std::size_t PoolTasks::running() const {
  std::lock_guard lock(gate_->mutex);
  return gate_->running;
}

std::exception_ptr PoolTasks::close() {
  {
    std::lock_guard lock(gate_->mutex);
    if (gate_->closed && gate_->running == 0) return gate_->failed;
    gate_->closed = true;
  }
  // The tasks not begun would only wake a thread to find the gate closed.
  pool_.withdraw(gate_.get());
  std::unique_lock lock(gate_->mutex);
  gate_->idle.wait(lock, [&] { return gate_->running == 0; });
  return gate_->failed;
}

BesideTask::BesideTask(std::function<void()> work, WorkerPool& pool) : work_(std::move(work)), tasks_(pool) {
  tasks_.submit([this] {
    if (!claim()) return;
    work_();
    done_.store(true, std::memory_order_release);
  });
}

void BesideTask::finish() {
  if (claim()) {
    work_();
    (void)tasks_.close();
    return;
  }
  if (std::exception_ptr failed = tasks_.close()) std::rethrow_exception(failed);
}

void run_on_pool(unsigned helpers, const std::function<void()>& work, WorkerPool& pool) {
  PoolTasks tasks(pool);
  for (unsigned i = 0; i < std::min(helpers, pool.threads()); ++i) tasks.submit([&work] { work(); });
  std::exception_ptr failed;
  try {
    work();
  } catch (...) {
    failed = std::current_exception();
  }
  if (std::exception_ptr helper_failed = tasks.close(); !failed) failed = helper_failed;
  if (failed) std::rethrow_exception(failed);
}

}  // namespace norvo
