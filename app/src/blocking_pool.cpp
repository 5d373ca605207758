#include "blocking_pool.hpp"

namespace norvo::app {

BlockingPool::BlockingPool(size_t threads) {
  threads_.reserve(threads);
  try {
    for (size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
  } catch (...) {
    shutdown();  // the threads already running are joined before the failure goes on
    throw;
  }
}

BlockingPool::~BlockingPool() { shutdown(); }

bool BlockingPool::submit(std::function<void()> task) {
  {
    std::lock_guard lock(lock_);
    if (stopping_) return false;
    queue_.push_back(std::move(task));
  }
  ready_.notify_one();
  return true;
}

void BlockingPool::shutdown() {
  {
    std::lock_guard lock(lock_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (auto& t : threads_)
    if (t.joinable()) t.join();
}

void BlockingPool::work() {
  while (true) {
    std::function<void()> task;
    {
      std::unique_lock lock(lock_);
      ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();  // tasks catch their own exceptions
  }
}

}  // namespace norvo::app
