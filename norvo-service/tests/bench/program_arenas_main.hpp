#pragma once
// The main of a benchmark that measures work the program does: the allocator is set as the program
// sets it at start-up, so the figures include the memory reuse the program has.
#include <benchmark/benchmark.h>

#include "norvo/base/allocator.hpp"

namespace norvo::bench {

inline int run_with_program_arenas(int argc, char** argv) {
  norvo::base::share_allocator_arenas();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace norvo::bench
