#include "norvo/analytics/compare.hpp"

#include <algorithm>
#include <cmath>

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

// One row's activities as positions in their versions' `activities`, kNoPosition for none.
struct Pair {
  uint32_t a = kNoPosition;
  uint32_t b = kNoPosition;
};

// Fills one side's dates, duration, float, flags and amounts of a row; `slot` holds its id's amounts.
void fill_side(const Activity& act, const VersionIndex& index, uint32_t slot, std::optional<int64_t>& id,
               std::optional<LocalDateTime>& start, std::optional<LocalDateTime>& finish,
               std::optional<double>& duration_days, std::optional<double>& float_days, bool& critical,
               std::optional<ActivityStatus>& status, double& cost, double& units) {
  const double hours = index.hours_per_day[slot];
  id = act.id;
  start = p6_start(act);
  finish = p6_finish(act);
  duration_days = act.original_duration_hrs / hours;
  if (act.total_float_hrs) float_days = *act.total_float_hrs / hours;
  critical = is_critical(act, index);
  status = act.status;
  cost = index.cost[slot];
  units = index.units[slot];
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

namespace {

// Pairing, in A's order, then B's unpaired activities in B's order: by GUID first, then by Activity ID;
// a later activity of B with the same GUID or Activity ID replaces an earlier one.
std::vector<Pair> pair_activities(const TextRanks& guids, const TextRanks& codes, std::size_t na, std::size_t nb,
                                  CompareSummary& summary) {
  std::vector<uint32_t> b_by_guid(guids.size(), kNoPosition);
  std::vector<uint32_t> b_by_code(codes.size(), kNoPosition);
  for (uint32_t p = 0; p < nb; ++p) {
    if (guids.b[p] != kNoPosition) b_by_guid[guids.b[p]] = p;
    b_by_code[codes.b[p]] = p;
  }
  std::vector<Pair> pairs;
  pairs.reserve(na + nb);
  std::vector<uint8_t> used(nb, 0);
  for (uint32_t p = 0; p < na; ++p) {
    Pair pair{p, kNoPosition};
    if (guids.a[p] != kNoPosition) {
      if (const uint32_t m = b_by_guid[guids.a[p]]; m != kNoPosition && !used[m]) {
        pair.b = m;
        used[m] = 1;
        summary.matched_by_guid += 1;
        pairs.push_back(pair);
        continue;
      }
    }
    if (const uint32_t m = b_by_code[codes.a[p]]; m != kNoPosition && !used[m]) {
      pair.b = m;
      used[m] = 1;
    }
    pairs.push_back(pair);
  }
  for (uint32_t p = 0; p < nb; ++p) {
    if (!used[p]) pairs.push_back(Pair{kNoPosition, p});
  }
  return pairs;
}

// The place of each pair's row, from each row's start and Activity ID (matched rows first, no start
// first), so that each row is made where it stays while the activities are read in schedule order.
std::vector<uint32_t> row_places(const std::vector<Pair>& pairs, const VersionIndex& ia, const VersionIndex& ib,
                                 const TextRanks& codes) {
  struct SortKey {
    bool unmatched;
    std::optional<LocalDateTime> start;
    uint32_t code;  // the rank of the row's Activity ID, which orders as the text does
    uint32_t index;
  };
  std::vector<SortKey> keys;
  keys.reserve(pairs.size());
  for (const Pair& p : pairs) {
    const Activity* act_a = p.a != kNoPosition ? ia.activities[p.a] : nullptr;
    const Activity* act_b = p.b != kNoPosition ? ib.activities[p.b] : nullptr;
    std::optional<LocalDateTime> start = act_b ? p6_start(*act_b) : std::nullopt;
    if (!start && act_a) start = p6_start(*act_a);
    keys.push_back(
        SortKey{!(act_a && act_b), start, act_b ? codes.b[p.b] : codes.a[p.a], static_cast<uint32_t>(keys.size())});
  }
  std::stable_sort(keys.begin(), keys.end(), [](const SortKey& x, const SortKey& y) {
    if (x.unmatched != y.unmatched) return y.unmatched;
    if (x.start != y.start) return x.start < y.start;  // none sorts first
    return x.code < y.code;
  });
  std::vector<uint32_t> place(keys.size());
  for (std::size_t k = 0; k < keys.size(); ++k) place[keys[k].index] = static_cast<uint32_t>(k);
  return place;
}

// The variances of a matched row and what they add to the summary.
void compare_matched(CompareRow& row, const Activity& ref, CompareSummary& summary) {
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

// One pair's row: both sides, the variances, the summary's counts and totals, its changes (none are
// sought between an activity and itself); its impact is filed under its Activity ID, where later rows
// replace it.
void make_row(const Pair& p, const VersionIndex& ia, const VersionIndex& ib, const TextRanks& codes, bool itself,
              CompareRow& row, CompareResult& result, std::vector<RowImpact>& impacts) {
  CompareSummary& summary = result.summary;
  const Activity* act_a = p.a != kNoPosition ? ia.activities[p.a] : nullptr;
  const Activity* act_b = p.b != kNoPosition ? ib.activities[p.b] : nullptr;
  const Activity& ref = act_b ? *act_b : *act_a;
  const uint32_t code_rank = act_b ? codes.b[p.b] : codes.a[p.a];
  const uint32_t a_slot = act_a ? ia.slots[p.a] : kNoPosition;
  const uint32_t b_slot = act_b ? ib.slots[p.b] : kNoPosition;
  row.state = act_a && act_b ? "matched" : (act_a ? "deleted" : "added");
  if (act_a && act_b) {
    summary.matched += 1;
  } else if (act_a) {
    summary.deleted += 1;
  } else {
    summary.added += 1;
  }
  if (act_a)
    fill_side(*act_a, ia, a_slot, row.a_id, row.a_start, row.a_finish, row.a_duration_days, row.a_float_days,
              row.a_critical, row.a_status, row.a_cost, row.a_units);
  if (act_b)
    fill_side(*act_b, ib, b_slot, row.b_id, row.b_start, row.b_finish, row.b_duration_days, row.b_float_days,
              row.b_critical, row.b_status, row.b_cost, row.b_units);
  summary.a_cost += row.a_cost;
  summary.b_cost += row.b_cost;
  summary.a_units += row.a_units;
  summary.b_units += row.b_units;
  if (act_a && act_b) compare_matched(row, ref, summary);
  impacts[code_rank] = RowImpact{row.finish_var_days, row.b_critical};

  const std::size_t before = result.changes.size();
  const RowContext context{act_a, act_b, ia, ib, a_slot, b_slot, row.finish_var_days, row.b_critical};
  if (act_a && act_b) {
    if (!itself) record_field_changes(result.changes, context);
  } else {
    record_unmatched_change(result.changes, context);
  }
  row.changes = result.changes.size() - before;

  row.key = ref.guid ? *ref.guid : ref.code;
  row.code = ref.code;
  row.name = ref.name;
  row.wbs = (act_b ? ib : ia).wbs_path_of(ref.wbs_id);
  row.kind = ref.kind;
  row.milestone = is_milestone(ref.kind);
}

// The links' changes, with the names of the last activity with each Activity ID per version and, by
// the A position that holds an id's entries, the B activity its last pair took.
void compare_links(const Schedule& a, const Schedule& b, const VersionIndex& ia, const VersionIndex& ib,
                   const TextRanks& codes, const std::vector<Pair>& pairs, const std::vector<RowImpact>& impacts,
                   CompareResult& result) {
  const std::size_t na = ia.activities.size(), nb = ib.activities.size();
  std::vector<uint32_t> a_match(na, kNoPosition);
  for (const Pair& p : pairs)
    if (p.a != kNoPosition && p.b != kNoPosition) a_match[ia.slots[p.a]] = p.b;
  std::vector<const std::string*> a_names(codes.size(), nullptr), b_names(codes.size(), nullptr);
  for (uint32_t p = 0; p < nb; ++p) b_names[codes.b[p]] = &ib.activities[p]->name;
  for (uint32_t p = 0; p < na; ++p) a_names[codes.a[p]] = &ia.activities[p]->name;
  std::vector<uint32_t> b_id_codes(nb);
  for (uint32_t p = 0; p < nb; ++p) b_id_codes[p] = codes.b[ib.slots[p]];
  compare_relationships(RelationshipInputs{a, b, ia, ib, codes, b_id_codes, a_match, b_names, a_names, impacts},
                        result.changes, result.summary);
}

}  // namespace

CompareResult compare_schedules(const std::string& label_a, const Schedule& a, int64_t project_a,
                                const std::string& label_b, const Schedule& b, int64_t project_b) {
  CompareResult result;
  CompareSummary& summary = result.summary;
  // A project compared with itself (one schedule object) is indexed once.
  const bool same = &a == &b && project_a == project_b;
  const VersionIndex ia = index_version(a, project_a);
  const std::optional<VersionIndex> own_b = same ? std::nullopt : std::optional(index_version(b, project_b));
  const VersionIndex& ib = same ? ia : *own_b;

  // GUIDs and Activity IDs of both versions as ranks in one sorted space each: pairing, the links' keys,
  // the names and impacts by Activity ID and the row order all work on those ranks.
  const TextRanks guids = rank_texts(ia, ib, [](const Activity& act) { return act.guid ? &*act.guid : nullptr; });
  const TextRanks codes = rank_texts(ia, ib, [](const Activity& act) { return &act.code; });
  const std::vector<Pair> pairs = pair_activities(guids, codes, ia.activities.size(), ib.activities.size(), summary);
  // With every GUID and Activity ID given once, each activity of a project compared with itself pairs
  // with itself, so no field and no link can differ: none are compared. Otherwise an activity may pair
  // with another of its GUID or Activity ID, and everything is compared as between two versions.
  const auto with_guid = static_cast<std::size_t>(
      std::count_if(ia.activities.begin(), ia.activities.end(), [](const Activity* act) { return act->guid; }));
  const bool itself = same && codes.size() == ia.activities.size() && guids.size() == with_guid;

  // In pairing order: the rows, the summary, the changes and the impacts by Activity ID.
  const std::vector<uint32_t> place = row_places(pairs, ia, ib, codes);
  result.activities.resize(pairs.size());
  std::vector<RowImpact> impacts(codes.size());
  for (std::size_t i = 0; i < pairs.size(); ++i)
    make_row(pairs[i], ia, ib, codes, itself, result.activities[place[i]], result, impacts);

  if (!itself) compare_links(a, b, ia, ib, codes, pairs, impacts, result);
  rate_changes(result.changes, summary);

  result.a = build_compare_side(label_a, a, project_a);
  result.b = build_compare_side(label_b, b, project_b);
  summary.project_finish_var_days = variance_days(result.b.finish, result.a.finish);
  result.data_date_b = result.b.data_date;

  return result;
}

}  // namespace norvo::analytics
