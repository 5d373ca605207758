#pragma once
// The generated 4,000-activity / 6,000-link project the simulation benchmarks run on, and a stopwatch.
#include <chrono>
#include <functional>
#include <stdexcept>

#include "../../../norvo-xer/tests/bench/xer_generator.hpp"
#include "norvo/build/schedule_builder.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/xer/reader.hpp"

namespace norvo::bench {

inline Schedule generated_project() {
  XerSize size;
  size.tasks = 4000;
  size.relationships = 6000;
  size.wbs_nodes = 80;
  auto tables = read_xer_tables(generate_xer(size));
  if (!tables) throw std::runtime_error(tables.error().text());
  return build_schedule(*tables);
}

inline double seconds_of(const std::function<void()>& work) {
  const auto t0 = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace norvo::bench
