#pragma once
// The chance that a turnaround plan ends within its window: one Monte Carlo run of the plan, with one
// duration uncertainty for every open activity and one emergent-work risk event per open activity of
// the chosen scope, condensed into the plan's risked figures.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "norvo/wire/mc_config.hpp"
#include "norvo/wire/mc_result.hpp"
#include "norvo/wire/prepared_run.hpp"
#include "norvo/wire/turnaround.hpp"

namespace norvo::risk {

inline constexpr uint64_t kTurnaroundMinIterations = 100;
inline constexpr uint64_t kTurnaroundMaxIterations = 20000;
inline constexpr const char* kNoEmergentWarning = "The emergent-work selection matches no open activities";

// The engine's configuration for the plan: the uncertainty rule, the emergent events (their number is
// `emergent_count` of the answer's events), the plan's whole edit list and the window end as target.
// Appends the warning when the emergent scope selects no open activity with remaining work.
wire::McConfig turnaround_mc_config(const wire::PreparedRun& prepared, int64_t project_id,
                                    const wire::TurnaroundConfig& config, const std::vector<wire::Edit>& plan_edits,
                                    std::vector<std::string>& warnings);

// The plan's figures from the engine's result (101 finish percentiles); the engine's warnings, less its
// notes on single risk events, are appended.
wire::TurnaroundRisk condense_turnaround_risk(const wire::McResult& result, const LocalDateTime& window_start,
                                              const std::optional<LocalDateTime>& window_end, double loss_rate,
                                              uint64_t emergent_events, std::vector<std::string>& warnings);

// None when the engine fails; its error is then the warning "Risk simulation failed: {}". `cancel` is
// the caller's stop (the program shutting down); a plan on its own passes a flag that stays false.
std::optional<wire::TurnaroundRisk> run_turnaround_risk(
    const wire::PreparedRun& prepared, int64_t project_id, const wire::TurnaroundConfig& config,
    const LocalDateTime& window_start, const std::optional<LocalDateTime>& window_end, double loss_rate,
    const std::vector<wire::Edit>& plan_edits, std::vector<std::string>& warnings, const std::atomic<bool>& cancel);

}  // namespace norvo::risk
