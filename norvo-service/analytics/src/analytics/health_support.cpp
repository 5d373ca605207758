/*
 * Supplies the id lookup, the choice of dates and the activity rows behind the flagged ids of a
 * list of checks. The rows come from two passes: the first marks the positions the checks name,
 * the second builds one row per mark. The index, the activities and the hours per day must
 * therefore share the same positions.
 */
#include "norvo/analytics/health_support.hpp"

#include <algorithm>

namespace norvo::analytics {

// Position p of ids lies at last_ - p in the reversed copy. With ids {5, 8, 5} the first 5 lands
// at 2, behind its duplicate at 0.
void FirstPositionIndex::build(std::span<const int64_t> ids) {
  std::vector<int64_t> reversed(ids.rbegin(), ids.rend());
  reversed_.build(reversed);
  // An empty list is handled apart because size() - 1 would wrap around.
  last_ = ids.empty() ? 0 : static_cast<uint32_t>(ids.size() - 1);
}

std::optional<LocalDateTime> stored_start(const Activity& a) {
  if (a.actual_start) return a.actual_start;
  if (a.early_start) return a.early_start;
  return a.planned_start;
}

std::optional<LocalDateTime> stored_finish(const Activity& a) {
  if (a.actual_finish) return a.actual_finish;
  if (a.early_finish) return a.early_finish;
  return a.planned_finish;
}

std::vector<HealthActivity> flagged_activity_rows(std::span<const HealthCheck> checks, const FirstPositionIndex& index,
                                                  const std::vector<const Activity*>& activities,
                                                  const std::vector<double>& hours_per_day,
                                                  const std::vector<WbsNode>& wbs_nodes, const WbsIndex& wbs) {
  // Marked by position, then written in schedule order and sorted only when the ids are not ascending.
  std::vector<uint8_t> marked(activities.size(), 0);
  size_t count = 0;
  for (const HealthCheck& check : checks) {
    for (int64_t id : check.activity_ids) {
      const std::optional<uint32_t> at = index.find(id);
      // An id the index does not know gets no row, and one flagged by several checks is counted
      // once.
      if (!at || marked[*at]) continue;
      marked[*at] = 1;
      ++count;
    }
  }
  std::vector<HealthActivity> rows;
  rows.reserve(count);
  for (size_t pos = 0; pos < activities.size(); ++pos) {
    if (!marked[pos]) continue;
    const Activity& a = *activities[pos];
    const double hpd = hours_per_day[pos];
    HealthActivity& row = rows.emplace_back();
    row.id = a.id;
    row.code = a.code;
    row.name = a.name;
    row.kind = a.kind;
    row.status = a.status;
    if (a.wbs_id) {
      if (const std::optional<uint32_t> w = wbs.find(*a.wbs_id)) {
        const WbsNode& node = wbs_nodes[*w];
        row.wbs.reserve(node.code.size() + 1 + node.name.size());
        row.wbs.append(node.code).append(" ").append(node.name);
      }
    }
    row.start = stored_start(a);
    row.finish = stored_finish(a);
    // Hours become days at the activity's own rate: 80 hours at 8 a day give 10.
    row.original_duration_days = a.original_duration_hrs / hpd;
    if (a.total_float_hrs) row.total_float_days = *a.total_float_hrs / hpd;
  }
  const auto by_id = [](const HealthActivity& x, const HealthActivity& y) { return x.id < y.id; };
  if (!std::is_sorted(rows.begin(), rows.end(), by_id)) std::sort(rows.begin(), rows.end(), by_id);
  return rows;
}

}  // namespace norvo::analytics
