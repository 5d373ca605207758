#pragma once
// The project overview: the reply of project_overview, a one-page dashboard of one project on the
// dates, durations and floats that P6 stored.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "norvo/model/source.hpp"
#include "norvo/text/datetime.hpp"
#include "norvo/wire/health_report.hpp"
#include "norvo/wire/json.hpp"
#include "norvo/wire/reply_out.hpp"

namespace norvo::wire {

// A value with a note on where it comes from or why it is missing; both may be absent.
struct NotedDate {
  std::optional<LocalDateTime> value;
  std::optional<std::string> note;
};
struct NotedNumber {
  std::optional<double> value;
  std::optional<std::string> note;
};

struct FloatBucket {
  std::string label;
  uint64_t count = 0;
};

struct SCurvePoint {
  LocalDate date;
  double planned_pct = 0.0;
  double forecast_pct = 0.0;
};

struct UpcomingMilestone {
  int64_t id = 0;
  std::string code;
  std::string name;
  std::optional<LocalDateTime> date;
  std::optional<LocalDateTime> planned;
  std::optional<double> variance_days;
  std::optional<double> total_float_days;
  bool critical = false;
};

struct WbsProgressRow {
  int64_t id = 0;
  std::string code;
  std::string name;
  uint64_t activities = 0;
  uint64_t completed = 0;
  uint64_t in_progress = 0;
  uint64_t critical = 0;
  std::optional<LocalDateTime> start;
  std::optional<LocalDateTime> finish;
  double percent_complete = 0.0;
};

// Written as [label, count, text].
struct RiskIndicator {
  std::string label;
  uint64_t count = 0;
  std::string text;
};

struct ProjectOverview {
  Project project;
  double hours_per_day = 8.0;
  NotedDate planned_finish;
  NotedDate forecast_finish;
  NotedDate baseline_finish;
  std::string baseline_source;
  NotedNumber schedule_variance_days;
  uint64_t total_activities = 0;
  uint64_t completed = 0;
  uint64_t in_progress = 0;
  uint64_t not_started = 0;
  uint64_t milestones = 0;
  uint64_t loe_and_summary = 0;
  uint64_t critical = 0;
  uint64_t near_critical = 0;
  double near_critical_threshold_days = 0.0;
  std::vector<FloatBucket> float_distribution;
  NotedNumber planned_pct;
  NotedNumber actual_pct;
  std::vector<SCurvePoint> s_curve;
  std::vector<UpcomingMilestone> upcoming_milestones;
  std::vector<WbsProgressRow> wbs_breakdown;
  wire::HealthReport health;
  std::vector<RiskIndicator> risk_indicators;
  uint64_t relationship_count = 0;
  uint64_t resource_assignment_count = 0;
  bool has_cost_data = false;
  std::vector<std::string> import_warnings;
  uint64_t scheduled_activities = 0;
};

// All 29 keys; absent values are null, lists keep their order.
Json project_overview_to_json(const ProjectOverview& overview);
// The same written as text.
void write_project_overview(ReplyOut& out, const ProjectOverview& overview);

}  // namespace norvo::wire
