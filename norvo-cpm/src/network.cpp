#include "norvo/cpm/network.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <unordered_set>

#include "network_parts.hpp"
#include "norvo/cpm/calendar.hpp"
#include "saturating.hpp"

namespace norvo::cpm {
namespace {

int64_t duration_from_hours(ActivityKind kind, double hours) {
  if (kind == ActivityKind::StartMilestone || kind == ActivityKind::FinishMilestone) return 0;
  if (std::isnan(hours) || hours < 0.0) return 0;
  return hours_to_minutes(hours);
}

// Occurrences of the per-activity warning codes, in the order met.
struct Notes {
  std::vector<int64_t> loe_wbs, rsrc_calendar, missing_calendar, suspend, external, circular;
};

void push(std::vector<CpmWarning>& warnings, const CpmWarningCode& code, const std::vector<int64_t>& ids,
          std::string message) {
  push_cpm_warning(warnings, code.severity, code.code, std::move(message), ids);
}
void push(std::vector<CpmWarning>& warnings, const CpmWarningCode& code, const std::vector<int64_t>& ids) {
  push(warnings, code, ids, std::string(code.message));
}
void push_once(std::vector<CpmWarning>& warnings, const CpmWarningCode& code, std::string message) {
  warnings.push_back(CpmWarning{std::string(code.severity), std::string(code.code), std::move(message), 1, {}});
}

// The most days the calendars are tabulated over (about 270 years).
constexpr int64_t kTableDays = 100'000;

// The first and last day the passes can be expected to reach, so that the calendars are tabulated there.
// Dates outside still compute correctly, by walking.
std::pair<int64_t, int64_t> reach_of(const CpmNetwork& net, const std::vector<WorkCalendar>& calendars,
                                     const std::vector<uint8_t>& used) {
  const CpmOptions& o = net.options;
  std::vector<int64_t> dates;  // the days of the dates the schedule fixes
  auto take = [&dates](int64_t t) {
    if (stamp_in_range(t)) dates.push_back(day_of(t));
  };
  if (o.project_start) take(*o.project_start);
  if (o.must_finish_by) take(*o.must_finish_by);
  for (const NetworkActivity& a : net.activities) {
    if (a.has_actual_start) take(a.actual_start);
    if (a.has_actual_finish) take(a.actual_finish);
    for (uint8_t k = 0; k < a.constraint_count; ++k) take(a.constraints[k].date);
  }
  // The longest chain of work and positive lags, counted as if every minute were working time.
  std::vector<int64_t> chain(net.activities.size(), 0);
  int64_t longest = 0, largest = 0;  // the chain, and the largest single duration or lag
  for (uint32_t i : net.order) {
    int64_t start = 0;
    for (uint32_t k = net.pred_begin[i]; k < net.pred_begin[i + 1]; ++k) {
      const NetworkLink& l = net.in_links[k];
      start = std::max(start, sat::add(chain[l.predecessor], std::max<int64_t>(l.lag, 0)));
      largest = std::max(largest, detail::lag_size(l.lag));
    }
    chain[i] = sat::add(start, net.activities[i].duration);
    longest = std::max(longest, chain[i]);
    largest = std::max(largest, net.activities[i].duration);
  }
  int64_t per_day = kMinutesPerDay;
  for (size_t c = 0; c < calendars.size(); ++c) {
    if (used[c]) per_day = std::min(per_day, PreparedCalendar::minutes_per_day(calendars[c]));
  }
  // A table longer than the day walks counts in positions only amounts well inside one walk (see
  // PreparedCalendar::reach). A network with a larger one is dated by stamps beyond the walks' span
  // whatever its tables, so its tables stay within that span.
  const bool long_tables = largest <= per_day * (kWalkDays / 2);
  const int64_t most_days = long_tables ? kTableDays : 20'000;
  const int64_t chain_days = std::min<int64_t>(longest / std::max<int64_t>(per_day, 1) + 1, most_days);
  // Late dates reach back at most one chain before the earliest date (negative float), early dates one
  // chain after the latest; half a chain more covers longer durations of later passes.
  const int64_t before = chain_days + 400;
  const int64_t after = chain_days * 3 / 2 + 400;

  // From the data date, a date joins when it lies inside the span the dates taken so far would tabulate.
  // An isolated far-off date (an actual from years back, a placeholder constraint) stays outside: the
  // dates that depend on it are walked, which costs less than tabulating the decades between.
  const int64_t dd = day_of(o.data_date);
  std::sort(dates.begin(), dates.end());
  int64_t lo = dd, hi = dd;
  for (auto it = std::upper_bound(dates.begin(), dates.end(), hi); it != dates.end() && *it - hi <= after; ++it)
    hi = *it;
  for (auto it = std::lower_bound(dates.begin(), dates.end(), lo); it != dates.begin() && lo - *(it - 1) <= before;
       --it) {
    lo = *(it - 1);
  }

  // The span is the network's own, up to the longest table.
  const int64_t span = long_tables ? kTableDays - 1 : kWalkDays - 200;
  int64_t first = lo - before;
  int64_t last = hi + after;
  if (last - first > span) {
    first = std::max(first, dd - span / 3);
    last = first + span;
  }
  return {first, last};
}

// Calendars with the same working time as an earlier one (copies of one calendar under other ids, as exports
// carry them) are dated through that one: their activities and lags move to it, so links between the copies
// count in positions on one calendar and one table serves them all. The copies are left unused.
bool same_working_time(const WorkCalendar& a, const WorkCalendar& b) {
  return a.has_work_time == b.has_work_time && a.day_minutes == b.day_minutes && a.week == b.week &&
         a.exceptions == b.exceptions;
}

void share_calendars(CpmNetwork& net, const std::vector<WorkCalendar>& work, std::vector<uint8_t>& used) {
  const uint32_t count = static_cast<uint32_t>(work.size() - 1);  // the continuous fallback stays apart
  // The earlier calendar in use with the same working time, or c itself; nothing is allocated for a
  // network without copies.
  auto original_of = [&](uint32_t c) {
    for (uint32_t k = 0; k < c; ++k) {
      if (used[k] && same_working_time(work[k], work[c])) return k;
    }
    return c;
  };
  uint32_t first = count;
  for (uint32_t c = 0; c < count && first == count; ++c) {
    if (used[c] && original_of(c) != c) first = c;
  }
  if (first == count) return;
  std::vector<uint32_t> same(work.size());
  for (uint32_t c = 0; c < work.size(); ++c) same[c] = c >= first && c < count && used[c] ? original_of(c) : c;
  for (uint32_t c = first; c < count; ++c) {
    if (same[c] != c) used[c] = 0;
  }
  for (size_t i = 0; i < net.activities.size(); ++i) {
    net.activities[i].calendar = same[net.activities[i].calendar];
    net.calendar_of[i] = net.activities[i].calendar;
  }
  net.project_calendar = same[net.project_calendar];
  for (std::vector<NetworkLink>* list : {&net.links, &net.in_links, &net.out_links, &net.back_links}) {
    for (NetworkLink& l : *list) {
      l.lag_calendar = same[l.lag_calendar];
      l.calendars = detail::link_calendar_flags(net, l);
    }
  }
}

}  // namespace

void PositionIndex::build(const std::vector<NetworkActivity>& activities) {
  std::vector<int64_t> ids(activities.size());
  for (size_t i = 0; i < activities.size(); ++i) ids[i] = activities[i].id;
  build(ids);
}

void PositionIndex::build(std::span<const int64_t> ids) {
  dense_.clear();
  page_of_.clear();
  ids_.clear();
  form_ = Form::Dense;
  low_ = 0;
  page_bits_ = 0;
  if (ids.empty()) return;
  int64_t low = ids[0], high = low;
  for (const int64_t id : ids) {
    low = std::min(low, id);
    high = std::max(high, id);
  }
  low_ = low;
  const auto offset = [low](int64_t id) { return static_cast<uint64_t>(id) - static_cast<uint64_t>(low); };
  // A table while it costs at most a few entries per activity.
  const uint64_t budget = 4 * uint64_t{ids.size()} + 1024;
  const uint64_t range = offset(high);
  if (range < budget) {
    dense_.assign(static_cast<size_t>(range) + 1, kAbsent);
    for (size_t i = 0; i < ids.size(); ++i) {
      dense_[static_cast<size_t>(offset(ids[i]))] = static_cast<uint32_t>(i);
    }
    return;
  }
  // Pages of 2^bits ids within the same budget, counting the list of pages: of the sizes that fit, the one
  // that takes fewest entries. The pages that hold ids are marked once at the smallest size whose list fits;
  // a larger page holds ids where one of the small pages it spans does.
  constexpr int kFewestBits = 6, kMostBits = 14;
  int small_bits = kFewestBits;
  while (small_bits <= kMostBits && (range >> small_bits) + 1 > budget) ++small_bits;
  int best_bits = 0;
  uint64_t best_cost = budget + 1;
  if (small_bits <= kMostBits) {
    std::vector<uint8_t> held_small(static_cast<size_t>((range >> small_bits) + 1), 0);
    for (const int64_t id : ids) held_small[static_cast<size_t>(offset(id) >> small_bits)] = 1;
    for (int bits = small_bits; bits <= kMostBits; ++bits) {
      const int shift = bits - small_bits;
      uint64_t held = 0, last = UINT64_MAX;
      for (size_t p = 0; p < held_small.size(); ++p) {
        if (!held_small[p] || (p >> shift) == last) continue;
        last = p >> shift;
        ++held;
      }
      const uint64_t cost = (range >> bits) + 1 + (held << bits);
      if (cost < best_cost) {
        best_cost = cost;
        best_bits = bits;
      }
    }
  }
  if (best_cost <= budget) {
    form_ = Form::Paged;
    page_bits_ = best_bits;
    page_of_.assign(static_cast<size_t>((range >> best_bits) + 1), kAbsent);
    uint32_t held = 0;
    for (const int64_t id : ids) {
      uint32_t& place = page_of_[static_cast<size_t>(offset(id) >> best_bits)];
      if (place == kAbsent) place = held++;
    }
    dense_.assign(size_t{held} << best_bits, kAbsent);
    const uint64_t mask = (uint64_t{1} << best_bits) - 1;
    for (size_t i = 0; i < ids.size(); ++i) {
      const uint64_t at = offset(ids[i]);
      dense_[(size_t{page_of_[static_cast<size_t>(at >> best_bits)]} << best_bits) + static_cast<size_t>(at & mask)] =
          static_cast<uint32_t>(i);
    }
    return;
  }
  form_ = Form::Sorted;
  ids_.reserve(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) ids_.emplace_back(ids[i], static_cast<uint32_t>(i));
  // Ascending ids, and of equal ids the later position kept.
  std::sort(ids_.begin(), ids_.end());
  size_t kept = 0;
  for (size_t k = 0; k < ids_.size(); ++k) {
    if (k + 1 < ids_.size() && ids_[k + 1].first == ids_[k].first) continue;
    ids_[kept++] = ids_[k];
  }
  ids_.resize(kept);
}

std::optional<uint32_t> CpmNetwork::position_of(int64_t activity_id) const { return positions.find(activity_id); }

std::vector<int64_t> CpmNetwork::durations() const {
  std::vector<int64_t> out(activities.size());
  for (size_t i = 0; i < activities.size(); ++i) out[i] = activities[i].duration;
  return out;
}

int64_t CpmNetwork::duration_minutes(uint32_t position, double hours) const {
  return duration_from_hours(activities[position].kind, hours);
}

namespace {

// Calendars by id (of two equal ids the later wins); the continuous fallback comes last.
struct CalendarLookup {
  std::unordered_map<int64_t, uint32_t> index;
  uint32_t fallback = 0;

