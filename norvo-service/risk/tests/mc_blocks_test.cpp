// The accumulation blocks a run's workers share: every iteration is handed out once, and each block's sums
// add its iterations in iteration order whichever worker ran them and however late they finished.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "norvo/risk/mc_worker.hpp"

namespace norvo::risk {
namespace {

constexpr std::size_t kEntries = 3;

// Durations whose sums round differently in another order.
std::vector<double> hours_of(uint64_t g) {
  const double x = static_cast<double>(g);
  return {1.0 / (x + 3.0), std::sqrt(x) * 1e7, 0.1 * x + 1e-9};
}
double finish_of(uint64_t g) { return 100.0 + std::sin(static_cast<double>(g)); }
// Every seventh iteration could not be dated and adds nothing.
bool summed(uint64_t g) { return g % 7 != 3; }

TEST(IterationBlocks, EachBlockSumsInIterationOrderHoweverItsIterationsFinish) {
  struct Case {
    uint64_t iterations, threads, window;
  };
  for (const Case c : {Case{1000, 4, 0}, Case{1000, 5, 2}, Case{100, 8, 1}, Case{10, 3, 0}}) {
    IterationBlocks blocks(c.iterations, kEntries, c.window);
    std::vector<std::atomic<int>> runs(c.iterations);
    {
      std::vector<std::jthread> workers;
      for (uint64_t t = 0; t < c.threads; ++t)
        workers.emplace_back([&, t] {
          BlockState* block = nullptr;
          uint64_t g = 0;
          while ((block = blocks.claim(block, g))) {
            runs[g].fetch_add(1);
            // One worker far slower than the others, so that they take iterations of its blocks and
            // finish them first; the others now and then late too.
            if (t == 0 || g % 13 == 0) std::this_thread::sleep_for(std::chrono::microseconds(t == 0 ? 300 : 50));
            blocks.finish(*block, g, hours_of(g), finish_of(g), summed(g));
          }
        });
    }
    blocks.add_pending();
    for (uint64_t g = 0; g < c.iterations; ++g) ASSERT_EQ(runs[g].load(), 1) << g;

    for (uint32_t b = 0; b < kAccumulationBlocks; ++b) {
      SensitivitySums expected{std::vector<double>(kEntries, 0.0), std::vector<double>(kEntries, 0.0),
                               std::vector<double>(kEntries, 0.0)};
      bool any = false;
      for (uint64_t g = accumulation_block_start(c.iterations, b); g < accumulation_block_start(c.iterations, b + 1);
           ++g) {
        if (!summed(g)) continue;
        any = true;
        const auto h = hours_of(g);
        for (std::size_t q = 0; q < kEntries; ++q) {
          expected.sum[q] += h[q];
          expected.sum_sq[q] += h[q] * h[q];
          expected.sum_product[q] += h[q] * finish_of(g);
        }
      }
      const SensitivitySums& got = blocks.blocks()[b].sums;
      if (!any) {
        EXPECT_TRUE(got.sum.empty()) << b;
        continue;
      }
      // Bit for bit.
      EXPECT_EQ(got.sum, expected.sum) << c.iterations << " block " << b;
      EXPECT_EQ(got.sum_sq, expected.sum_sq) << c.iterations << " block " << b;
      EXPECT_EQ(got.sum_product, expected.sum_product) << c.iterations << " block " << b;
      EXPECT_TRUE(blocks.blocks()[b].pending.empty());
    }
  }
}

}  // namespace
}  // namespace norvo::risk
