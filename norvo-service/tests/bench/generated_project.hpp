#pragma once
// The generated 4,000-activity / 6,000-link project the simulation benchmarks run on, the prepared run
// the service would make of a project and the bare re-dating pass they are measured against.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "norvo/builder/schedule_builder.hpp"
#include "norvo/core/prepare.hpp"
#include "norvo/cpm/network.hpp"
#include "norvo/cpm/options.hpp"
#include "norvo/cpm/pass.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/test_support/xer_generator.hpp"
#include "norvo/xer/reader.hpp"
#include "stopwatch.hpp"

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

// The run the service prepares of one project: `stored` kept with P6's dates, and a copy with the base
// engine run's dates written in, with that run. Throws when the project does not schedule.
inline wire::PreparedRun scheduled_run(Schedule stored, int64_t project_id) {
  wire::PreparedRun run;
  run.stored_schedule = std::move(stored);
  auto scheduled = wire::schedule_dataset_project(run.stored_schedule, project_id);
  if (!scheduled || !*scheduled) throw std::runtime_error("the generated project does not schedule");
  run.engine_schedule = std::move((*scheduled)->first);
  run.base_result = std::move((*scheduled)->second);
  return run;
}

// The generated project, prepared, with the id of its project.
struct GeneratedRun {
  wire::PreparedRun run;
  int64_t project_id = 0;
};

inline GeneratedRun generated_run() {
  Schedule s = generated_project();
  const int64_t project_id = s.projects.at(0).id;
  return GeneratedRun{scheduled_run(std::move(s), project_id), project_id};
}

// One bare re-dating pass of the project's prepared network at its own durations, timed `passes` times
// (seconds): the mean and the best.
struct BarePassTimes {
  double mean_s = 0.0;
  double best_s = 0.0;
};

inline BarePassTimes time_bare_pass(const Schedule& schedule, int64_t project_id, int passes) {
  const auto options = cpm::cpm_options_for_project(schedule, project_id);
  if (!options) throw std::runtime_error("the project has no data date");
  const cpm::CpmNetwork net = cpm::prepare_network(schedule, project_id, *options);
  cpm::CpmPass pass(net);
  const std::vector<int64_t> durations = net.durations();
  BarePassTimes times;
  times.best_s = std::numeric_limits<double>::infinity();
  double total = 0.0;
  for (int i = 0; i < passes; ++i) {
    const double s = seconds_of([&] { benchmark::DoNotOptimize(cpm::run_pass(net, durations, pass)); });
    total += s;
    times.best_s = std::min(times.best_s, s);
  }
  times.mean_s = total / passes;
  return times;
}

}  // namespace norvo::bench
