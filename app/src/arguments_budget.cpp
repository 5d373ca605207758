/*
 * Keeps one count of the bytes that running requests hold, under one mutex. take waits until its
 * bytes fit, and the Share it fills returns them when released, replaced or destroyed, which wakes
 * the waiters.
 */
#include "arguments_budget.hpp"

#include <algorithm>

namespace norvo::app {

ArgumentsBudget::Share& ArgumentsBudget::Share::operator=(Share&& o) noexcept {
  if (this != &o) {
    release();
    budget_ = o.budget_;
    bytes_ = o.bytes_;
    o.budget_ = nullptr;
  }
  return *this;
}

void ArgumentsBudget::Share::release() {
  if (!budget_) return;
  {
    std::lock_guard lock(budget_->lock_);
    budget_->used_ -= bytes_;
  }
  budget_->freed_.notify_all();
  budget_ = nullptr;
}

bool ArgumentsBudget::take(size_t bytes, std::chrono::milliseconds wait, Share& share) {
  share.release();
  if (bytes < kSmallArguments) return true;
  // Without this cut a request above the total could never fit: with a total of 512, 600 becomes
  // 512 and waits until used_ is 0.
  bytes = std::min(bytes, total_);
  std::unique_lock lock(lock_);
  if (!freed_.wait_for(lock, wait, [&] { return stopped_ || used_ + bytes <= total_; }) || stopped_) return false;
  used_ += bytes;
  share = Share(this, bytes);
  return true;
}

void ArgumentsBudget::stop() {
  {
    std::lock_guard lock(lock_);
    stopped_ = true;
  }
  freed_.notify_all();
}

size_t ArgumentsBudget::in_use() const {
  std::lock_guard lock(lock_);
  return used_;
}

}  // namespace norvo::app
