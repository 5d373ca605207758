#pragma once
// What the health checks of one call share: the project's assessed activities and the relationship
// index over them, built once.
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "norvo/analytics/health_report.hpp"
#include "norvo/analytics/health_support.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/wire/thresholds.hpp"

namespace norvo::analytics {

using RelationshipList = std::vector<const Relationship*>;

struct HealthContext {
  const Schedule& schedule;
  const Project& project;
  const wire::Thresholds& thresholds;
  HoursPerDayTable hours;
  double project_hours = 8.0;
  std::vector<const Activity*> assessed;    // schedule order
  ActivityIndex by_id;                      // assessed activities by id
  std::vector<const Activity*> incomplete;  // assessed and not Completed, schedule order
  std::unordered_set<int64_t> incomplete_ids;
  RelationshipList index;                   // both ends assessed, schedule order
  std::unordered_map<int64_t, RelationshipList> predecessors;  // by successor
  std::unordered_map<int64_t, RelationshipList> successors;    // by predecessor
  std::unordered_set<int64_t> external_predecessor;
  std::unordered_set<int64_t> external_successor;
  RelationshipList population;  // index entries touching an incomplete activity

  HealthContext(const Schedule& s, const Project& p, const wire::Thresholds& t);

  double hours_per_day(const Activity& a) const { return activity_hours_per_day(a, hours, project_hours); }
  const RelationshipList* predecessors_of(int64_t id) const;
  const RelationshipList* successors_of(int64_t id) const;
};

// A percentage of flagged items over a population; 0 for an empty population.
double share_pct(size_t flagged, size_t population);

// Threshold comparisons with the 1e-9 tolerance of percentages and ratios.
inline bool at_most(double value, double limit) { return value <= limit + 1e-9; }
inline bool at_least(double value, double limit) { return value + 1e-9 >= limit; }

bool is_milestone(const Activity& a);

// Files "circular-logic" and "critical-path-test" and returns the critical path test record; none
// when the engine cannot schedule the project.
std::optional<CriticalPathTest> run_engine_health_checks(const HealthContext& ctx, std::vector<HealthCheck>& checks);

}  // namespace norvo::analytics
