/*
 * Plain value records that carry a simulation's outcome from the code that fills them to the tree
 * and text writers declared at the end. McResult is the root and owns everything below it by
 * value, so a copy takes the whole result along. Schedule figures sit directly in it or in its
 * lists, while the cost figures hang off one optional CostStats. Apart from the sum of a cost
 * breakdown nothing is computed here, so whoever fills the records must keep related fields
 * consistent.
 */
#pragma once
// The result of one Monte Carlo schedule and cost risk run, and its JSON form (every object's keys sorted,
// non-finite numbers null, absent values null).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "norvo/text/datetime.hpp"
#include "norvo/wire/json.hpp"
#include "norvo/wire/reply_out.hpp"

namespace norvo::wire {

// The five cost parts of an iteration.
struct CostBreakdown {
  double labour = 0.0;
  double nonlabour = 0.0;
  double indirect = 0.0;
  double risk_events = 0.0;
  double escalation = 0.0;
  // Summed on each call and not stored, so a changed part shows at once: parts of 100, 50, 20, 10
  // and 5 give 185.
  double total() const { return labour + nonlabour + indirect + risk_events + escalation; }
};

struct FinishStats {
  double mean_days = 0.0;
  double stdev_days = 0.0;
  std::vector<LocalDateTime> percentiles;  // P0..P100
  LocalDateTime mean, min, max;
};

struct FinishBin {
  LocalDateTime from, to;
  uint64_t count = 0;
  double cumulative_pct = 0.0;
};

struct MilestoneStats {
  std::string code, name;
  std::optional<LocalDateTime> deterministic;
  std::optional<double> confidence_pct;  // none when no iteration reached it
  LocalDateTime p10, p50, p80, p90, mean;
};

struct ActivityStats {
  std::string code, name;
  double criticality_pct = 0.0;
  std::optional<double> correlation;
  std::optional<double> cruciality;
  double base_days = 0.0;
  double mean_days = 0.0;
  bool uncertain = false;
};

struct RiskImpact {
  std::string id, code, title;
  double probability_pct = 0.0;
  double occurred_pct = 0.0;
  // Each date can be absent on its own, so test both before comparing them.
  std::optional<LocalDateTime> mean_finish_with, mean_finish_without;
  std::optional<double> mean_impact_days, expected_days;
};

struct ConvergencePoint {
  uint64_t iteration = 0;
  double mean_days = 0.0;
  double p80_days = 0.0;
};

struct CostBin {
  double from = 0.0, to = 0.0;
  uint64_t count = 0;
  double cumulative_pct = 0.0;
};

struct CostPoint {
  LocalDateTime finish;
  double cost = 0.0;
};

// The deterministic and mean totals are stored beside their breakdowns, not derived from them;
// changing a part leaves the stored total as it was.
struct CostStats {
  double deterministic = 0.0;
  CostBreakdown deterministic_breakdown;
  CostBreakdown mean_breakdown;
  double confidence_pct = 0.0;
  double mean = 0.0;
  double stdev = 0.0;
  std::vector<double> percentiles;  // P0..P100
  std::vector<CostBin> histogram;   // 40 bins
  std::optional<double> budget;
  std::optional<double> budget_confidence_pct;
  LocalDateTime joint_date;
  double joint_budget = 0.0;
  double joint_confidence_pct = 0.0;
  std::vector<CostPoint> scatter;  // at most 1500
  bool cost_data = false;
};

struct McResult {
  uint64_t iterations = 0;  // valid iterations
  uint64_t seed = 0;
  uint64_t threads = 0;
  double elapsed_ms = 0.0;
  bool cancelled = false;
  LocalDateTime data_date;
  std::optional<LocalDateTime> deterministic_finish;
  double deterministic_confidence_pct = 0.0;
  std::optional<LocalDateTime> p6_finish;
  std::optional<LocalDateTime> target;
  std::optional<double> target_confidence_pct;
  FinishStats finish;
  std::vector<FinishBin> histogram;        // 40 bins
  std::vector<MilestoneStats> milestones;  // at most 60
  std::vector<ActivityStats> activities;   // at most 450
  std::vector<RiskImpact> risks;
  std::vector<ConvergencePoint> convergence;  // at most 50
  bool converged = false;
  uint64_t uncertain_activities = 0;
  uint64_t network_activities = 0;
  std::vector<std::string> warnings;
  // Empty means there is no cost block at all, which is distinct from a CostStats whose cost_data
  // is false.
  std::optional<CostStats> cost;
};

Json mc_result_to_json(const McResult& result);
// A field added to McResult has to be handled in both functions, or the two forms stop matching.
void write_mc_result(ReplyOut& out, const McResult& result);  // the same as text

}  // namespace norvo::wire
