#pragma once
// The cost data of one project condensed into one record per activity, for pricing what planners change.
#include <cstdint>
#include <unordered_map>

#include "norvo/model/schedule.hpp"

namespace norvo::planning {

struct ActivityCosts {
  double budgeted_cost = 0.0;  // assignments and expenses
  double actual_cost = 0.0;
  double remaining_cost = 0.0;
  double labour_remaining_cost = 0.0;  // "RT_Labor" assignments only
  double labour_remaining_units = 0.0;
};

// By activity id; an activity has an entry exactly when one of the project's assignments or expenses
// names it (a missing entry is all zeros). An assignment is labour when its own resource type, else its
// resource's kind, is exactly "RT_Labor". No rounding, no currency conversion; never fails.
std::unordered_map<int64_t, ActivityCosts> activity_cost_map(const Schedule& schedule, int64_t project_id);

}  // namespace norvo::planning
