#pragma once
// The iteration worker: runs a range of a simulation's iterations on one prepared network.
#include <atomic>
#include <cstdint>
#include <span>

#include "norvo/risk/mc_plan.hpp"

namespace norvo::risk {

// Iterations are grouped into this many accumulation blocks whatever the thread count; each block's
// sensitivity sums are kept apart and added in block order, so every figure is the same for any thread count.
inline constexpr uint32_t kAccumulationBlocks = 64;

// The first iteration of accumulation block b of n iterations.
constexpr uint64_t accumulation_block_start(uint64_t n, uint32_t b) { return n * b / kAccumulationBlocks; }

// Runs accumulation blocks, taking the next one from `next_block` until none is left, so that workers
// that run faster take more: writes the arrays' slots of their iterations and each block's sums into
// sums[b]; returns the criticality counts and the undated count of the blocks it ran. Stops before an
// iteration when `cancel` is set; adds 1 to `progress` per finished iteration.
BlockTotals run_iteration_blocks(const McPlan& plan, uint64_t iterations, std::atomic<uint32_t>& next_block,
                                 McArrays& arrays, std::span<SensitivitySums> sums, std::atomic<uint64_t>& progress,
                                 const std::atomic<bool>& cancel);

}  // namespace norvo::risk
