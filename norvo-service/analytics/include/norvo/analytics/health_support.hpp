#pragma once
// The selecting and row-building steps of the schedule-health checks. Activities are addressed by
// their position in the assessed list, found once through a hash map of ids.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "norvo/analytics/health_report.hpp"
#include "norvo/model/schedule.hpp"

namespace norvo::analytics {

// Activity id to its position in a list of activities; of two equal ids the first.
using PositionIndex = std::unordered_map<int64_t, uint32_t>;
using WbsIndex = std::unordered_map<int64_t, const WbsNode*>;

struct IndexedRelationship {
  const Relationship* relationship = nullptr;
  uint32_t predecessor = 0;  // positions
  uint32_t successor = 0;
};

// The schedule's relationships, in schedule order, whose two ends are both in the index.
std::vector<IndexedRelationship> project_relationships(const std::vector<Relationship>& relationships,
                                                       const PositionIndex& activities);

// The given relationships, in order, whose successor or predecessor is marked in the set (by position).
std::vector<IndexedRelationship> relationships_touching(const std::vector<IndexedRelationship>& relationships,
                                                        const std::vector<uint8_t>& in_set);

// Start and finish by P6's stored dates: actual, else early, else planned.
std::optional<LocalDateTime> stored_start(const Activity& activity);
std::optional<LocalDateTime> stored_finish(const Activity& activity);

// One row per flagged id that the index holds, ascending by id (ids it lacks are skipped); durations
// and floats in the days of hours_per_day, given by position.
std::vector<HealthActivity> flagged_activity_rows(const std::vector<int64_t>& flagged_ids, const PositionIndex& index,
                                                  const std::vector<const Activity*>& activities,
                                                  const std::vector<double>& hours_per_day, const WbsIndex& wbs);

}  // namespace norvo::analytics
