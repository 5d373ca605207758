#pragma once
// The configuration of a Monte Carlo run as the mc_run and mc_start commands send it: the uncertainty
// inputs (rules, three-point estimates, risk events), the cost model and the run settings.
//
// Every record reads from an object (keys in any order, unknown keys ignored) or an array in field order,
// where fields with a default may be left off at the end. Texts are kept as sent; numbers and bounds are
// not checked here (the simulation orders and clamps them).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "norvo/text/datetime.hpp"
#include "norvo/text/result.hpp"
#include "norvo/wire/edit.hpp"
#include "norvo/wire/json.hpp"
#include "norvo/wire/scope.hpp"

namespace norvo::wire {

// The shape of a three-point estimate.
enum class Distribution : uint8_t { Triangular, Pert, Uniform, Normal, Lognormal };
inline constexpr std::array<std::string_view, 5> kDistributionSpellings = {"triangular", "pert", "uniform", "normal",
                                                                           "lognormal"};
constexpr const auto& enum_spellings(Distribution) { return kDistributionSpellings; }

// A percentage spread on the remaining duration of the activities a scope selects.
struct UncertaintyRule {
  std::string id;
  bool enabled = true;
  Scope scope;
  Distribution dist = Distribution::Triangular;
  double min_pct = 0.0;
  double ml_pct = 0.0;
  double max_pct = 0.0;
  double correlation = 0.0;  // 0..1 after clamping; shared normal weight of the rule's activities
};

// A three-point remaining duration in working days for one activity.
struct ActivityEstimate {
  std::string activity;  // Activity ID, matched trimmed and without regard to case
  Distribution dist = Distribution::Triangular;
  double min_days = 0.0;
  double ml_days = 0.0;
  double max_days = 0.0;
};

// A percentage spread on one kind of cost: "labour", "nonlabour", "indirect", anything else both labour
// and non-labour.
struct CostRule {
  std::string id;
  std::string category;
  Distribution dist = Distribution::Triangular;
  double min_pct = 0.0;
  double ml_pct = 0.0;
  double max_pct = 0.0;
};

// A risk event: a chance of occurring, a delay on linked activities and an optional cost.
struct RiskInput {
  std::string id;
  std::string code;
  std::string title;
  double probability = 0.0;  // a fraction
  Distribution dist = Distribution::Triangular;
  double min_days = 0.0;
  double ml_days = 0.0;
  double max_days = 0.0;
  std::vector<std::string> activities;
  bool opportunity = false;
  double cost_min = 0.0;
  double cost_ml = 0.0;
  double cost_max = 0.0;
};

struct CostConfig {
  std::vector<CostRule> rules;
  bool labour_scales_with_duration = true;
  double indirect_per_day = 0.0;
  double escalation_pct_per_year = 0.0;
  std::optional<double> budget;
};

struct McConfig {
  uint64_t iterations = 0;  // required; 0 takes the settings default
  std::optional<uint64_t> seed;
  uint64_t threads = 0;  // 0 takes the settings default, then the processor count
  std::vector<UncertaintyRule> rules;
  std::vector<ActivityEstimate> estimates;
  std::vector<RiskInput> risks;
  std::vector<Edit> edits;
  std::optional<LocalDateTime> target;
  std::optional<CostConfig> cost;
};

// A distribution's name.
Result<Distribution> deserialize_distribution(const Json& value);
// The whole configuration (its reader's texts, without the "invalid simulation settings" wrapper).
Result<McConfig> deserialize_mc_config(const Json& value);

}  // namespace norvo::wire
