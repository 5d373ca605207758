#pragma once
// One Monte Carlo schedule and cost risk run of one project.
//
// The run applies the configuration's edits to a private copy of the prepared schedule, prepares the
// project's network once and dates it without uncertainty (the deterministic run), builds the plan, and
// runs the iterations on worker threads that each own one pass over the shared network. Iteration g draws
// from streams opened from the seed and g alone, and the sums are kept per fixed accumulation block, so a
// seeded run gives the same result, bit for bit, for any thread count.
#include <atomic>
#include <cstdint>

#include "norvo/text/result.hpp"
#include "norvo/wire/mc_config.hpp"
#include "norvo/wire/mc_result.hpp"
#include "norvo/wire/prepared_run.hpp"

namespace norvo::risk {

inline constexpr uint64_t kMinIterations = 10;
inline constexpr uint64_t kMaxIterations = 100000;
inline constexpr uint64_t kMaxThreads = 64;
inline constexpr std::size_t kMaxMilestones = 60;

// The texts of a run that broke down rather than failed (a worker that threw, a thread refused).
inline constexpr const char* kWorkerFailedMessage = "simulation thread panicked";
inline constexpr const char* kSpawnFailedMessage = "failed to spawn thread";
bool is_abnormal_end(const Error& error);

// The iterations a configured count runs: at least 10, at most 100000.
uint64_t clamp_iterations(uint64_t configured);

struct McRunOptions {
  // Date every iteration through a one-shot engine pass (the reference the tests compare with).
  bool one_shot_reference = false;
};

Result<wire::McResult> run_monte_carlo(const wire::PreparedRun& prepared, int64_t project_id,
                                       const wire::McConfig& config, std::atomic<uint64_t>& progress,
                                       const std::atomic<bool>& cancel, const McRunOptions& options = {});

}  // namespace norvo::risk
