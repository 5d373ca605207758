#pragma once
// Recovery plans: up to seven strategies (crash, fast-track, both, Saturday working, ten-hour days,
// better productivity, Saturday working plus compression), each measured as a scenario and ranked.
#include <cstdint>
#include <string>

#include "norvo/text/result.hpp"
#include "norvo/wire/compression.hpp"
#include "norvo/wire/prepared_run.hpp"

namespace norvo::planning {

// "Stopped: {}" with the compression's stop reason, then its warnings.
std::vector<std::string> recovery_stop_note(const wire::CompressionResult& compression);

// Strategies come in rank order. Fails only when a scenario run fails, with the engine's message.
Result<wire::RecoveryResult> run_recovery(const wire::PreparedRun& prepared, int64_t project_id,
                                          const wire::RecoveryConfig& config, const std::string& base_label);

}  // namespace norvo::planning
