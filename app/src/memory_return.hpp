#pragma once
// Memory freed by large replies goes back to the system once the program rests. The allocator keeps what
// was freed for reuse, and after a burst of large replies that is hundreds of megabytes for the rest of
// the program's life; a trim hands the free pages back. A trim right after a reply would make the next
// command fault those pages in again (the planner's loading asked right after a levelling would cost half
// as much again), so the memory goes back only once no command has run for a while, in one trim however
// many large replies came before it, and once more when the threads the work started have ended. The
// trims are made on a thread of their own.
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
// still there, the trim has returned those pages already.
inline constexpr std::chrono::seconds kMemoryRest{10};
static_assert(kMemoryRest < kPoolKeepIdle);
// When the second trim follows the end of the last command: the threads it and the commands before it ran
// on have ended, and the pages that their own small blocks held are free.
inline constexpr std::chrono::seconds kThreadsGone = kPoolKeepIdle + std::chrono::seconds(2);

// When the next trim is due, from the commands' beginnings and ends: the rule alone, told the time by its
// caller.
class RestRule {
 public:
  using Clock = std::chrono::steady_clock;
  RestRule(Clock::duration rest, Clock::duration threads_gone) : rest_(rest), threads_gone_(threads_gone) {}

  void began() { ++running_; }
  void ended(Clock::time_point now);
  // Said while a command runs: what it freed goes back after the rest that follows it.
  void freed_large_block() { stage_ = Stage::AtRest; }
  // The moment of the next trim: none while a command runs, or when nothing large was freed since the
  // last trims; else the rest after the end of the last command, and then the time its threads are gone.
  std::optional<Clock::time_point> due() const;
  // The trim that was due is being made: blocks freed from now on wait for the next rest.
  void trimming();

 private:
  enum class Stage { None, AtRest, ThreadsGone };
  Clock::duration rest_;
  Clock::duration threads_gone_;
  size_t running_ = 0;
  Stage stage_ = Stage::None;
  Clock::time_point last_end_{};
};

class MemoryReturn {
 public:
  using Clock = RestRule::Clock;

  // `trim` hands the free memory back; malloc_trim when none is given.
  explicit MemoryReturn(Clock::duration rest = kMemoryRest, Clock::duration threads_gone = kThreadsGone,
                        std::function<void()> trim = {});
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
