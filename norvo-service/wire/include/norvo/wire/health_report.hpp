#pragma once
// The schedule-health report of one project: its checks, the flagged activities and the critical
// path test (the steps that fill it: analytics/health_report.hpp).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "norvo/model/activity.hpp"
#include "norvo/text/datetime.hpp"
#include "norvo/wire/thresholds.hpp"

namespace norvo::wire {

// The fixed texts of one check.
struct HealthCheckInfo {
  std::string_view id;
  std::optional<int64_t> dcma;  // the DCMA 14-point number; none for the additional checks
  std::string_view category;
  std::string_view name;
  std::string_view description;
  std::string_view unit;
};

// Reasons by activity id, ascending by id, one per id.
using HealthReasons = std::vector<std::pair<int64_t, std::string>>;

struct HealthCheck {
  std::string id;
  std::optional<int64_t> dcma;
  std::string category;
  std::string name;
  std::string description;
  std::optional<double> value;
  std::string unit;
  std::string threshold;
  std::optional<bool> passed;  // none: not applicable or informational
  uint64_t flagged = 0;
  uint64_t population = 0;
  std::vector<int64_t> activity_ids;  // the ids of details, ascending
  HealthReasons details;              // activity id to reason
  std::optional<std::string> note;
};

struct CriticalPathTest {
  std::optional<int64_t> activity_id;
  std::optional<std::string> activity_code;
  double delay_days = 0.0;
  std::optional<LocalDateTime> finish_before;
  std::optional<LocalDateTime> finish_after;
  std::optional<double> slip_days;
  std::optional<bool> passed;
  std::string engine_verdict;
  std::optional<std::string> engine_note;
};

// One flagged activity with P6's stored dates; durations and floats in its working days.
struct HealthActivity {
  int64_t id = 0;
  std::string code;
  std::string name;
  ActivityKind kind = ActivityKind::Task;
  ActivityStatus status = ActivityStatus::NotStarted;
  std::string wbs;  // "{code} {name}" of its WBS node; empty without one
  std::optional<LocalDateTime> start;
  std::optional<LocalDateTime> finish;
  double original_duration_days = 0.0;
  std::optional<double> total_float_days;
};

struct HealthReport {
  std::optional<double> score;
  uint64_t checks_passed = 0;
  uint64_t checks_applicable = 0;
  std::vector<HealthCheck> checks;
  std::string basis;
  wire::Thresholds thresholds;
  std::vector<HealthActivity> activities;  // ascending by id
  std::optional<CriticalPathTest> critical_path_test;
  std::optional<LocalDateTime> data_date;
  uint64_t population = 0;
};

inline constexpr std::string_view kHealthBasis =
    "DCMA 14-point assessment plus additional checks on P6-calculated dates and float; score = % of applicable "
    "checks passed";
inline constexpr std::string_view kHealthProjectNotFound = "project not found";

}  // namespace norvo::wire

// The health checks fill these records under their own names.
namespace norvo::analytics {
using wire::CriticalPathTest;
using wire::HealthActivity;
using wire::HealthCheck;
using wire::HealthCheckInfo;
using wire::HealthReasons;
using wire::HealthReport;
using wire::kHealthBasis;
using wire::kHealthProjectNotFound;
}  // namespace norvo::analytics
