/*
 * Sums the costs of one project by activity, first from its resource assignments and then from its
 * expenses, into the same entries. An entry is made when the first row for its activity is met, so
 * an activity with neither has none.
 */
#include "norvo/planning/activity_costs.hpp"

#include <string>

namespace norvo::planning {

std::unordered_map<int64_t, ActivityCosts> activity_cost_map(const Schedule& schedule, int64_t project_id) {
  std::unordered_map<int64_t, const std::string*> kinds;
  for (const Resource& r : schedule.resources) kinds.insert_or_assign(r.id, &r.kind);
  std::unordered_map<int64_t, ActivityCosts> out;
  for (const ResourceAssignment& a : schedule.assignments) {
    if (a.project_id != project_id) continue;
    ActivityCosts& c = out[a.activity_id];
    c.budgeted_cost += a.budgeted_cost;
    c.actual_cost += a.actual_cost;
    c.remaining_cost += a.remaining_cost;
    const std::string* kind = nullptr;
    // The kind on the assignment itself wins over its resource's. With neither, the costs still
    // enter the totals but not the labour figures.
    if (a.resource_kind)
      kind = &*a.resource_kind;
    else if (a.resource_id)
      if (auto it = kinds.find(*a.resource_id); it != kinds.end()) kind = it->second;
    if (kind && *kind == "RT_Labor") {
      c.labour_remaining_cost += a.remaining_cost;
      c.labour_remaining_units += a.remaining_units;
    }
  }
  for (const Expense& e : schedule.expenses) {
    if (e.project_id != project_id) continue;
    ActivityCosts& c = out[e.activity_id];
    c.budgeted_cost += e.budgeted_cost;
    c.actual_cost += e.actual_cost;
    c.remaining_cost += e.remaining_cost;
  }
  return out;
}

}  // namespace norvo::planning
