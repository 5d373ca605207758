#pragma once
// A value behind its own mutual-exclusion lock.
//
// A holder that leaves its guard's scope by an exception marks the part broken: from then
// on every lock() fails with an internal error, while other parts keep working.
#include <atomic>
#include <exception>
#include <mutex>
#include <string>
#include <utility>

#include "norvo/text/result.hpp"

namespace norvo::core {

template <class T>
class Locked {
 public:
  class Guard {
   public:
    Guard(Guard&& other) noexcept
        : owner_(std::exchange(other.owner_, nullptr)), lock_(std::move(other.lock_)), exceptions_(other.exceptions_) {}
    Guard& operator=(Guard&&) = delete;
    Guard(const Guard&) = delete;
    ~Guard() {
      if (owner_ && std::uncaught_exceptions() > exceptions_) owner_->broken_.store(true);
    }
    T& operator*() const { return owner_->value_; }
    T* operator->() const { return &owner_->value_; }
    T& get() const { return owner_->value_; }

   private:
    friend class Locked;
    explicit Guard(Locked* owner)
        : owner_(owner), lock_(owner->mutex_), exceptions_(std::uncaught_exceptions()) {}
    Locked* owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_;
  };

  Locked(std::string part, T value) : part_(std::move(part)), value_(std::move(value)) {}
  explicit Locked(std::string part) : part_(std::move(part)), value_() {}
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

  // Takes the lock, or fails when an earlier holder broke down while holding it.
  Result<Guard> lock() {
    Guard g(this);
    if (broken_.load()) return broken_error();
    return Result<Guard>(std::move(g));
  }

  bool broken() const { return broken_.load(); }
  const std::string& part() const { return part_; }

 private:
  Error broken_error() const {
    return Error("internal error: the " + part_ + " is unusable after an earlier failure");
  }
  std::string part_;
  std::mutex mutex_;
  std::atomic<bool> broken_{false};
  T value_;
};

}  // namespace norvo::core
