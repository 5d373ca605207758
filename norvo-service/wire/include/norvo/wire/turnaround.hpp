#pragma once
// The turnaround plan: its settings (every key optional; object or array form) and its answer.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "norvo/text/datetime.hpp"
#include "norvo/text/result.hpp"
#include "norvo/wire/edit.hpp"
#include "norvo/wire/json.hpp"
#include "norvo/wire/reply_out.hpp"
#include "norvo/wire/scenario_result.hpp"
#include "norvo/wire/scope.hpp"

namespace norvo::wire {

// One resource held to a daily limit.
struct CriticalResource {
  int64_t resource_id = 0;
  double limit_per_day = 0.0;
};

// Discovery work: a chance, per open activity of the scope, of extra work sized in percent of its
// remaining duration.
struct Emergent {
  Scope scope;
  double probability_pct = 0.0;
  double min_pct = 0.0;
  double ml_pct = 0.0;
  double max_pct = 0.0;
};

struct TurnaroundConfig {
  std::optional<LocalDateTime> window_start;
  std::optional<LocalDateTime> window_end;
  std::string shift;
  std::optional<Emergent> emergent;
  std::optional<std::array<double, 3>> uncertainty;  // min, most likely, max in percent
  std::optional<CriticalResource> critical_resource;
  double production_loss_per_hour = 0.0;
  uint64_t iterations = 0;
  std::optional<uint64_t> seed;
  std::vector<Edit> edits;
};

struct TurnaroundRisk {
  uint64_t iterations = 0;
  LocalDateTime p10, p50, p80, p90;
  double p50_hours = 0.0, p80_hours = 0.0;
  std::optional<double> on_time_pct;
  double expected_overrun_hours = 0.0;
  double expected_loss = 0.0;
  double p80_loss = 0.0;
  std::vector<LocalDateTime> percentiles;
  uint64_t emergent_activities = 0;
  bool converged = false;
};

struct ShiftRow {
  LocalDateTime start;
  uint64_t working = 0, critical = 0, finishing = 0;
  std::vector<std::string> milestones;
  bool operator==(const ShiftRow&) const = default;
};

struct PhaseRow {
  std::string wbs;
  std::optional<LocalDateTime> start, finish;
  double hours = 0.0;
  uint64_t activities = 0, critical = 0;
  bool operator==(const PhaseRow&) const = default;
};

struct TurnaroundMilestone {
  std::string code, name;
  std::optional<LocalDateTime> date;
  std::optional<double> hours_from_start;
  std::optional<LocalDateTime> p80;  // not filled by the plan
};

struct TurnaroundResult {
  LocalDateTime window_start;
  std::optional<LocalDateTime> window_end;
  std::optional<double> window_hours;
  std::optional<LocalDateTime> current_finish;
  double current_hours = 0.0;
  std::optional<LocalDateTime> plan_finish;
  double plan_hours = 0.0;
  std::optional<double> overrun_hours;
  double downtime_cost = 0.0;
  double overrun_cost = 0.0;
  std::string shift_label;
  std::optional<std::string> levelling;
  std::optional<TurnaroundRisk> risked;
  std::vector<ShiftRow> shifts;
  std::vector<PhaseRow> phases;
  std::vector<TurnaroundMilestone> milestones;
  std::vector<Edit> edits;
  ScenarioResult result;
  std::vector<std::string> warnings;
  double elapsed_ms = 0.0;
};

// "invalid type: {}, expected struct TurnaroundConfig" for anything but an object or array.
Result<TurnaroundConfig> deserialize_turnaround_config(const Json& value);

// As a tree: kept for the tests, which check the written text against it (the service writes only the text).
Json turnaround_risk_to_json(const TurnaroundRisk& risk);
Json turnaround_result_to_json(const TurnaroundResult& result);
void write_turnaround_result(ReplyOut& out, const TurnaroundResult& result);  // the same as text

}  // namespace norvo::wire
