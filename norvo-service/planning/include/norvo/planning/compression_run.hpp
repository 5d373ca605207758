#pragma once
// Schedule compression: crash longest-path activities and fast-track driving finish-to-start links, one
// evaluated step at a time, towards a target finish.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "norvo/planning/activity_costs.hpp"
#include "norvo/planning/optimise_helpers.hpp"
#include "norvo/text/result.hpp"
#include "norvo/wire/compression.hpp"
#include "norvo/wire/prepared_run.hpp"

namespace norvo::planning {

struct CrashCostContext {
  const std::unordered_map<int64_t, ActivityCosts>& costs;
  const std::unordered_map<int64_t, double>& start_remaining_hours;
  const HoursPerDayContext& hours;
  const wire::CompressionConfig& config;
};

// Crash cost per working day: the activity's daily labour remaining cost times the premium, else the
// configured flat rate.
double crash_cost_lookup(const CrashCostContext& context, const Activity& activity);

// Candidates are evaluated by re-dating the prepared network of the current schedule with one changed
// duration (a crash) or one patched link (a fast-track); an engine failure on a candidate is no gain.
// Fails only when the closing scenario run fails, with the engine's message.
Result<wire::CompressionResult> run_compression(const wire::PreparedRun& prepared, int64_t project_id,
                                                const wire::CompressionConfig& config, const std::string& base_label);

}  // namespace norvo::planning
