#pragma once
// A value behind its own mutual-exclusion lock, with a rank that fixes the order locks nest in.
//
// A holder that leaves its guard's scope by an exception marks the part broken: from then
// on every lock() fails with an internal error, while other parts keep working. So nothing
// that throws (JSON's throwing accessors, its throwing dump) runs while a guard is held.
//
// Ranks: a thread may take a lock only while every lock it holds has a lower rank; locks of
// equal rank never nest, and no lock is taken twice by one thread (that would deadlock). The
// ranks below are the service's lock order (see service.hpp). The rule is checked when lock
// checks are on: by default in debug builds and sanitizer builds (NORVO_LOCK_CHECKS), and at run
// time after lock_checks::set_enabled(true). A violation ends the process at once with a message
// that names both parts, instead of a silent deadlock.
#include <atomic>
#include <exception>
#include <mutex>
#include <string>
#include <utility>

#include "norvo/text/result.hpp"

#ifndef NORVO_LOCK_CHECKS
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define NORVO_LOCK_CHECKS 1
#endif
#endif
#endif
#ifndef NORVO_LOCK_CHECKS
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define NORVO_LOCK_CHECKS 1
#else
#define NORVO_LOCK_CHECKS 0
#endif
#endif

namespace norvo::base {

// The service's lock order, first taken first.
enum class LockRank : int {
  McJobRecord = 10,    // a Monte Carlo job's record
  P6SessionSlot = 15,  // the service's slots of the EPPM and bridge sessions
  P6Session = 20,      // an EPPM or bridge session's own lock
  JobMap = 30,         // released before a job's own locks are taken
  Store = 50,
  DatasetCache = 50,  // never held together with the store
  LaunchRecord = 70,  // never held while another lock is taken
  Memo = 80,          // the prepared-project memos: leaves
  McJobOutcome = 85,  // a Monte Carlo job's outcome slot: a leaf
};

namespace lock_checks {

// Whether locks are checked now (default: NORVO_LOCK_CHECKS). Locks taken while checks were off are
// not known to the checker.
bool enabled();
void set_enabled(bool on);

// Called before a checked lock is taken and after it is released; the first ends the process on a
// violation.
void before_lock(const void* lock, LockRank rank, const std::string& part);
void after_unlock(const void* lock);

}  // namespace lock_checks

template <class T>
class Locked {
 public:
  class Guard {
   public:
    Guard(Guard&& other) noexcept
        : owner_(std::exchange(other.owner_, nullptr)),
          lock_(std::move(other.lock_)),
          exceptions_(other.exceptions_),
          checked_(std::exchange(other.checked_, false)) {}
    Guard& operator=(Guard&&) = delete;
    Guard(const Guard&) = delete;
    ~Guard() {
      if (owner_ && std::uncaught_exceptions() > exceptions_) owner_->broken_.store(true);
      if (lock_.owns_lock()) lock_.unlock();
      if (checked_) lock_checks::after_unlock(owner_);
    }
    T& operator*() const { return owner_->value_; }
    T* operator->() const { return &owner_->value_; }
    T& get() const { return owner_->value_; }

   private:
    friend class Locked;
    Guard(Locked* owner, bool checked)
        : owner_(owner), lock_(owner->mutex_), exceptions_(std::uncaught_exceptions()), checked_(checked) {}
    Locked* owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_;
    bool checked_;
  };

  Locked(std::string part, LockRank rank, T value) : part_(std::move(part)), rank_(rank), value_(std::move(value)) {}
  Locked(std::string part, LockRank rank) : part_(std::move(part)), rank_(rank), value_() {}
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

  // Takes the lock, or fails when an earlier holder broke down while holding it.
  Result<Guard> lock() {
    const bool checked = lock_checks::enabled();
    if (checked) lock_checks::before_lock(this, rank_, part_);
    Guard g(this, checked);
    if (broken_.load()) return broken_error();
    return Result<Guard>(std::move(g));
  }

  bool broken() const { return broken_.load(); }
  const std::string& part() const { return part_; }
  LockRank rank() const { return rank_; }

 private:
  Error broken_error() const { return Error("internal error: the " + part_ + " is unusable after an earlier failure"); }
  std::string part_;
  LockRank rank_;
  std::mutex mutex_;
  std::atomic<bool> broken_{false};
  T value_;
};

}  // namespace norvo::base
