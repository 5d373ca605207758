#pragma once
// What every worker of one Monte Carlo run reads: the sampled activities, the risk events, the cost model,
// the tracked milestones and the prepared network, built once by the engine and shared read-only.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "norvo/cpm/network.hpp"
#include "norvo/cpm/options.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/risk/distributions.hpp"
#include "norvo/wire/mc_result.hpp"

namespace norvo::risk {

using cpm::kNoPosition;

// One activity whose remaining duration is sampled.
struct UncertainActivity {
  ThreePointDistribution distribution;  // a factor (rule) or days (estimate)
  bool correlated = false;
  uint32_t correlation_group = 0;
  int64_t activity_id = 0;
  double base_hours = 0.0;
  double hours_per_day = 8.0;
  double correlation = 0.0;
  bool is_factor = true;
  uint32_t sensitivity = 0;  // its place in McPlan::sensitivity_ids
};

struct RiskTarget {
  int64_t activity_id = 0;
  double hours_per_day = 8.0;
  uint32_t sensitivity = 0;
};

struct RiskEvent {
  ThreePointDistribution schedule;  // extra days
  std::optional<ThreePointDistribution> cost;
  std::vector<RiskTarget> targets;
  double probability = 0.0;  // clamped to [0, 1]
  double sign = 1.0;         // -1 for an opportunity
};

enum class CostCategory : uint8_t { Labour, Nonlabour, Indirect, Both };

struct CostFactorRule {
  std::string category;
  CostCategory applies_to = CostCategory::Both;
  ThreePointDistribution factor;
};

struct ActivityCost {
  int64_t activity_id = 0;
  double base_hours = 0.0;
  double labour = 0.0;
  double nonlabour = 0.0;
  uint32_t sensitivity = kNoPosition;  // its place among the sampled durations, if it has one
};

struct CostModel {
  double indirect_per_day = 0.0;
  double escalation_pct_per_year = 0.0;
  bool labour_scales_with_duration = true;
  std::vector<CostFactorRule> rules;
  std::vector<ActivityCost> activities;
};

struct McPlan {
  std::vector<UncertainActivity> uncertain;  // ascending activity id: the order of the draws
  std::vector<RiskEvent> risks;              // configuration order
  // The uncertain activities and risk targets, ascending and once each; per entry its network position
  // (kNoPosition when the network lacks it) and its duration without sampling.
  std::vector<int64_t> sensitivity_ids;
  std::vector<uint32_t> sensitivity_positions;
  std::vector<double> sensitivity_base_hours;
  std::optional<CostModel> cost;
  std::vector<uint32_t> milestone_positions;  // network positions, at most 60
  PertTableCache schedule_tables;
  PertTableCache cost_tables;
  uint32_t group_count = 0;  // every configured rule, disabled ones included
  uint64_t seed = 0;
  int64_t project_id = 0;
  int64_t data_date = 0;  // engine minutes
  const cpm::CpmNetwork* network = nullptr;
  // Test reference only: date every iteration by a one-shot engine pass with duration overrides.
  const Schedule* one_shot_schedule = nullptr;
};

// Per-iteration results; slot i belongs to global iteration i.
struct McArrays {
  std::vector<double> finish;  // days after the data date; NaN when not dated
  // Per tracked milestone, one slot per iteration. A slot is read only for an iteration that finished, which
  // wrote it, so the rows are left as allocated: each worker touches the pages of its own iterations first.
  std::vector<std::unique_ptr<double[]>> milestones;
  std::vector<std::vector<uint8_t>> occurred;  // per risk event
  std::vector<wire::CostBreakdown> cost;       // empty without a cost model
};

// Sums over the valid iterations of one accumulation block.
struct SensitivitySums {
  std::vector<double> sum, sum_sq, sum_product;
};

struct BlockTotals {
  std::vector<uint32_t> criticality;  // per network position
  SensitivitySums sums;
  uint64_t undated = 0;  // iterations the engine could not date
};

}  // namespace norvo::risk
