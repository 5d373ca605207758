#pragma once
// Schedule compression: its configuration (every field defaulted; object or array form) and its result.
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

struct CompressionConfig {
  std::optional<LocalDateTime> target;
  std::optional<double> days_to_save;
  bool crash = true;
  Scope crash_scope{"all", {}, {}, {}, {}, {}};
  double max_crash_pct = 25.0;
  double crash_premium_pct = 50.0;
  double crash_cost_per_day = 0.0;
  bool fast_track = true;
  double max_overlap_pct = 30.0;
  double fast_track_cost_per_day = 0.0;
  std::vector<std::string> protected_codes;
  std::optional<Scope> protected_scope;
  double indirect_cost_per_day = 0.0;
  std::vector<Edit> edits;
  uint64_t max_steps = 200;
};

struct CompressionStep {
  uint64_t n = 0;
  std::string kind, detail;
  std::optional<LocalDateTime> finish;
  double gain_days = 0.0, cost = 0.0, cumulative_cost = 0.0;
};

struct CompressionAction {
  std::string kind, code, name, detail;
  double before_days = 0.0, after_days = 0.0, cost = 0.0;
};

struct CompressionCurvePoint {
  std::optional<LocalDateTime> finish;
  double days_saved = 0.0, direct_cost = 0.0, indirect_saving = 0.0, net_cost = 0.0;
};

struct CompressionResult {
  std::optional<LocalDateTime> base_finish, target, achieved_finish;
  double days_saved = 0.0;
  bool met = false;
  double direct_cost = 0.0, indirect_saving = 0.0, net_cost = 0.0;
  bool cost_data = false;
  std::string stop_reason;
  std::vector<CompressionStep> steps;
  std::vector<CompressionAction> actions;
  std::vector<CompressionCurvePoint> curve;
  std::vector<Edit> edits;
  ScenarioResult result;
  uint64_t evaluations = 0;
  double elapsed_ms = 0.0;
  std::vector<std::string> warnings;
};

// "invalid type: {}, expected struct CompressionConfig" for anything but an object or array.
Result<CompressionConfig> deserialize_compression_config(const Json& value);

// The same from the set-aside entries of a larger record: a buffered copy, with its own length texts.
Result<CompressionConfig> deserialize_compression_part(const Json& entries);

// As a tree: kept for the tests, which check the text written below against it (the service writes only the text).
Json compression_result_to_json(const CompressionResult& result);
// The same written as text.
void write_compression_result(ReplyOut& out, const CompressionResult& result);

struct RecoveryConfig {
  LocalDateTime target;
  std::optional<double> budget;
  double overtime_premium_pct = 50.0;
  bool six_day = true;
  bool ten_hour = true;
  double productivity_gain_pct = 0.0;
  CompressionConfig compression;  // its target always absent
};

// Object form only ("struct RecoveryConfig"); `target` required.
Result<RecoveryConfig> deserialize_recovery_config(const Json& value);

struct RecoveryStrategy {
  std::string id, name, description;
  std::optional<LocalDateTime> finish;
  double days_recovered = 0.0;
  bool met = false;
  double cost = 0.0;
  bool cost_known = false;
  std::optional<bool> within_budget;
  uint64_t changes = 0, logic_changes = 0, critical = 0, rank = 0;
  std::vector<std::string> notes;
  std::vector<Edit> edits;
  std::vector<ScenarioMilestone> milestones;
};

struct RecoveryResult {
  std::optional<LocalDateTime> base_finish, p6_finish;
  bool engine_matches_p6 = false;
  LocalDateTime target;
  double days_needed = 0.0;
  std::vector<RecoveryStrategy> strategies;
  double elapsed_ms = 0.0;
};

// As a tree: kept for the tests, which check the text written below against it (the service writes only the text).
Json recovery_result_to_json(const RecoveryResult& result);
// The same written as text.
void write_recovery_result(ReplyOut& out, const RecoveryResult& result);

}  // namespace norvo::wire
