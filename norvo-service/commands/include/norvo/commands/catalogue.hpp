#pragma once
// The names of all service commands.
#include <array>
#include <cstddef>
#include <string_view>

namespace norvo::commands {

inline constexpr std::size_t kCommandCount = 79;

// Every command name, grouped by family (datasets and information, baselines, analyses,
// scenarios, risks, Monte Carlo, planners, Power BI, P6 registration, P6 EPPM, P6 Integration
// API, P6 databases and live sources). The dispatcher finds a name in the catalogue itself
// (service_call.hpp); the list is kept for the tests, which hold every name to the catalogue's rules.
const std::array<std::string_view, kCommandCount>& command_names();

}  // namespace norvo::commands
