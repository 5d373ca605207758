#pragma once
// The selecting and row-building steps of the schedule-health checks. Activities are addressed by
// their position in the assessed list, found once through an id index.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "norvo/analytics/health_report.hpp"
#include "norvo/cpm/network.hpp"
#include "norvo/model/schedule.hpp"

namespace norvo::analytics {

// Activity id to its position in a list of activities; of two equal ids the first.
class FirstPositionIndex {
 public:
  // ids[i] is at position i.
  void build(std::span<const int64_t> ids);
  std::optional<uint32_t> find(int64_t id) const {
    const std::optional<uint32_t> at = reversed_.find(id);
    if (!at) return std::nullopt;
    return last_ - *at;
  }

 private:
  cpm::PositionIndex reversed_;  // over the ids last to first: the later position it keeps is the first here
  uint32_t last_ = 0;
};

// Node id to its place in the schedule's WBS list; of two equal ids the later.
using WbsIndex = cpm::PositionIndex;

// One relationship with both ends among the assessed activities, its kind and lag copied beside the
// positions so that the checks read it without going back to the schedule.
struct IndexedRelationship {
  uint32_t predecessor = 0;  // positions
  uint32_t successor = 0;
  double lag_hrs = 0.0;
  RelationshipKind kind = RelationshipKind::FS;
};

// Start and finish by P6's stored dates: actual, else early, else planned.
std::optional<LocalDateTime> stored_start(const Activity& activity);
std::optional<LocalDateTime> stored_finish(const Activity& activity);

// One row per id that a check flags and the index holds, ascending by id (ids it lacks are skipped);
// durations and floats in the days of hours_per_day, given by position.
std::vector<HealthActivity> flagged_activity_rows(std::span<const HealthCheck> checks, const FirstPositionIndex& index,
                                                  const std::vector<const Activity*>& activities,
                                                  const std::vector<double>& hours_per_day,
                                                  const std::vector<WbsNode>& wbs_nodes, const WbsIndex& wbs);

}  // namespace norvo::analytics
