#pragma once
// The service benchmarks' stopwatch: the wall time of one run of some work, and the best of a few.
#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <type_traits>

#include <benchmark/benchmark.h>

namespace norvo::bench {

inline double seconds_of(const std::function<void()>& work) {
  const auto t0 = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The best of `runs` runs of f, in seconds; what f returns is kept from the optimiser.
template <class F>
double best_seconds(F&& f, int runs) {
  double best = std::numeric_limits<double>::infinity();
  for (int i = 0; i < runs; ++i) {
    best = std::min(best, seconds_of([&] {
                      if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
                        f();
                      } else {
                        benchmark::DoNotOptimize(f());
                      }
                    }));
  }
  return best;
}

}  // namespace norvo::bench
