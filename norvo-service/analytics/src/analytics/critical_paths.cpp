#include "norvo/analytics/critical_paths.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <map>

#include "norvo/analytics/hours_per_day.hpp"
#include "norvo/model/schedule_queries.hpp"

namespace norvo::analytics {

namespace {

using LinkList = std::vector<const cpm::CpmLinkResult*>;
using LinkMap = std::unordered_map<int64_t, LinkList>;

const LinkList kNoLinks;

const LinkList& links_of(const LinkMap& map, int64_t id) {
  auto it = map.find(id);
  return it == map.end() ? kNoLinks : it->second;
}

const cpm::CpmActivityResult* result_of(const CriticalIndex& index, int64_t id) {
  auto it = index.results.find(id);
  return it == index.results.end() ? nullptr : it->second;
}

double hours_of(const CriticalIndex& index, int64_t id) {
  auto it = index.hours_per_day.find(id);
  return it == index.hours_per_day.end() ? 8.0 : it->second;
}

// Float to a target: the least sum of positive link slacks over any chain from an activity to the
// target. A predecessor is expanded only once all its successors among the target's ancestors are.
std::unordered_map<int64_t, double> float_to_target(int64_t target, const LinkMap& incoming) {
  std::unordered_map<int64_t, uint64_t> pending;
  {
    std::unordered_set<int64_t> expanded{target};
    std::deque<int64_t> queue{target};
    while (!queue.empty()) {
      const int64_t a = queue.front();
      queue.pop_front();
      for (const cpm::CpmLinkResult* link : links_of(incoming, a)) {
        ++pending[link->predecessor_id];
        if (expanded.insert(link->predecessor_id).second) queue.push_back(link->predecessor_id);
      }
    }
  }
  std::unordered_map<int64_t, double> floats{{target, 0.0}};
  std::unordered_set<int64_t> done;
  std::deque<int64_t> queue{target};
  while (!queue.empty()) {
    const int64_t a = queue.front();
    queue.pop_front();
    if (!done.insert(a).second) continue;
    const double here = floats[a];
    for (const cpm::CpmLinkResult* link : links_of(incoming, a)) {
      const double candidate = std::max(link->slack_hrs, 0.0) + here;
      auto [it, fresh] = floats.try_emplace(link->predecessor_id, candidate);
      if (!fresh) it->second = std::min(it->second, candidate);
      if (--pending[link->predecessor_id] == 0) queue.push_back(link->predecessor_id);
    }
  }
  std::erase_if(floats, [](const auto& entry) { return !std::isfinite(entry.second); });
  return floats;
}

// Open milestones with their engine early finish: by date (none first), then by code.
std::vector<CriticalTarget> milestone_targets(const Schedule& schedule, int64_t project_id,
                                              const CriticalIndex& index,
                                              const std::unordered_set<int64_t>& incomplete) {
  std::vector<CriticalTarget> targets;
  for (const Activity& a : schedule.activities) {
    if (a.project_id != project_id || !is_milestone(a.kind) || !incomplete.contains(a.id)) continue;
    const cpm::CpmActivityResult* r = result_of(index, a.id);
    targets.push_back({a.id, a.code, a.name, r ? r->early_finish : std::nullopt});
  }
  std::stable_sort(targets.begin(), targets.end(), [](const CriticalTarget& x, const CriticalTarget& y) {
    if (x.date != y.date) return x.date < y.date;
    return x.code < y.code;
  });
  return targets;
}

}  // namespace

CriticalIndex build_critical_index(const Schedule& schedule, int64_t project_id,
                                   const std::vector<cpm::CpmActivityResult>& results, double near_critical_days) {
  CriticalIndex index;
  const Project* project = find_project(schedule, project_id);
  const HoursPerDayTable table = calendar_hours_per_day(schedule);
  double default_hours = 8.0;
  if (project && project->default_calendar_id) {
    auto it = table.find(*project->default_calendar_id);
    if (it != table.end()) default_hours = it->second;
  }
  for (const Activity& a : schedule.activities) {
    if (a.project_id != project_id) continue;
    index.activities[a.id] = &a;
    double hours = default_hours;
    if (a.calendar_id) {
      auto it = table.find(*a.calendar_id);
      if (it != table.end()) hours = it->second;
    }
    index.hours_per_day[a.id] = hours;
  }
  index.results.reserve(results.size());
  for (const cpm::CpmActivityResult& r : results) index.results[r.activity_id] = &r;
  for (const WbsNode& node : schedule.wbs) index.wbs[node.id] = &node;
  index.critical_float_hrs = project && project->critical_float_hrs ? *project->critical_float_hrs : 0.0;
  index.near_critical_days = near_critical_days;
  return index;
}

std::optional<CriticalActivityRow> build_activity_row(const CriticalIndex& index, int64_t activity_id,
                                                      std::optional<double> float_to_target_hrs,
                                                      std::optional<uint64_t> path) {
  auto found = index.activities.find(activity_id);
  if (found == index.activities.end()) return std::nullopt;
  const Activity& a = *found->second;
  const double hpd = hours_of(index, activity_id);
  const cpm::CpmActivityResult* r = result_of(index, activity_id);

  CriticalActivityRow row;
  row.id = a.id;
  row.code = a.code;
  row.name = a.name;
  if (a.wbs_id) {
    auto w = index.wbs.find(*a.wbs_id);
    if (w != index.wbs.end()) row.wbs = w->second->code + " " + w->second->name;
  }
  row.kind = a.kind;
  row.status = a.status;
  row.start = a.actual_start ? a.actual_start : (r ? r->early_start : std::nullopt);
  row.finish = a.actual_finish ? a.actual_finish : (r ? r->early_finish : std::nullopt);
  if (r) {
    row.late_start = r->late_start;
    row.late_finish = r->late_finish;
    if (r->total_float_hrs) row.total_float_days = *r->total_float_hrs / hpd;
    row.critical = r->critical;
    if (r->total_float_hrs) {
      const double tf = *r->total_float_hrs;
      row.near_critical =
          tf > index.critical_float_hrs && tf <= index.critical_float_hrs + hpd * index.near_critical_days;
    }
  }
  row.remaining_days = a.remaining_duration_hrs / hpd;
  if (a.total_float_hrs) row.p6_total_float_days = *a.total_float_hrs / hpd;
  if (float_to_target_hrs) row.float_to_target_days = *float_to_target_hrs / hpd;
  row.path = path;
  row.p6_critical = a.status != ActivityStatus::Completed && a.total_float_hrs &&
                    *a.total_float_hrs <= index.critical_float_hrs;
  return row;
}

std::vector<cpm::CpmLinkResult> links_within(const std::vector<cpm::CpmLinkResult>& links,
                                             const std::unordered_set<int64_t>& ids) {
  std::vector<cpm::CpmLinkResult> out;
  if (ids.empty()) return out;
  for (const cpm::CpmLinkResult& link : links)
    if (ids.contains(link.predecessor_id) && ids.contains(link.successor_id)) out.push_back(link);
  return out;
}

CriticalPathResult find_critical_paths(const Schedule& schedule, int64_t project_id, const cpm::CpmResult& result,
                                       const cpm::ReconcileReport& report, std::optional<int64_t> target_id,
                                       uint64_t max_paths, double near_critical_days) {
  const CriticalIndex index = build_critical_index(schedule, project_id, result.activities, near_critical_days);
  // A target that is not an activity of the project keeps its id: it has no links, so its one path
  // holds it alone at float 0, while the target record names the project finish.
  const bool target_known = target_id && index.activities.contains(*target_id);

  std::vector<int64_t> incomplete;
  std::unordered_set<int64_t> incomplete_set;
  for (const cpm::CpmActivityResult& r : result.activities) {
    if (!r.scheduled) continue;
    auto a = index.activities.find(r.activity_id);
    if (a == index.activities.end() || a->second->status == ActivityStatus::Completed) continue;
    if (incomplete_set.insert(r.activity_id).second) incomplete.push_back(r.activity_id);
  }

  LinkMap incoming, outgoing;
  for (const cpm::CpmLinkResult& link : result.links) {
    if (!incomplete_set.contains(link.predecessor_id) || !incomplete_set.contains(link.successor_id)) continue;
    incoming[link.successor_id].push_back(&link);
    outgoing[link.predecessor_id].push_back(&link);
  }

  std::unordered_map<int64_t, double> floats;
  if (target_id) {
    floats = float_to_target(*target_id, incoming);
  } else {
    for (int64_t id : incomplete) {
      const cpm::CpmActivityResult* r = result_of(index, id);
      if (r && r->total_float_hrs && std::isfinite(*r->total_float_hrs)) floats[id] = *r->total_float_hrs;
    }
  }

  std::vector<std::pair<double, int64_t>> seeds;
  seeds.reserve(floats.size());
  for (const auto& [id, value] : floats) seeds.emplace_back(value, id);
  std::sort(seeds.begin(), seeds.end());

  CriticalPathResult out;
  std::unordered_map<int64_t, uint64_t> path_of;
  for (const auto& seed_entry : seeds) {
    // Plain names: lambdas below capture them (clang 14 cannot capture structured bindings).
    const double seed_float = seed_entry.first;
    const int64_t seed = seed_entry.second;
    if (out.paths.size() >= max_paths) break;
    if (path_of.contains(seed)) continue;
    CriticalPath path;
    path.index = out.paths.size() + 1;
    path_of[seed] = path.index;
    std::deque<int64_t> queue{seed};
    auto consider = [&](int64_t neighbour, const cpm::CpmLinkResult& link) {
      if (path_of.contains(neighbour) || !link.driving) return;
      auto f = floats.find(neighbour);
      if (f == floats.end() || !(std::fabs(f->second - seed_float) < 0.05)) return;
      path_of[neighbour] = path.index;
      queue.push_back(neighbour);
    };
    while (!queue.empty()) {
      const int64_t a = queue.front();
      queue.pop_front();
      path.activity_ids.push_back(a);
      for (const cpm::CpmLinkResult* link : links_of(incoming, a)) consider(link->predecessor_id, *link);
      for (const cpm::CpmLinkResult* link : links_of(outgoing, a)) consider(link->successor_id, *link);
    }
    auto early_start = [&](int64_t id) {
      const cpm::CpmActivityResult* r = result_of(index, id);
      return r ? r->early_start : std::nullopt;
    };
    std::sort(path.activity_ids.begin(), path.activity_ids.end(), [&](int64_t x, int64_t y) {
      const auto sx = early_start(x), sy = early_start(y);
      if (sx != sy) return sx < sy;
      return x < y;
    });
    for (int64_t id : path.activity_ids) {
      const cpm::CpmActivityResult* r = result_of(index, id);
      if (!r) continue;
      if (r->early_start && (!path.start || *r->early_start < *path.start)) path.start = r->early_start;
      if (r->early_finish && (!path.finish || *r->early_finish > *path.finish)) path.finish = r->early_finish;
    }
    path.float_days = seed_float / hours_of(index, seed);
    out.paths.push_back(std::move(path));
  }

  std::vector<int64_t> row_ids;
  row_ids.reserve(path_of.size());
  for (const auto& entry : path_of) row_ids.push_back(entry.first);
  for (int64_t id : incomplete) {
    const std::optional<CriticalActivityRow> row = build_activity_row(index, id, std::nullopt, std::nullopt);
    if (!row) continue;
    out.critical_count += row->critical;
    if (row->near_critical) {
      ++out.near_critical_count;
      if (!path_of.contains(id)) row_ids.push_back(id);
    }
    if (row->critical && row->p6_critical)
      ++out.agreement.both;
    else if (row->critical)
      ++out.agreement.norvo_only;
    else if (row->p6_critical)
      ++out.agreement.p6_only;
    else
      ++out.agreement.neither;
  }
  out.incomplete_count = incomplete.size();
  std::sort(row_ids.begin(), row_ids.end());
  row_ids.erase(std::unique(row_ids.begin(), row_ids.end()), row_ids.end());
  if (row_ids.size() > kMaxCriticalRows) {
    out.truncated = true;
    row_ids.resize(kMaxCriticalRows);
  }
  const std::unordered_set<int64_t> kept(row_ids.begin(), row_ids.end());
  out.activities.reserve(row_ids.size());
  for (int64_t id : row_ids) {
    std::optional<double> to_target;
    if (auto f = floats.find(id); f != floats.end()) to_target = f->second;
    std::optional<uint64_t> path;
    if (auto p = path_of.find(id); p != path_of.end()) path = p->second;
    if (auto row = build_activity_row(index, id, to_target, path)) out.activities.push_back(std::move(*row));
  }
  out.relationships = links_within(result.links, kept);
  out.targets = milestone_targets(schedule, project_id, index, incomplete_set);

  if (target_known) {
    const Activity& t = *index.activities.at(*target_id);
    const cpm::CpmActivityResult* r = result_of(index, t.id);
    out.target = {t.id, t.code, t.name, r ? r->early_finish : std::nullopt};
  } else {
    out.target = {std::nullopt, std::nullopt, "Project finish", result.project_finish};
  }
  out.engine_verdict = report.verdict;
  out.engine_note = report.note;
  out.norvo_finish = result.project_finish;
  if (const Project* p = find_project(schedule, project_id)) out.p6_finish = p->scheduled_end;
  out.data_date = result.data_date;
  out.near_critical_days = near_critical_days;
  return out;
}

}  // namespace norvo::analytics
