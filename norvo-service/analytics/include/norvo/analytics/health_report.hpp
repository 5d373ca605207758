#pragma once
// The steps that fill a schedule-health report (its records: wire/health_report.hpp).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "norvo/wire/health_report.hpp"

namespace norvo::analytics {

// Appends a finished check: the details are put in id order (of two reasons for one id the later
// stays); `flagged` and `activity_ids` come from them.
void push_health_check(std::vector<HealthCheck>& checks, const HealthCheckInfo& info, HealthReasons details,
                       uint64_t population, std::optional<double> value, std::string threshold,
                       std::optional<bool> passed, std::optional<std::string> note);

// Puts the checks in report order: by DCMA number (99 for none), then by id byte by byte; stable.
void sort_health_checks(std::vector<HealthCheck>& checks);

// The counts and the unrounded score over the checks that apply.
void score_health_report(HealthReport& report);

}  // namespace norvo::analytics
