#pragma once
// Memory freed by large replies goes back to the system. The allocator keeps what was freed for reuse,
// and after a burst of large replies that is hundreds of megabytes for the rest of the program's life;
// a trim hands the free pages back. Trims are made on a thread of their own, at most once per interval
// however many are asked for, the last one after the burst has passed.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

namespace norvo::app {

class MemoryReturn {
 public:
  explicit MemoryReturn(std::chrono::milliseconds interval = std::chrono::seconds(1));
  ~MemoryReturn();
  MemoryReturn(const MemoryReturn&) = delete;
  MemoryReturn& operator=(const MemoryReturn&) = delete;

  // A large block was freed: a trim follows, at once or once the interval since the last one is over.
  void returned_large_block();
  // Trims made so far.
  size_t trims() const;

 private:
  using Clock = std::chrono::steady_clock;
  void run();

  const std::chrono::milliseconds interval_;
  mutable std::mutex lock_;
  std::condition_variable asked_;
  bool wanted_ = false;
  bool stopping_ = false;
  size_t trims_ = 0;
  Clock::time_point last_{};
  std::thread thread_;
};

}  // namespace norvo::app