  explicit CalendarLookup(const Schedule& schedule) : fallback(static_cast<uint32_t>(schedule.calendars.size())) {
    index.reserve(schedule.calendars.size());
    for (size_t i = 0; i < schedule.calendars.size(); ++i) {
      index.insert_or_assign(schedule.calendars[i].id, static_cast<uint32_t>(i));
    }
  }
  std::optional<uint32_t> find(std::optional<int64_t> id) const {
    if (!id) return std::nullopt;
    auto it = index.find(*id);
    if (it == index.end()) return std::nullopt;
    return it->second;
  }
};

// The project's default calendar, else the fallback with its warning.
void take_project_calendar(const Schedule& schedule, const CalendarLookup& calendars, CpmNetwork& net) {
  const Project* project = nullptr;
  for (const Project& p : schedule.projects) {
    if (p.id == net.project_id) {
      project = &p;
      break;
    }
  }
  std::optional<uint32_t> project_calendar = project ? calendars.find(project->default_calendar_id) : std::nullopt;
  net.project_calendar = project_calendar.value_or(calendars.fallback);
  if (!project_calendar) push_once(net.warnings, kNoProjectCalendar, std::string(kNoProjectCalendar.message));
}

// The project's activities that the passes date, with their calendars, durations, constraints and actual dates.
void take_activities(const Schedule& schedule, const CalendarLookup& calendars,
                     const DurationOverrides* duration_overrides, CpmNetwork& net, Notes& notes) {
  std::unordered_map<int64_t, int64_t> resource_calendar;
  for (const Resource& r : schedule.resources) {
    if (r.calendar_id) resource_calendar.insert_or_assign(r.id, *r.calendar_id);
  }
  for (const Activity& a : schedule.activities) {
    if (a.project_id != net.project_id) continue;
    if (a.kind == ActivityKind::LevelOfEffort || a.kind == ActivityKind::WbsSummary) {
      notes.loe_wbs.push_back(a.id);
      continue;
    }
    std::optional<uint32_t> calendar;
    if (a.kind == ActivityKind::ResourceDependent) {
      if (a.primary_resource_id) {
        auto it = resource_calendar.find(*a.primary_resource_id);
        if (it != resource_calendar.end()) calendar = calendars.find(it->second);
      }
      if (!calendar) notes.rsrc_calendar.push_back(a.id);
    }
    if (!calendar) {
      calendar = calendars.find(a.calendar_id);
      if (!calendar) {
        calendar = net.project_calendar;
        notes.missing_calendar.push_back(a.id);
      }
    }

    NetworkActivity n;
    n.id = a.id;
    n.kind = a.kind;
    n.calendar = *calendar;
    n.completed = a.status == ActivityStatus::Completed;
    double hours = a.remaining_duration_hrs;
    if (duration_overrides != nullptr) {
      auto it = duration_overrides->find(a.id);
      if (it != duration_overrides->end()) hours = it->second;
    }
    n.duration = duration_from_hours(a.kind, hours);
    detail::take_constraints(n, a.primary_constraint, a.secondary_constraint);
    if (a.suspend_date) notes.suspend.push_back(a.id);
    if (a.actual_start) {
      n.has_actual_start = true;
      n.actual_start = datetime_to_minutes(*a.actual_start);
    }
    if (a.actual_finish) {
      n.has_actual_finish = true;
      n.actual_finish = datetime_to_minutes(*a.actual_finish);
    }
    net.activities.push_back(n);
    net.calendar_of.push_back(n.calendar);
  }
}

// A relationship between two activities of the network, by position.
struct Candidate {
  uint32_t relationship, predecessor, successor;
  RelationshipKind kind;
};

// The relationships between activities of the network; those with one end outside it are noted as external,
// unless that end is an activity of the project the network leaves out (a level of effort or WBS summary).
std::vector<Candidate> relationship_candidates(const Schedule& schedule, const CpmNetwork& net, Notes& notes) {
  std::vector<Candidate> candidates;
  candidates.reserve(schedule.relationships.size());
  std::unordered_set<int64_t> all_ids;
  bool have_all_ids = false;
  for (size_t k = 0; k < schedule.relationships.size(); ++k) {
    const Relationship& r = schedule.relationships[k];
    const std::optional<uint32_t> pred = net.positions.find(r.predecessor_id);
    const std::optional<uint32_t> succ = net.positions.find(r.successor_id);
    if (pred && succ) {
      candidates.push_back(Candidate{static_cast<uint32_t>(k), *pred, *succ, r.kind});
    } else if (pred.has_value() != succ.has_value()) {
      if (r.project_id != r.predecessor_project_id) {
        notes.external.push_back(r.successor_id);
        continue;
      }
      // Within the project: an end that is an activity of the schedule but not of the network (a level of
      // effort or WBS summary) is dropped silently; an end that exists nowhere is external.
      if (!have_all_ids) {
        all_ids.reserve(schedule.activities.size());
        for (const Activity& a : schedule.activities) all_ids.insert(a.id);
        have_all_ids = true;
      }
      const int64_t missing = pred ? r.successor_id : r.predecessor_id;
      if (!all_ids.contains(missing)) notes.external.push_back(r.successor_id);
    }
  }
  return candidates;
}

// Per candidate, its (predecessor, successor) pair, numbered in the order of the predecessors, or UINT32_MAX
// for a repeat of an earlier candidate's kind in its pair. Sets net.pair_count.
std::vector<uint32_t> pair_candidates(const std::vector<Candidate>& candidates, CpmNetwork& net) {
  const size_t n = net.activities.size();
  // The candidates grouped by predecessor, each group in relationship order; within a group, a mark per
  // successor finds the group's earlier links to it.
  std::vector<uint32_t> group(n + 1, 0);
  for (const Candidate& c : candidates) ++group[c.predecessor + 1];
  for (size_t i = 0; i < n; ++i) group[i + 1] += group[i];
  std::vector<uint32_t> grouped(candidates.size());
  {
    std::vector<uint32_t> fill(group.begin(), group.end() - 1);
    for (uint32_t c = 0; c < candidates.size(); ++c) grouped[fill[candidates[c].predecessor]++] = c;
  }
  std::vector<uint32_t> pair_of(candidates.size(), UINT32_MAX);
  std::vector<uint32_t> mark(n, UINT32_MAX), mark_pair(n, 0);
  std::vector<uint8_t> pair_kinds;
  for (uint32_t pr = 0; pr < n; ++pr) {
    for (uint32_t g = group[pr]; g < group[pr + 1]; ++g) {
      const uint32_t c = grouped[g];
      const uint32_t su = candidates[c].successor;
      if (mark[su] != pr) {
        mark[su] = pr;
        mark_pair[su] = net.pair_count++;
        pair_kinds.push_back(0);
      }
      const uint32_t pair = mark_pair[su];
      const uint8_t bit = static_cast<uint8_t>(1u << static_cast<unsigned>(candidates[c].kind));
      if (pair_kinds[pair] & bit) continue;
      pair_kinds[pair] |= bit;
      pair_of[c] = pair;
    }
  }
  return pair_of;
}

// The calendar a link's lag is counted on.
uint32_t lag_calendar_of(const CpmNetwork& net, const NetworkLink& l, uint32_t fallback) {
  switch (net.options.lag_calendar) {
    case LagCalendar::Predecessor:
      return net.calendar_of[l.predecessor];
    case LagCalendar::Successor:
      return net.calendar_of[l.successor];
    case LagCalendar::TwentyFourHour:
      return fallback;
    case LagCalendar::ProjectDefault:
      return net.project_calendar;
  }
  return fallback;
}

// Kept relationships: the first of each (predecessor, successor, kind).
void keep_links(const Schedule& schedule, uint32_t fallback, CpmNetwork& net, Notes& notes) {
  if (net.activities.empty()) return;
  const std::vector<Candidate> candidates = relationship_candidates(schedule, net, notes);
  const std::vector<uint32_t> pair_of = pair_candidates(candidates, net);
  size_t kept = 0;
  for (uint32_t pair : pair_of) kept += pair != UINT32_MAX;
  net.links.reserve(kept);
  net.link_lag_hrs.reserve(kept);
  for (uint32_t c = 0; c < candidates.size(); ++c) {
    if (pair_of[c] == UINT32_MAX) continue;
    const Relationship& r = schedule.relationships[candidates[c].relationship];
    NetworkLink l;
    l.predecessor = candidates[c].predecessor;
    l.successor = candidates[c].successor;
    l.kind = r.kind;
    l.lag = hours_to_minutes(r.lag_hrs);
    l.pair = pair_of[c];
    l.index = static_cast<uint32_t>(net.links.size());
    l.lag_calendar = lag_calendar_of(net, l, fallback);
    l.calendars = detail::link_calendar_flags(net, l);
    net.links.push_back(l);
    net.link_lag_hrs.push_back(r.lag_hrs);
  }
}

// Predecessor and successor lists in relationship order, the pairs renumbered in the order of the successor
// lists.
void group_links(CpmNetwork& net) {
  const size_t n = net.activities.size();
  net.pred_begin.assign(n + 1, 0);
  net.succ_begin.assign(n + 1, 0);
  for (const NetworkLink& l : net.links) {
    ++net.pred_begin[l.successor + 1];
    ++net.succ_begin[l.predecessor + 1];
  }
  for (size_t i = 0; i < n; ++i) {
    net.pred_begin[i + 1] += net.pred_begin[i];
    net.succ_begin[i + 1] += net.succ_begin[i];
  }
  net.in_links.resize(net.links.size());
  net.out_links.resize(net.links.size());
  std::vector<uint32_t> pred_fill(net.pred_begin.begin(), net.pred_begin.end() - 1);
  std::vector<uint32_t> succ_fill(net.succ_begin.begin(), net.succ_begin.end() - 1);
  for (const NetworkLink& l : net.links) net.out_links[succ_fill[l.predecessor]++] = l;
  std::vector<uint32_t> renumbered(net.pair_count, UINT32_MAX);
  uint32_t next = 0;
  for (NetworkLink& l : net.out_links) {
    if (renumbered[l.pair] == UINT32_MAX) renumbered[l.pair] = next++;
    l.pair = renumbered[l.pair];
  }
  for (NetworkLink& l : net.links) {
    l.pair = renumbered[l.pair];
    net.in_links[pred_fill[l.successor]++] = l;
  }
}

// Per activity, how many predecessors it has.
std::vector<uint32_t> predecessor_counts(const CpmNetwork& net) {
  const size_t n = net.activities.size();
  std::vector<uint32_t> open(n);
  for (size_t i = 0; i < n; ++i) open[i] = net.pred_begin[i + 1] - net.pred_begin[i];
  return open;
}

// Visiting order: the lowest position among the activities whose predecessors are all visited. A cursor
// walks the positions; an activity made ready behind it waits in a heap, lowest first.
void visiting_order(CpmNetwork& net) {
  const uint32_t n = static_cast<uint32_t>(net.activities.size());
  std::vector<uint32_t> open = predecessor_counts(net);
  std::vector<uint32_t> behind;
  net.order.reserve(n);
  auto visit = [&net, &open, &behind](uint32_t i, uint32_t cursor) {
    net.order.push_back(i);
    for (uint32_t k = net.succ_begin[i]; k < net.succ_begin[i + 1]; ++k) {
      const uint32_t s = net.out_links[k].successor;
      if (--open[s] == 0 && s < cursor) {
        behind.push_back(s);
        std::push_heap(behind.begin(), behind.end(), std::greater<>());
      }
    }
  };
  for (uint32_t cursor = 0; cursor < n; ++cursor) {
    if (open[cursor] == 0) visit(cursor, cursor + 1);
    while (!behind.empty()) {
      std::pop_heap(behind.begin(), behind.end(), std::greater<>());
      const uint32_t i = behind.back();
      behind.pop_back();
      visit(i, cursor + 1);
    }
  }
}

// The order of first visits by levels, for the listing rank (set here) and the result's links.
std::vector<uint32_t> level_order(CpmNetwork& net) {
  const uint32_t n = static_cast<uint32_t>(net.activities.size());
  std::vector<uint32_t> open = predecessor_counts(net);
  std::vector<uint32_t> levels;
  levels.reserve(net.order.size());
  for (uint32_t i = 0; i < n; ++i) {
    if (open[i] == 0) levels.push_back(i);
  }
  for (size_t head = 0; head < levels.size(); ++head) {
    const uint32_t i = levels[head];
    for (uint32_t k = net.succ_begin[i]; k < net.succ_begin[i + 1]; ++k) {
      const uint32_t s = net.out_links[k].successor;
      if (--open[s] == 0) levels.push_back(s);
    }
  }
  net.listing_rank.assign(n, UINT32_MAX);
  for (uint32_t r = 0; r < levels.size(); ++r) net.listing_rank[levels[r]] = r;
  return levels;
}

// The activities a loop excludes and every activity's state flags, work held in logic among them.
void activity_states(CpmNetwork& net, Notes& notes) {
  const size_t n = net.activities.size();
  net.scheduled.assign(n, 0);
  for (uint32_t i : net.order) net.scheduled[i] = 1;
  net.state.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const NetworkActivity& a = net.activities[i];
    net.state[i] =
        static_cast<uint8_t>((a.completed ? kStateCompleted : 0) | (a.has_actual_start ? kStateStarted : 0) |
                             (a.has_actual_finish ? kStateActualFinish : 0) | (net.scheduled[i] ? kStateScheduled : 0) |
                             (a.constraint_count > 0 ? kStateConstrained : 0) |
                             (a.kind == ActivityKind::StartMilestone ? kStateStartMilestone : 0) |
                             (a.kind == ActivityKind::FinishMilestone ? kStateFinishMilestone : 0));
  }
  if (net.options.retained_logic && !net.options.progress_override) {
    for (uint32_t i : net.order) {
      if (!(net.state[i] & kStateCompleted)) continue;
      for (uint32_t k = net.pred_begin[i]; k < net.pred_begin[i + 1]; ++k) {
        if (!(net.state[net.in_links[k].predecessor] & kStateCompleted)) {
          net.state[i] |= kStateHeldInLogic;
          break;
        }
      }
    }
  }
  for (size_t i = 0; i < n; ++i) {
    if (!net.scheduled[i]) notes.circular.push_back(net.activities[i].id);
  }
}

// The successor lists the backward pass reads, and the links a result lists in its order.
void pass_and_result_links(CpmNetwork& net, const std::vector<uint32_t>& levels) {
  const size_t n = net.activities.size();
  net.back_begin.assign(n + 1, 0);
  for (size_t i = 0; i < n; ++i) {
    net.back_begin[i] = static_cast<uint32_t>(net.back_links.size());
    for (uint32_t k = net.succ_begin[i]; k < net.succ_begin[i + 1]; ++k) {
      const NetworkLink& l = net.out_links[k];
      const uint8_t succ = net.state[l.successor];
      const bool held = (succ & kStateHeldInLogic) && !(net.state[i] & kStateCompleted);
      if ((succ & kStateScheduled) && (!(succ & kStateCompleted) || held)) net.back_links.push_back(l);
    }
  }
  net.back_begin[n] = static_cast<uint32_t>(net.back_links.size());
  std::vector<uint32_t> in_place(net.links.size());
  for (uint32_t k = 0; k < net.in_links.size(); ++k) in_place[net.in_links[k].index] = k;
  for (uint32_t p : levels) {
    for (uint32_t k = net.succ_begin[p]; k < net.succ_begin[p + 1]; ++k) {
      const NetworkLink& l = net.out_links[k];
      if ((net.state[l.successor] & (kStateScheduled | kStateCompleted)) == kStateScheduled) {
        net.result_links.push_back(in_place[l.index]);
      }
    }
  }
}

// Work calendars: those the network uses, tabulated over the days it can reach. The tables of one network
// step alike, so that a pass looks them all up in one unit: when one of them has too many patterns of weeks
// to step by the week, they all step by the day.
void prepare_calendars(const Schedule& schedule, uint32_t fallback, CpmNetwork& net) {
  std::vector<uint8_t> used(schedule.calendars.size() + 1, 0);
  for (const NetworkActivity& a : net.activities) used[a.calendar] = 1;
  for (const NetworkLink& l : net.links) used[l.lag_calendar] = 1;
  used[fallback] = 1;
  std::vector<WorkCalendar> work(schedule.calendars.size() + 1);
  for (size_t c = 0; c < schedule.calendars.size(); ++c) {
    if (used[c]) work[c] = work_calendar_from(schedule.calendars[c], net.options.ignore_calendar_exceptions);
  }
  work[fallback] = continuous_calendar();
  share_calendars(net, work, used);
  const auto [first_day, last_day] = reach_of(net, work, used);
  net.calendars.reserve(work.size());
  for (size_t c = 0; c < work.size(); ++c) {
    net.calendars.emplace_back(std::move(work[c]), used[c] ? first_day : 1, used[c] ? last_day : 0);
  }
  bool by_day = false, by_week = false;
  for (const PreparedCalendar& cal : net.calendars) {
    by_day |= cal.tabulated() && !cal.by_week();
    by_week |= cal.by_week();
  }
  if (by_day && by_week) {
    for (PreparedCalendar& cal : net.calendars) {
      if (cal.by_week()) cal = PreparedCalendar(cal.calendar(), first_day, last_day, INT64_MAX);
    }
  }
  net.by_week = by_week && !by_day;
}

// Completed work not held in logic, dated once: its actual dates (the data date for a missing start, the
// start for a missing finish) and their positions where the passes count in the calendar's table.
void settled_work(CpmNetwork& net) {
  net.settled.clear();
  net.settled_dates.clear();
  net.settled_finish = CpmNetwork::kSettledNone;
  net.settled_out_of_range = UINT32_MAX;
  net.live_order.clear();
  for (const uint32_t i : net.order) {
    if ((net.state[i] & (kStateCompleted | kStateHeldInLogic)) != kStateCompleted) {
      net.live_order.push_back(i);
      continue;
    }
    const NetworkActivity& a = net.activities[i];
    const PreparedCalendar& cal = net.calendars[net.calendar_of[i]];
    const bool counted = cal.direct() && cal.by_week() == net.by_week;
    auto work = [&](int64_t t) { return counted && cal.covers(t) ? cal.worked(t) : kUnknownWork; };
    CpmNetwork::SettledDates d;
    d.start = a.has_actual_start ? a.actual_start : net.options.data_date;
    d.finish = a.has_actual_finish ? a.actual_finish : d.start;
    d.work_start = work(d.start);
    d.work_finish = work(d.finish);
    net.settled.push_back(i);
    net.settled_dates.push_back(d);
    net.settled_finish = std::max(net.settled_finish, d.finish);
    const uint32_t first = net.settled_out_of_range;
    if ((!stamp_in_range(d.start) || !stamp_in_range(d.finish)) &&
        (first == UINT32_MAX || net.listing_rank[i] < net.listing_rank[first])) {
      net.settled_out_of_range = i;
    }
  }
}

// The records the passes' loops visit live work by.
void visits(CpmNetwork& net) {
  net.forward_visits.clear();
  net.backward_visits.clear();
  net.forward_visits.reserve(net.live_order.size());
  net.backward_visits.reserve(net.live_order.size());
  for (const uint32_t i : net.live_order) {
    net.forward_visits.push_back(CpmNetwork::Visit{i, net.calendar_of[i], net.pred_begin[i], net.pred_begin[i + 1]});
  }
  for (auto it = net.live_order.rbegin(); it != net.live_order.rend(); ++it) {
    const uint32_t i = *it;
    net.backward_visits.push_back(CpmNetwork::Visit{i, net.calendar_of[i], net.back_begin[i], net.back_begin[i + 1]});
  }
}

// The dates the passes read in working positions (the data date, the project start, the constraints) and
// the longest amounts they may count so.
void working_positions(CpmNetwork& net) {
  const CpmOptions& options = net.options;
  net.work_data_date.resize(net.calendars.size());
  net.work_project_start.resize(net.calendars.size());
  for (size_t c = 0; c < net.calendars.size(); ++c) {
    const PreparedCalendar& cal = net.calendars[c];
    auto work = [&cal](int64_t t) { return cal.direct() && cal.covers(t) ? cal.worked(t) : kUnknownWork; };
    net.work_data_date[c] = work(options.data_date);
    net.work_project_start[c] = options.project_start ? work(*options.project_start) : kUnknownWork;
  }
  net.bounds.resize(net.activities.size());
  for (size_t i = 0; i < net.activities.size(); ++i) net.bounds[i] = detail::work_constraints(net, net.activities[i]);
  settled_work(net);
  visits(net);
  for (const PreparedCalendar& cal : net.calendars) {
    if (cal.tabulated() && cal.direct()) net.position_reach = std::min(net.position_reach, cal.reach());
  }
  for (const NetworkLink& l : net.links) net.longest_lag = std::max(net.longest_lag, detail::lag_size(l.lag));
}

}  // namespace

