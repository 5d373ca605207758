#pragma once
// P6's dates of an activity as the analyses on stored dates read them.
#include <optional>

#include "norvo/model/activity.hpp"

namespace norvo::analytics {

// The actual start, else the early start, else the planned start.
inline std::optional<LocalDateTime> p6_start(const Activity& a) {
  if (a.actual_start) return a.actual_start;
  if (a.early_start) return a.early_start;
  return a.planned_start;
}

// The actual finish, else the early finish, else the planned finish.
inline std::optional<LocalDateTime> p6_finish(const Activity& a) {
  if (a.actual_finish) return a.actual_finish;
  if (a.early_finish) return a.early_finish;
  return a.planned_finish;
}

}  // namespace norvo::analytics
