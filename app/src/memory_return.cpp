/*
 * Keeps one thread asleep until the rule names a moment for a trim. Calls and large-block notices
 * change the rule under the mutex and then wake the thread, which asks the rule again after each
 * wake.
 */
#include "memory_return.hpp"

#include <malloc.h>

#include <utility>

namespace norvo::app {

void RestRule::ended(Clock::time_point now) {
  if (running_ > 0) --running_;
  last_end_ = now;
}

// Both moments count from the last command's end, not from the first trim: with a rest of 10 s and
// an end at 100 s, the first trim is due at 110 s.
std::optional<RestRule::Clock::time_point> RestRule::due() const {
  if (running_ > 0) return std::nullopt;
  switch (stage_) {
    case Stage::None:
      return std::nullopt;
    case Stage::AtRest:
      return last_end_ + rest_;
    case Stage::ThreadsGone:
      return last_end_ + threads_gone_;
  }
  return std::nullopt;
}

void RestRule::trimming() { stage_ = stage_ == Stage::AtRest ? Stage::ThreadsGone : Stage::None; }

MemoryReturn::MemoryReturn(Clock::duration rest, Clock::duration threads_gone, std::function<void()> trim)
    : trim_(trim ? std::move(trim) : [] { malloc_trim(0); }), rule_(rest, threads_gone) {
  thread_ = std::thread([this] { run(); });
}

MemoryReturn::~MemoryReturn() {
  {
    std::lock_guard lock(lock_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

MemoryReturn::Call::Call(MemoryReturn& owner) : owner_(owner) {
  std::lock_guard lock(owner_.lock_);
  owner_.rule_.began();
}

MemoryReturn::Call::~Call() {
  {
    std::lock_guard lock(owner_.lock_);
    owner_.rule_.ended(Clock::now());
  }
  owner_.changed_.notify_all();
}

void MemoryReturn::returned_large_block() {
  {
    std::lock_guard lock(lock_);
    rule_.freed_large_block();
  }
  changed_.notify_all();
}

void MemoryReturn::run() {
  std::unique_lock lock(lock_);
  while (!stopping_) {
    const auto due = rule_.due();
    if (!due) {
      changed_.wait(lock);
    } else if (Clock::now() < *due) {
      // A command that begins meanwhile takes the trim off; one that ends puts it later.
      changed_.wait_until(lock, *due);
    } else {
      // The stage moves on before the lock is released, so a large block reported during the trim
      // sets AtRest anew and is not overwritten. Unlocked, commands can begin and end while the
      // trim runs.
      rule_.trimming();
      lock.unlock();
      trim_();
      lock.lock();
    }
  }
}

}  // namespace norvo::app