CpmNetwork prepare_network(const Schedule& schedule, int64_t project_id, const CpmOptions& options,
                           const DurationOverrides* duration_overrides) {
  CpmNetwork net;
  net.project_id = project_id;
  net.options = options;
  Notes notes;
  const CalendarLookup calendars(schedule);

  take_project_calendar(schedule, calendars, net);
  take_activities(schedule, calendars, duration_overrides, net, notes);
  net.positions.build(net.activities);
  push(net.warnings, kLoeWbsSummary, notes.loe_wbs);
  push(net.warnings, kRsrcDependentActivityCalendar, notes.rsrc_calendar);
  push(net.warnings, kMissingCalendar, notes.missing_calendar);
  push(net.warnings, kAlap, detail::alap_ids(net));
  push(net.warnings, kUnknownConstraint, detail::unknown_constraint_ids(net));
  push(net.warnings, kSuspendResume, notes.suspend);

  keep_links(schedule, calendars.fallback, net, notes);
  push(net.warnings, kExternalRelationships, notes.external);
  group_links(net);

  visiting_order(net);
  const std::vector<uint32_t> levels = level_order(net);
  activity_states(net, notes);
  push(net.warnings, kCircularLogic, notes.circular);
  push(net.warnings, kOutOfSequence, detail::out_of_sequence_ids(net), detail::out_of_sequence_message(options));
  if (options.float_type != FloatType::Finish) {
    push_once(net.warnings, kFloatType, fill_warning_message(kFloatType.message, spelling(options.float_type)));
  }
  pass_and_result_links(net, levels);

  prepare_calendars(schedule, calendars.fallback, net);
  working_positions(net);
  return net;
}

}  // namespace norvo::cpm
