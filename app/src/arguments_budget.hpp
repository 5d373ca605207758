#pragma once
// The memory that the arguments of the commands being served take at once, kept within a budget: a
// request whose arguments would pass it waits for others to end, for a while, and is then refused.
// Small arguments take none of it: only large ones could add up.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace norvo::app {

// The page server's: two of the largest arguments at once (a 64 MiB body and its tree).
inline constexpr size_t kArgumentsBudget = 512u << 20;
// Arguments smaller than this take nothing from the budget.
inline constexpr size_t kSmallArguments = 1u << 20;

class ArgumentsBudget {
 public:
  explicit ArgumentsBudget(size_t total) : total_(total) {}

  // What one request holds until it ends.
  class Share {
   public:
    Share() = default;
    Share(ArgumentsBudget* budget, size_t bytes) : budget_(budget), bytes_(bytes) {}
    Share(Share&& o) noexcept : budget_(o.budget_), bytes_(o.bytes_) { o.budget_ = nullptr; }
    Share& operator=(Share&& o) noexcept;
    Share(const Share&) = delete;
    Share& operator=(const Share&) = delete;
    ~Share() { release(); }
    void release();

   private:
    ArgumentsBudget* budget_ = nullptr;
    size_t bytes_ = 0;
  };

  // Takes `bytes` (at most the whole budget), waiting up to `wait` for them to be free; false when they
  // were not, or the budget was stopped.
  bool take(size_t bytes, std::chrono::milliseconds wait, Share& share);
  // Wakes every waiting request, which is refused; later ones are too.
  void stop();
  size_t in_use() const;

 private:
  const size_t total_;
  mutable std::mutex lock_;
  std::condition_variable freed_;
  size_t used_ = 0;
  bool stopped_ = false;
};

}  // namespace norvo::app
