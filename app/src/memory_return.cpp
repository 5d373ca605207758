#include "memory_return.hpp"

#include <malloc.h>

namespace norvo::app {

MemoryReturn::MemoryReturn(std::chrono::milliseconds interval) : interval_(interval) {
  thread_ = std::thread([this] { run(); });
}

MemoryReturn::~MemoryReturn() {
  {
    std::lock_guard lock(lock_);
    stopping_ = true;
  }
  asked_.notify_all();
  thread_.join();
}

void MemoryReturn::returned_large_block() {
  {
    std::lock_guard lock(lock_);
    wanted_ = true;
  }
  asked_.notify_all();
}

size_t MemoryReturn::trims() const {
  std::lock_guard lock(lock_);
  return trims_;
}

void MemoryReturn::run() {
  std::unique_lock lock(lock_);
  while (true) {
    asked_.wait(lock, [this] { return stopping_ || wanted_; });
    if (stopping_) return;
    // Asks that come meanwhile are met by this one trim.
    if (asked_.wait_until(lock, last_ + interval_, [this] { return stopping_; })) return;
    wanted_ = false;
    lock.unlock();
    malloc_trim(0);
    lock.lock();
    last_ = Clock::now();
    ++trims_;
  }
}

}  // namespace norvo::app
