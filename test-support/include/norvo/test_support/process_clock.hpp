#pragma once
// The processor time of the whole process, every thread's: what a step costs the rest of the desktop, where
// the wall time only says how long it took.
#include <time.h>

namespace norvo::bench {

inline double process_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline double process_cpu_ms() { return process_cpu_seconds() * 1e3; }

}  // namespace norvo::bench
