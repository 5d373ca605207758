#include "norvo/analytics/health_support.hpp"

#include <algorithm>

namespace norvo::analytics {

std::vector<IndexedRelationship> project_relationships(const std::vector<Relationship>& relationships,
                                                       const PositionIndex& activities) {
  std::vector<IndexedRelationship> out;
  if (activities.empty()) return out;
  for (const Relationship& r : relationships) {
    auto succ = activities.find(r.successor_id);
    if (succ == activities.end()) continue;
    auto pred = activities.find(r.predecessor_id);
    if (pred == activities.end()) continue;
    out.push_back({&r, pred->second, succ->second});
  }
  return out;
}

std::vector<IndexedRelationship> relationships_touching(const std::vector<IndexedRelationship>& relationships,
                                                        const std::vector<uint8_t>& in_set) {
  std::vector<IndexedRelationship> out;
  for (const IndexedRelationship& r : relationships)
    if (in_set[r.successor] || in_set[r.predecessor]) out.push_back(r);
  return out;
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

std::vector<HealthActivity> flagged_activity_rows(const std::vector<int64_t>& flagged_ids, const PositionIndex& index,
                                                  const std::vector<const Activity*>& activities,
                                                  const std::vector<double>& hours_per_day, const WbsIndex& wbs) {
  // Marked by position, then written in schedule order and sorted only when the ids are not ascending.
  std::vector<uint8_t> marked(activities.size(), 0);
  size_t count = 0;
  for (int64_t id : flagged_ids) {
    auto it = index.find(id);
    if (it == index.end() || marked[it->second]) continue;
    marked[it->second] = 1;
    ++count;
  }
  std::vector<HealthActivity> rows;
  rows.reserve(count);
  for (size_t pos = 0; pos < activities.size(); ++pos) {
    if (!marked[pos]) continue;
    const Activity& a = *activities[pos];
    const double hpd = hours_per_day[pos];
    HealthActivity row;
    row.id = a.id;
    row.code = a.code;
    row.name = a.name;
    row.kind = a.kind;
    row.status = a.status;
    if (a.wbs_id) {
      if (auto w = wbs.find(*a.wbs_id); w != wbs.end()) {
        row.wbs.reserve(w->second->code.size() + 1 + w->second->name.size());
        row.wbs.append(w->second->code).append(" ").append(w->second->name);
      }
    }
    row.start = stored_start(a);
    row.finish = stored_finish(a);
    row.original_duration_days = a.original_duration_hrs / hpd;
    if (a.total_float_hrs) row.total_float_days = *a.total_float_hrs / hpd;
    rows.push_back(std::move(row));
  }
  const auto by_id = [](const HealthActivity& x, const HealthActivity& y) { return x.id < y.id; };
  if (!std::is_sorted(rows.begin(), rows.end(), by_id)) std::sort(rows.begin(), rows.end(), by_id);
  return rows;
}

}  // namespace norvo::analytics
