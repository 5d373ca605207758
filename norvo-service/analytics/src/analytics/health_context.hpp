#pragma once
// What the health checks of one call share: the project's assessed activities by position and the
// relationship index over them, built once.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "norvo/analytics/health_report.hpp"
#include "norvo/analytics/health_support.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/model/schedule_queries.hpp"
#include "norvo/wire/thresholds.hpp"

namespace norvo::analytics {

struct HealthContext {
  const Schedule& schedule;
  const Project& project;
  const wire::Thresholds& thresholds;
  double project_hours = 8.0;
  std::vector<const Activity*> assessed;  // schedule order; positions index the vectors below
  FirstPositionIndex position;            // id to position
  std::vector<int64_t> ids;               // activity id by position
  std::vector<double> hours;              // hours per day by position
  std::vector<uint8_t> open;              // by position: not Completed
  std::vector<uint32_t> incomplete;       // positions of the open activities, in order
  // What most checks read of every activity, copied in the one pass over the activities so that those
  // checks go back to an activity only for the ones they flag.
  std::vector<uint8_t> milestone;                      // by position
  std::vector<uint8_t> started;                        // by position: has an actual start
  std::vector<double> original_hrs;                    // by position: original duration
  std::vector<std::optional<double>> total_float_hrs;  // by position
  // The relationships with both ends assessed, grouped by successor (each activity's predecessor
  // links), each group in schedule order; of the successor links only what the checks ask, by position:
  // whether there is one, and whether one of them is FS or FF.
  std::vector<IndexedRelationship> by_successor;
  std::vector<uint32_t> pred_begin;
  std::vector<uint8_t> has_successor, drives_successor;
  std::vector<uint8_t> external_predecessor, external_successor;  // by position
  size_t population = 0;  // of those relationships, the ones touching an incomplete activity

  HealthContext(const Schedule& s, const Project& p, const wire::Thresholds& t);

  const Activity& at(uint32_t pos) const { return *assessed[pos]; }
  // The activity's code, read from a copy of all codes together, for the lookups of other activities.
  std::string_view code(uint32_t pos) const {
    return std::string_view(codes).substr(code_begin[pos], code_begin[pos + 1] - code_begin[pos]);
  }
  std::span<const IndexedRelationship> predecessors_of(uint32_t pos) const {
    return {by_successor.data() + pred_begin[pos], by_successor.data() + pred_begin[pos + 1]};
  }
  // Whether a relationship counts in the checks of relationships.
  bool in_population(const IndexedRelationship& r) const { return open[r.successor] || open[r.predecessor]; }

 private:
  std::string codes;                 // the codes one after another, by position
  std::vector<uint32_t> code_begin;  // where each begins in codes; one more at the end
};

using Details = HealthReasons;

// Adds a reason; push_health_check puts the list in order.
inline void put_reason(Details& details, int64_t id, std::string reason) {
  details.emplace_back(id, std::move(reason));
}

// A percentage of flagged items over a population; 0 for an empty population.
double share_pct(size_t flagged, size_t population);

// Threshold comparisons with the 1e-9 tolerance of percentages and ratios.
inline bool at_most(double value, double limit) { return value <= limit + 1e-9; }
inline bool at_least(double value, double limit) { return value + 1e-9 >= limit; }

// Files "circular-logic" and "critical-path-test" and returns the critical path test record; none
// when the engine cannot schedule the project.
std::optional<CriticalPathTest> run_engine_health_checks(const HealthContext& ctx, std::vector<HealthCheck>& checks);

}  // namespace norvo::analytics
