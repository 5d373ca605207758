#pragma once
// The iteration worker: runs a simulation's iterations on one prepared network.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "norvo/risk/mc_plan.hpp"

namespace norvo::risk {

// Iterations are grouped into this many accumulation blocks whatever the thread count; each block's
// sensitivity sums add its iterations in iteration order and the blocks are added in block order, so every
// figure is the same for any thread count.
inline constexpr uint32_t kAccumulationBlocks = 64;

// The first iteration of accumulation block b of n iterations.
constexpr uint64_t accumulation_block_start(uint64_t n, uint32_t b) { return n * b / kAccumulationBlocks; }

// An iteration that finished before an earlier one of its block: what its sums need, kept until they
// are added in order.
struct PendingIteration {
  std::vector<double> hours;
  double finish = 0.0;
  bool summed = false;  // dated with a finite finish: it adds to the sums
};

// One accumulation block while a run goes on: the next iteration to hand out, the iterations already in
// its sums and the finished ones waiting for an earlier one. Blocks that different workers run share no
// cache line.
struct alignas(64) BlockState {
  uint64_t begin = 0, end = 0;
  std::atomic<uint64_t> next{0};
  std::atomic<uint64_t> added{0};  // iterations [begin, added) are in the sums; written under the mutex
  std::mutex mutex;
  SensitivitySums sums;
  std::map<uint64_t, PendingIteration> pending;
};

// The blocks of one run. Each worker takes whole blocks while any is left and then helps the block with
// the most iterations left, one iteration at a time, so that workers finish together however unevenly
// they ran. A block never keeps more than `window` finished iterations waiting.
class IterationBlocks {
 public:
  // window 0: as many as a few megabytes of the durations hold.
  IterationBlocks(uint64_t iterations, std::size_t sensitivity_count, uint64_t window = 0);

  // The block of the next iteration for a worker that last ran in `current` (null at first), with the
  // iteration in `g`; null when there is nothing left the worker may take.
  BlockState* claim(BlockState* current, uint64_t& g);
  // Adds a finished iteration to its block's sums in iteration order, or keeps it until it can be.
  void finish(BlockState& block, uint64_t g, std::span<const double> hours, double finish, bool summed);
  // After the workers: adds what a stopped run left waiting, in iteration order.
  void add_pending();

  std::span<const BlockState> blocks() const { return {blocks_.get(), kAccumulationBlocks}; }

 private:
  bool may_take(const BlockState& b, uint64_t& left) const;
  void add(BlockState& block, std::span<const double> hours, double finish) const;

  std::unique_ptr<BlockState[]> blocks_;
  std::atomic<uint32_t> next_block_{0};
  std::size_t sensitivity_count_ = 0;
  uint64_t window_ = 0;
};

// Runs iterations handed out by `blocks` until none is left: writes the arrays' slots of its iterations
// and returns the criticality counts and the undated count of those it ran. Stops before an iteration when
// `cancel` is set; adds 1 to `progress` per finished iteration.
BlockTotals run_iteration_blocks(const McPlan& plan, IterationBlocks& blocks, McArrays& arrays,
                                 std::atomic<uint64_t>& progress, const std::atomic<bool>& cancel);

}  // namespace norvo::risk
