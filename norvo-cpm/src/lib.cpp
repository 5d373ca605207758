/*
 * Runs one calculation from start to end: prepares the network, dates it in a single pass and
 * builds the result, or returns the error of the pass.
 */
#include "norvo/cpm/lib.hpp"

#include <chrono>

namespace norvo::cpm {

Result<CpmResult> schedule_project(const Schedule& schedule, int64_t project_id, const CpmOptions& options,
                                   const DurationOverrides* duration_overrides) {
  const auto started = std::chrono::steady_clock::now();
  const CpmNetwork network = prepare_network(schedule, project_id, options, duration_overrides);
  const std::vector<int64_t> durations = network.durations();
  CpmPass pass(network);
  Status dated = run_pass(network, durations, pass);
  if (!dated) return dated.take_error();
  // The time covers preparing and dating the network, not building the result.
  const auto elapsed = std::chrono::steady_clock::now() - started;
  const double ms = elapsed.count() > 0 ? std::chrono::duration<double, std::milli>(elapsed).count() : 0.0;
  return pass_result(network, pass, ms);
}

}  // namespace norvo::cpm
