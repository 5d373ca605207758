#include "norvo/analytics/compare.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "norvo/analytics/compare_changes.hpp"
#include "norvo/analytics/compare_relationships.hpp"
#include "norvo/analytics/p6_dates.hpp"
#include "norvo/analytics/version_index.hpp"
#include "norvo/model/schedule_queries.hpp"
#include "norvo/text/datetime_span.hpp"

namespace norvo::analytics {

namespace {

bool is_critical(const Activity& a, const VersionIndex& index) {
  return a.status != ActivityStatus::Completed && a.total_float_hrs && *a.total_float_hrs <= index.critical_float_hrs;
}

struct Pair {
  const Activity* a = nullptr;
  const Activity* b = nullptr;
};

// Fills one side's dates, duration, float, flags and amounts of a row.
void fill_side(const Activity& act, const VersionIndex& index, std::optional<int64_t>& id,
               std::optional<LocalDateTime>& start, std::optional<LocalDateTime>& finish,
               std::optional<double>& duration_days, std::optional<double>& float_days, bool& critical,
               std::optional<ActivityStatus>& status, double& cost, double& units) {
  const double hours = index.hours_per_day_of(act.id);
  id = act.id;
  start = p6_start(act);
  finish = p6_finish(act);
  duration_days = act.original_duration_hrs / hours;
  if (act.total_float_hrs) float_days = *act.total_float_hrs / hours;
  critical = is_critical(act, index);
  status = act.status;
  cost = index.cost_of(act.id);
  units = index.units_of(act.id);
}

}  // namespace

std::optional<double> variance_days(const std::optional<LocalDateTime>& later,
                                    const std::optional<LocalDateTime>& earlier) {
  if (!later || !earlier) return std::nullopt;
  return calendar_days_between(*earlier, *later);
}

CompareSide build_compare_side(const std::string& label, const Schedule& schedule, int64_t project_id) {
  CompareSide side;
  side.label = label;
  side.project_id = project_id;
  const Project* project = nullptr;
  for (const Project& p : schedule.projects) {
    if (p.id == project_id) {
      project = &p;
      break;
    }
  }
  if (project) {
    side.short_name = project->short_name;
    side.data_date = project->data_date;
    side.finish = project->scheduled_end;
  }
  std::optional<LocalDateTime> latest;
  for (const Activity& a : schedule.activities) {
    if (a.project_id != project_id) continue;
    side.activities += 1;
    if (auto f = p6_finish(a); f && (!latest || *f > *latest)) latest = f;
  }
  if (!side.finish) side.finish = latest;
  return side;
}

CompareResult compare_schedules(const std::string& label_a, const Schedule& a, int64_t project_a,
                                const std::string& label_b, const Schedule& b, int64_t project_b) {
  CompareResult result;
  CompareSummary& summary = result.summary;
  const VersionIndex ia = index_version(a, project_a);
  const VersionIndex ib = index_version(b, project_b);

  // B maps; a later activity with the same GUID or Activity ID replaces an earlier one.
  std::unordered_map<std::string_view, const Activity*> b_by_guid;
  std::unordered_map<std::string_view, const Activity*> b_by_code;
  b_by_guid.reserve(ib.activities.size());
  b_by_code.reserve(ib.activities.size());
  for (const Activity* act : ib.activities) {
    if (act->guid) b_by_guid[*act->guid] = act;
    b_by_code[act->code] = act;
  }

  // Pairing, in A's order, then B's unpaired activities in B's order.
  std::vector<Pair> pairs;
  pairs.reserve(ia.activities.size() + ib.activities.size());
  std::unordered_set<const Activity*> used;
  used.reserve(ib.activities.size());
  for (const Activity* act : ia.activities) {
    Pair pair{act, nullptr};
    if (act->guid && !b_by_guid.empty()) {
      if (auto it = b_by_guid.find(*act->guid); it != b_by_guid.end() && !used.contains(it->second)) {
        pair.b = it->second;
        used.insert(it->second);
        summary.matched_by_guid += 1;
        pairs.push_back(pair);
        continue;
      }
    }
    if (auto it = b_by_code.find(act->code); it != b_by_code.end() && !used.contains(it->second)) {
      pair.b = it->second;
      used.insert(it->second);
    }
    pairs.push_back(pair);
  }
  for (const Activity* act : ib.activities) {
    if (!used.contains(act)) pairs.push_back(Pair{nullptr, act});
  }

  std::unordered_map<int64_t, int64_t> matches;
  std::unordered_map<int64_t, std::string_view> a_codes, b_codes;
  a_codes.reserve(ia.activities.size());
  b_codes.reserve(ib.activities.size());
  for (const Pair& p : pairs)
    if (p.a && p.b) matches[p.a->id] = p.b->id;
  for (const Activity* act : ia.activities) a_codes[act->id] = act->code;
  for (const Activity* act : ib.activities) b_codes[act->id] = act->code;

  std::unordered_map<std::string_view, RowImpact> impacts;
  impacts.reserve(pairs.size());
  result.activities.reserve(pairs.size());
  for (const Pair& p : pairs) {
    CompareRow row;
    const Activity& ref = p.b ? *p.b : *p.a;
    row.state = p.a && p.b ? "matched" : (p.a ? "deleted" : "added");
    if (p.a && p.b) {
      summary.matched += 1;
    } else if (p.a) {
      summary.deleted += 1;
    } else {
      summary.added += 1;
    }
    if (p.a)
      fill_side(*p.a, ia, row.a_id, row.a_start, row.a_finish, row.a_duration_days, row.a_float_days, row.a_critical,
                row.a_status, row.a_cost, row.a_units);
    if (p.b)
      fill_side(*p.b, ib, row.b_id, row.b_start, row.b_finish, row.b_duration_days, row.b_float_days, row.b_critical,
                row.b_status, row.b_cost, row.b_units);
    summary.a_cost += row.a_cost;
    summary.b_cost += row.b_cost;
    summary.a_units += row.a_units;
    summary.b_units += row.b_units;

    if (p.a && p.b) {
      row.finish_var_days = variance_days(row.b_finish, row.a_finish);
      row.start_var_days = variance_days(row.b_start, row.a_start);
      row.duration_var_days = *row.b_duration_days - *row.a_duration_days;
      if (row.finish_var_days && *row.finish_var_days > 0.01) summary.finish_later += 1;
      if (row.finish_var_days && *row.finish_var_days < -0.01) summary.finish_earlier += 1;
      if (std::fabs(*row.duration_var_days) > 0.001) summary.duration_changed += 1;
      if (!row.a_critical && row.b_critical) summary.entered_critical += 1;
      if (row.a_critical && !row.b_critical) summary.left_critical += 1;
      if (is_milestone(ref.kind) && row.finish_var_days && *row.finish_var_days > 0.01) summary.milestones_slipped += 1;
    }
    impacts[ref.code] = RowImpact{row.finish_var_days, row.b_critical};

    const std::size_t before = result.changes.size();
    const RowContext context{p.a, p.b, ia, ib, row.finish_var_days, row.b_critical};
    if (p.a && p.b) {
      record_field_changes(result.changes, context);
    } else {
      record_unmatched_change(result.changes, context);
    }
    row.changes = result.changes.size() - before;

    row.key = ref.guid ? *ref.guid : ref.code;
    row.code = ref.code;
    row.name = ref.name;
    row.wbs = (p.b ? ib : ia).wbs_path_of(ref.wbs_id);
    row.kind = ref.kind;
    row.milestone = is_milestone(ref.kind);
    result.activities.push_back(std::move(row));
  }

  std::unordered_map<std::string_view, std::string_view> a_names, b_names;
  a_names.reserve(ia.activities.size());
  b_names.reserve(ib.activities.size());
  for (const Activity* act : ib.activities) b_names[act->code] = act->name;
  for (const Activity* act : ia.activities) a_names[act->code] = act->name;
  compare_relationships(RelationshipInputs{a, b, ia, ib, matches, a_codes, b_codes, a_names, b_names, impacts},
                        result.changes, summary);
  rate_changes(result.changes, summary);

  result.a = build_compare_side(label_a, a, project_a);
  result.b = build_compare_side(label_b, b, project_b);
  summary.project_finish_var_days = variance_days(result.b.finish, result.a.finish);
  result.data_date_b = result.b.data_date;

  // Sorted once, on compact keys through an order of indexes, so that the large rows move only once.
  // The keys carry their row's index and are sorted where they lie, side by side, so that the sort
  // never reaches into the rows.
  struct SortKey {
    bool unmatched;
    std::optional<LocalDateTime> start;
    std::string_view code;
    std::size_t index;
  };
  std::vector<SortKey> keys;
  keys.reserve(result.activities.size());
  for (std::size_t i = 0; i < result.activities.size(); ++i) {
    const CompareRow& row = result.activities[i];
    keys.push_back(SortKey{row.state != "matched", row.b_start ? row.b_start : row.a_start, row.code, i});
  }
  std::stable_sort(keys.begin(), keys.end(), [](const SortKey& x, const SortKey& y) {
    if (x.unmatched != y.unmatched) return y.unmatched;
    if (x.start != y.start) return x.start < y.start;  // none sorts first
    return x.code < y.code;
  });
  std::vector<CompareRow> sorted;
  sorted.reserve(keys.size());
  for (const SortKey& key : keys) sorted.push_back(std::move(result.activities[key.index]));
  result.activities = std::move(sorted);
  return result;
}

}  // namespace norvo::analytics
