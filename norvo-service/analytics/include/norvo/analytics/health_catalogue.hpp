#pragma once
// The fixed texts of the nineteen schedule-health checks, in the order they are computed.
#include <array>
#include <string_view>

#include "norvo/analytics/health_report.hpp"

namespace norvo::analytics {

inline constexpr size_t kHealthCheckCount = 19;

// Checks 1 to 17 work on P6's stored values; the last two ("circular-logic", "critical-path-test")
// run on the engine.
const std::array<HealthCheckInfo, kHealthCheckCount>& health_check_catalogue();

// Positions in the catalogue.
enum class HealthCheckKey : size_t {
  Logic,
  Leads,
  Lags,
  RelationshipTypes,
  HardConstraints,
  HighFloat,
  NegativeFloat,
  HighDuration,
  InvalidDates,
  MissedTasks,
  Bei,
  Cpli,
  Resources,
  DanglingStart,
  DanglingFinish,
  LongLags,
  OutOfSequence,
  CircularLogic,
  CriticalPathTest,
};

inline const HealthCheckInfo& health_check_info(HealthCheckKey key) {
  return health_check_catalogue()[static_cast<size_t>(key)];
}

// The description of "invalid-dates" when the project has no data date.
inline constexpr std::string_view kRequiresDataDate = "Requires a data date";

}  // namespace norvo::analytics
