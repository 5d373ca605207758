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

void WorkerPool::submit(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void WorkerPool::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // A thread without work sleeps on the condition (a futex wait) until a task or the end is queued:
    // it takes no processor time from the rest of the desktop while the program is idle.
    wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;
    std::function<void()> task = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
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
  pool_.submit([gate = gate_, task = std::move(task)] {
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
  });
}

std::size_t PoolTasks::running() const {
  std::lock_guard lock(gate_->mutex);
  return gate_->running;
}

std::exception_ptr PoolTasks::close() {
  std::unique_lock lock(gate_->mutex);
  gate_->closed = true;
  gate_->idle.wait(lock, [&] { return gate_->running == 0; });
  return gate_->failed;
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
