#pragma once
// Small questions asked of the schedule model in many places, answered once.
#include <cstdint>

#include "norvo/model/schedule.hpp"

namespace norvo {

// The project with this id, else null.
inline const Project* find_project(const Schedule& schedule, int64_t project_id) {
  for (const Project& p : schedule.projects)
    if (p.id == project_id) return &p;
  return nullptr;
}

// Start and finish milestones (zero-duration activities).
constexpr bool is_milestone(ActivityKind kind) {
  return kind == ActivityKind::StartMilestone || kind == ActivityKind::FinishMilestone;
}

}  // namespace norvo
