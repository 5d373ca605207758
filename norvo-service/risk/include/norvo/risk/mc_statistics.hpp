#pragma once
// Turning a run's per-iteration arrays and summed block totals into its result record.
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "norvo/cpm/result.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/risk/mc_plan.hpp"
#include "norvo/text/result.hpp"
#include "norvo/wire/mc_config.hpp"
#include "norvo/wire/mc_result.hpp"

namespace norvo::risk {

inline constexpr std::size_t kMaxActivityRows = 400;
inline constexpr std::size_t kMaxDriverRows = 50;
inline constexpr std::size_t kHistogramBins = 40;
inline constexpr std::size_t kMaxConvergencePoints = 50;
inline constexpr std::size_t kMaxScatterPoints = 1500;

// Percentile of an ascending list at a fraction q (linear between closest ranks); 0 for an empty list.
double percentile_of_sorted(const std::vector<double>& sorted, double q);
// The same percentile of finite values in any order, found by selection in linear time; reorders them.
double select_percentile(std::vector<double>& values, double q);
// The same percentiles at several fractions, each selected within the part the ones before it left, so that
// the later ones cost less; reorders them.
std::vector<double> select_percentiles(std::vector<double>& values, std::span<const double> fractions);
// Percent of an ascending list at or below a bound (the caller adds any tolerance).
double share_at_or_below(const std::vector<double>& sorted, double bound);
// Ascending, non-finite values last.
void sort_total_order(std::vector<double>& values);

struct StatisticsInput {
  const McPlan& plan;
  const McArrays& arrays;
  const BlockTotals& totals;  // summed over the blocks
  const cpm::CpmResult& deterministic;
  const Schedule& working;  // the edited copy: activities' names, durations and calendars
  const std::function<double(const Activity&)>& hours_per_day;
  const wire::McConfig& config;
  const Schedule& stored;  // the extracted schedule (P6's own finish)
  uint64_t seed = 0;
  uint64_t threads = 0;
  std::chrono::steady_clock::time_point started;
  bool cancelled = false;
  std::vector<std::string> warnings;
};

Result<wire::McResult> mc_statistics(StatisticsInput input);

// The cost part, run on the same valid iterations; may add its warning.
wire::CostStats mc_cost_statistics(const McPlan& plan, const McArrays& arrays, const std::vector<uint64_t>& valid,
                                   const wire::McConfig& config, const cpm::CpmResult& deterministic,
                                   std::vector<std::string>& warnings);

// The date-time of an offset in days after the data date (minutes since 1970).
LocalDateTime offset_datetime(int64_t data_date, double offset_days);

}  // namespace norvo::risk
