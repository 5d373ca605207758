#pragma once
// Memory freed by large replies goes back to the system once the program rests. The allocator keeps what
// was freed for reuse, and after a burst of large replies that is hundreds of megabytes for the rest of
// the program's life; a trim hands the free pages back. A trim right after a reply would make the next
// command fault those pages in again (the planner's loading asked right after a levelling would cost half
// as much again), so the memory goes back only once no command has run for a rest, in one trim however
// many large replies came before it. The trims are made on a thread of their own.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "blocking_pool.hpp"

namespace norvo::app {

// How long no command runs before the memory goes back. Shorter than an idle pool thread lives: a thread
// that ends hands the small blocks it kept for itself back to its arena, where they join free memory to
// the arena's top, which a trim returns only for the main arena; made while the threads of a burst are
// still there, the trim has returned those pages already, and the threads' own memory goes as they end.
inline constexpr std::chrono::seconds kMemoryRest{10};
static_assert(kMemoryRest < kPoolKeepIdle);

// When the next trim is due, from the commands' beginnings and ends: the rule alone, told the time by its
// caller.
class RestRule {
 public:
  using Clock = std::chrono::steady_clock;
  explicit RestRule(Clock::duration rest) : rest_(rest) {}

  void began() { ++running_; }
  void ended(Clock::time_point now);
  // Said while a command runs: what it freed goes back after the rest that follows it.
  void freed_large_block() { wanted_ = true; }
  // The moment of the next trim: none while a command runs, or when nothing large was freed since the
  // last trim; else the end of the last command and the rest after it.
  std::optional<Clock::time_point> due() const;
  // The trim is being made: blocks freed from now on wait for the next rest.
  void trimming() { wanted_ = false; }

 private:
  Clock::duration rest_;
  size_t running_ = 0;
  bool wanted_ = false;
  Clock::time_point last_end_{};
};

class MemoryReturn {
 public:
  using Clock = RestRule::Clock;

  // `trim` hands the free memory back; malloc_trim when none is given.
  explicit MemoryReturn(Clock::duration rest = kMemoryRest, std::function<void()> trim = {});
  ~MemoryReturn();
  MemoryReturn(const MemoryReturn&) = delete;
  MemoryReturn& operator=(const MemoryReturn&) = delete;

  // A command runs while its Call lives: no memory goes back then, and the rest begins at its end.
  class Call {
   public:
    explicit Call(MemoryReturn& owner);
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

   private:
    MemoryReturn& owner_;
  };

  // A command freed a large block: it goes back once the program has rested.
  void returned_large_block();

 private:
  void run();

  std::function<void()> trim_;
  std::mutex lock_;
  std::condition_variable changed_;
  RestRule rule_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace norvo::app
