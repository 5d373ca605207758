#pragma once
// What the health checks of one call share: the project's assessed activities by position and the
// relationship index over them, built once.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "norvo/analytics/health_report.hpp"
#include "norvo/analytics/health_support.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/model/schedule_queries.hpp"
#include "norvo/wire/thresholds.hpp"

namespace norvo::analytics {

using Links = std::vector<IndexedRelationship>;

struct HealthContext {
  const Schedule& schedule;
  const Project& project;
  const wire::Thresholds& thresholds;
  double project_hours = 8.0;
  std::vector<const Activity*> assessed;  // schedule order; positions index the vectors below
  PositionIndex position;                 // id to position
  std::vector<double> hours;              // hours per day by position
  std::vector<uint8_t> open;              // by position: not Completed
  std::vector<uint32_t> incomplete;       // positions of the open activities, in order
  Links index;                            // both ends assessed, schedule order
  // The index grouped by successor (predecessor links) and by predecessor (successor links).
  std::vector<IndexedRelationship> by_successor, by_predecessor;
  std::vector<uint32_t> pred_begin, succ_begin;
  std::vector<uint8_t> external_predecessor, external_successor;  // by position
  Links population;  // index entries touching an incomplete activity

  HealthContext(const Schedule& s, const Project& p, const wire::Thresholds& t);

  const Activity& at(uint32_t pos) const { return *assessed[pos]; }
  std::span<const IndexedRelationship> predecessors_of(uint32_t pos) const {
    return {by_successor.data() + pred_begin[pos], by_successor.data() + pred_begin[pos + 1]};
  }
  std::span<const IndexedRelationship> successors_of(uint32_t pos) const {
    return {by_predecessor.data() + succ_begin[pos], by_predecessor.data() + succ_begin[pos + 1]};
  }
};

using Details = HealthReasons;

// Adds a reason; push_health_check puts the list in order.
inline void put_reason(Details& details, int64_t id, std::string reason) { details.emplace_back(id, std::move(reason)); }

// A percentage of flagged items over a population; 0 for an empty population.
double share_pct(size_t flagged, size_t population);

// Threshold comparisons with the 1e-9 tolerance of percentages and ratios.
inline bool at_most(double value, double limit) { return value <= limit + 1e-9; }
inline bool at_least(double value, double limit) { return value + 1e-9 >= limit; }

// Files "circular-logic" and "critical-path-test" and returns the critical path test record; none
// when the engine cannot schedule the project.
std::optional<CriticalPathTest> run_engine_health_checks(const HealthContext& ctx, std::vector<HealthCheck>& checks);

}  // namespace norvo::analytics
