#pragma once
// The names of all service commands.
#include <array>
#include <cstddef>
#include <string_view>

namespace norvo::commands {

inline constexpr std::size_t kCommandCount = 79;

// Every command name, grouped by family (datasets and information, baselines, analyses,
// scenarios, risks, Monte Carlo, planners, Power BI, P6 registration, P6 EPPM, P6 Integration
// API, P6 databases and live sources).
const std::array<std::string_view, kCommandCount>& command_names();

// Whether the name is one of the catalogue (exact bytes, case-sensitive).
bool is_command_name(std::string_view name);

}  // namespace norvo::commands
