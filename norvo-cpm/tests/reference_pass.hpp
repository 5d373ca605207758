/*
 * Schedules one project in integer minutes and returns dates, floats, link slacks and the longest
 * path. It resolves calendars and links into indexed nodes and edges, puts the nodes in dependency
 * order, then dates them forward from the data date and backward from the finish. The order of
 * steps matters: late dates need the successors' late dates, and slack, driving links and free
 * float need the forward dates. Activities on a loop, or after one, never enter the order and come
 * back unscheduled. Under retained logic, completed work with an unfinished direct predecessor is
 * held, and the later passes treat it apart.
 */
#pragma once
// A plain transcription of the scheduling rules over the day-walking WorkCalendar operations, with maps
// and no tables: the engine's pass is checked against it. Slow, and meant to be obviously right.
#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "norvo/cpm/lib.hpp"

namespace norvo::cpm::test {

// A null overrides pointer leaves the schedule's own remaining hours in force. When no activity
// can be dated, for example when the project has none, the result has no project finish.
inline CpmResult reference_pass(const Schedule& s, int64_t project_id, const CpmOptions& o,
                                const DurationOverrides* overrides = nullptr) {
  std::vector<WorkCalendar> cals;
  std::map<int64_t, size_t> cal_index;
  for (const Calendar& c : s.calendars) {
    // A repeated calendar id resolves to the last one, whereas the first project with the id wins
    // below.
    cal_index[c.id] = cals.size();
    cals.push_back(work_calendar_from(c, o.ignore_calendar_exceptions));
  }
  const size_t fallback = cals.size();
  cals.push_back(continuous_calendar());
  const Project* project = nullptr;
  for (const Project& p : s.projects) {
    if (p.id == project_id) {
      project = &p;
      break;
    }
  }
  size_t project_cal = fallback;
  if (project && project->default_calendar_id && cal_index.count(*project->default_calendar_id)) {
    project_cal = cal_index[*project->default_calendar_id];
  }
  std::map<int64_t, int64_t> resource_cal;
  for (const Resource& r : s.resources) {
    if (r.calendar_id) resource_cal[r.id] = *r.calendar_id;
  }

  struct Node {
    const Activity* a;
    size_t cal;
    int64_t dur;
    bool completed;
    int64_t es = 0, ef = 0, ls = 0, lf = 0;
  };
  std::vector<Node> nodes;
  std::map<int64_t, size_t> index;
  for (const Activity& a : s.activities) {
    if (a.project_id != project_id || a.kind == ActivityKind::LevelOfEffort || a.kind == ActivityKind::WbsSummary)
      continue;
    // Order of choice: the primary resource's calendar for resource-dependent work, the activity's
    // own, the project default, and at last the continuous one. An id without a calendar falls
    // through to the next.
    std::optional<size_t> cal;
    if (a.kind == ActivityKind::ResourceDependent && a.primary_resource_id &&
        resource_cal.count(*a.primary_resource_id) && cal_index.count(resource_cal[*a.primary_resource_id])) {
      cal = cal_index[resource_cal[*a.primary_resource_id]];
    }
    if (!cal) cal = a.calendar_id && cal_index.count(*a.calendar_id) ? cal_index[*a.calendar_id] : project_cal;
    double hours = a.remaining_duration_hrs;
    if (overrides && overrides->count(a.id)) hours = overrides->at(a.id);
    int64_t dur = 0;
    if (a.kind != ActivityKind::StartMilestone && a.kind != ActivityKind::FinishMilestone) {
      // A NaN or negative duration counts as 0, and an override cannot give a milestone a
      // duration.
      dur = hours_to_minutes(std::isnan(hours) || hours < 0 ? 0.0 : hours);
    }
    // With a repeated id the later activity takes the links; the earlier one stays as a node
    // without any.
    index[a.id] = nodes.size();
    nodes.push_back(Node{&a, *cal, dur, a.status == ActivityStatus::Completed});
  }
  struct Edge {
    size_t p, s;
    const Relationship* r;
  };
  std::vector<Edge> edges;
  std::set<std::tuple<size_t, size_t, int>> keys;
  for (const Relationship& r : s.relationships) {
    if (!index.count(r.predecessor_id) || !index.count(r.successor_id)) continue;
    const size_t p = index[r.predecessor_id], q = index[r.successor_id];
    // Per pair and kind the first link stands, with its lag; FS and SS between the same pair both
    // stay.
    if (!keys.insert({p, q, static_cast<int>(r.kind)}).second) continue;
    edges.push_back(Edge{p, q, &r});
  }
  const size_t n = nodes.size();
  std::vector<std::vector<size_t>> preds(n), succs(n);
  for (size_t e = 0; e < edges.size(); ++e) {
    preds[edges[e].s].push_back(e);
    succs[edges[e].p].push_back(e);
  }
  std::vector<size_t> order, open(n);
  std::deque<size_t> queue;
  for (size_t i = 0; i < n; ++i) {
    // Counts links, not distinct predecessors, so two links from one predecessor must both be
    // released. An activity linked to itself never reaches zero.
    open[i] = preds[i].size();
    if (open[i] == 0) queue.push_back(i);
  }
  while (!queue.empty()) {
    const size_t i = queue.front();
    queue.pop_front();
    order.push_back(i);
    for (size_t e : succs[i]) {
      if (--open[edges[e].s] == 0) queue.push_back(edges[e].s);
    }
  }
  std::vector<bool> scheduled(n, false);
  for (size_t i : order) scheduled[i] = true;

  auto lag_cal = [&](const Edge& e) -> const WorkCalendar& {
    switch (o.lag_calendar) {
      case LagCalendar::Predecessor:
        return cals[nodes[e.p].cal];
      case LagCalendar::Successor:
        return cals[nodes[e.s].cal];
      case LagCalendar::TwentyFourHour:
        return cals[fallback];
      case LagCalendar::ProjectDefault:
        return cals[project_cal];
    }
    return cals[fallback];
  };
  auto m = [](const std::optional<LocalDateTime>& t) { return datetime_to_minutes(*t); };
  const bool retained = o.retained_logic && !o.progress_override;
  const int64_t dd = o.data_date;
  // Completed work with a predecessor that is not completed stays in the logic under retained logic.
  std::vector<bool> held(n, false);
  for (size_t i : order) {
    if (!retained || !nodes[i].completed) continue;
    // Only direct predecessors count: a completed predecessor does not hold its successor, even if
    // it is held itself.
    for (size_t e : preds[i]) held[i] = held[i] || !nodes[edges[e].p].completed;
  }

  for (size_t i : order) {
    Node& a = nodes[i];
    const WorkCalendar& c = cals[a.cal];
    const int64_t d = a.dur;
    if (held[i]) {  // nothing left: dated by its unfinished predecessors alone, start and finish links alike
      a.es = dd;
      for (size_t e : preds[i]) {
        const Node& p = nodes[edges[e].p];
        if (p.completed) continue;
        const RelationshipKind k = edges[e].r->kind;
        const int64_t base = (k == RelationshipKind::FS || k == RelationshipKind::FF) ? p.ef : p.es;
        a.es = std::max(a.es, add_working_minutes(lag_cal(edges[e]), base, hours_to_minutes(edges[e].r->lag_hrs)));
      }
      a.ef = a.es;
      continue;
    }
    if (a.completed) {
      a.es = a.a->actual_start ? m(a.a->actual_start) : dd;
      a.ef = a.a->actual_finish ? m(a.a->actual_finish) : a.es;
      continue;
    }
    std::optional<int64_t> sb, fb;
    auto later = [](std::optional<int64_t>& b, int64_t v) { b = b ? std::max(*b, v) : v; };
    for (size_t e : preds[i]) {
      const Node& p = nodes[edges[e].p];
      const int64_t lag = hours_to_minutes(edges[e].r->lag_hrs);
      switch (edges[e].r->kind) {
        case RelationshipKind::FS:
          later(sb, add_working_minutes(lag_cal(edges[e]), p.ef, lag));
          break;
        case RelationshipKind::SS:
          later(sb, add_working_minutes(lag_cal(edges[e]), p.es, lag));
          break;
        case RelationshipKind::FF:
          later(fb, add_working_minutes(lag_cal(edges[e]), p.ef, lag));
          break;
        case RelationshipKind::SF:
          later(fb, add_working_minutes(lag_cal(edges[e]), p.es, lag));
          break;
      }
    }
    if (a.a->actual_start) {
      a.es = m(a.a->actual_start);
      // Remaining work resumes at the data date. Under retained logic only FS links from
      // unfinished work push it later; otherwise none do.
      int64_t r = dd;
      if (retained) {
        for (size_t e : preds[i]) {
          const Node& p = nodes[edges[e].p];
          if (edges[e].r->kind == RelationshipKind::FS && !p.completed) {
            r = std::max(r, add_working_minutes(lag_cal(edges[e]), p.ef, hours_to_minutes(edges[e].r->lag_hrs)));
          }
        }
      }
      r = snap_forward_to_work(c, r);
      a.ef = d > 0 ? add_working_minutes(c, r, d) : r;
      // A finish bound stretches the finish but lands on working time at or before it: from
      // Thursday 16:00, a bound of Saturday 10:00 on a weekday calendar gives Friday 16:00.
      // Unstarted work moves forward to Monday instead.
      if (retained && fb && *fb > a.ef) a.ef = std::max(a.ef, snap_backward_to_work(c, *fb));
      continue;
    }
    int64_t x = sb ? std::max(*sb, dd) : dd;
    if (o.project_start) x = std::max(x, *o.project_start);
    // A finish bound becomes a start bound by counting the duration back: Wednesday 16:00 less 16
    // hours in 8-hour days puts the start at Tuesday 08:00.
    if (fb) x = std::max(x, subtract_working_minutes(c, *fb, d));
    std::optional<int64_t> ms, mf;
    for (const auto* k : {&a.a->primary_constraint, &a.a->secondary_constraint}) {
      if (!k->has_value() || !(*k)->date) continue;
      const int64_t t = m((*k)->date);
      switch ((*k)->kind) {
        case ConstraintKind::StartOn:
        case ConstraintKind::StartOnOrAfter:
          x = std::max(x, t);
          break;
        case ConstraintKind::FinishOn:
        case ConstraintKind::FinishOnOrAfter:
          x = std::max(x, subtract_working_minutes(c, t, d));
          break;
        case ConstraintKind::MandatoryStart:
          ms = t;
          break;
        case ConstraintKind::MandatoryFinish:
          mf = t;
          break;
        // The on-or-before kinds limit late dates only and wait for the backward pass.
        default:
          break;
      }
    }
    // A mandatory date overrides links and the data date, so slack can turn negative; a mandatory
    // start wins over a mandatory finish. The start is kept even outside working time, with work
    // counted from the next working moment.
    if (ms) {
      a.es = *ms;
      a.ef = d > 0 ? add_working_minutes(c, snap_forward_to_work(c, *ms), d) : *ms;
    } else if (mf) {
      a.es = subtract_working_minutes(c, *mf, d);
      a.ef = *mf;
    } else if (d > 0) {
      a.es = snap_forward_to_work(c, x);
      a.ef = add_working_minutes(c, a.es, d);
      if (fb && *fb > a.ef) a.ef = snap_backward_to_work(c, *fb) == *fb ? *fb : snap_forward_to_work(c, *fb);
    } else if (a.a->kind == ActivityKind::FinishMilestone) {
      // A finish milestone may stand at the end of a shift: Friday 16:00 stays, where a start
      // milestone would move to Monday 08:00.
      a.es = a.ef = snap_backward_to_work(c, x) == x ? x : snap_forward_to_work(c, x);
    } else {
      a.es = a.ef = snap_forward_to_work(c, x);
    }
  }
  int64_t finish = dd;
  // The first finish replaces the data date rather than competing with it, so a project whose work
  // all ended earlier finishes before its data date.
  for (size_t k = 0; k < order.size(); ++k) finish = k == 0 ? nodes[order[k]].ef : std::max(finish, nodes[order[k]].ef);
  // A deadline before the calculated finish can make floats negative; the longest path still uses
  // the calculated finish.
  const int64_t backward_start = o.must_finish_by.value_or(finish);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Node& a = nodes[*it];
    const WorkCalendar& c = cals[a.cal];
    const int64_t d = held[*it] ? 0 : a.dur;  // held work has nothing left
    int64_t lfb = backward_start;
    std::optional<int64_t> lsb;
    for (size_t e : succs[*it]) {
      const Node& q = nodes[edges[e].s];
      // Completed successors set no late dates, except held ones, which still bind unfinished
      // predecessors.
      if (!scheduled[edges[e].s] || (q.completed && !(held[edges[e].s] && !a.completed))) continue;
      const int64_t lag = hours_to_minutes(edges[e].r->lag_hrs);
      switch (edges[e].r->kind) {
        case RelationshipKind::FS:
          lfb = std::min(lfb, subtract_working_minutes(lag_cal(edges[e]), q.ls, lag));
          break;
        case RelationshipKind::FF:
          lfb = std::min(lfb, subtract_working_minutes(lag_cal(edges[e]), q.lf, lag));
          break;
        case RelationshipKind::SS: {
          const int64_t v = subtract_working_minutes(lag_cal(edges[e]), q.ls, lag);
          lsb = lsb ? std::min(*lsb, v) : v;
          break;
        }
        case RelationshipKind::SF: {
          const int64_t v = subtract_working_minutes(lag_cal(edges[e]), q.lf, lag);
          lsb = lsb ? std::min(*lsb, v) : v;
          break;
        }
      }
    }
    int64_t lf = lfb;
    if (lsb) lf = std::min(lf, add_working_minutes(c, *lsb, d));
    for (const auto* k : {&a.a->primary_constraint, &a.a->secondary_constraint}) {
      if (a.completed || !k->has_value() || !(*k)->date) continue;
      const int64_t t = m((*k)->date);
      switch ((*k)->kind) {
        case ConstraintKind::StartOn:
        case ConstraintKind::StartOnOrBefore:
        case ConstraintKind::MandatoryStart:
          lf = std::min(lf, add_working_minutes(c, t, d));
          break;
        case ConstraintKind::FinishOn:
        case ConstraintKind::FinishOnOrBefore:
        case ConstraintKind::MandatoryFinish:
          lf = std::min(lf, t);
          break;
        default:
          break;
      }
    }
    // Snapping back would move a start milestone from Monday 08:00 to Friday 16:00, so one already
    // on working time stays.
    if (!(a.a->kind == ActivityKind::StartMilestone && lf == snap_forward_to_work(c, lf)))
      lf = snap_backward_to_work(c, lf);
    a.lf = lf;
    a.ls = d > 0 ? subtract_working_minutes(c, lf, d) : lf;
    // A start bound holds the start at the latest working moment at or before it.
    if (d > 0 && lsb) {
      // For 8 hours and a bound of Saturday 10:00, the late finish is at most Monday 16:00 and
      // counting back gives Monday 08:00, after the bound; this pulls the late start to Friday
      // 16:00.
      a.ls = std::min(a.ls, snap_forward_to_work(c, *lsb) == *lsb ? *lsb : snap_backward_to_work(c, *lsb));
    }
  }

  // Smallest slack over all links between two activities, in minutes. It is filled for completed
  // successors too, since the at() lookups below would throw on a missing pair.
  std::map<std::pair<size_t, size_t>, int64_t> pair_slack;
  CpmResult r;
  r.project_id = project_id;
  r.data_date = minutes_to_datetime(dd);
  if (!order.empty()) r.project_finish = minutes_to_datetime(finish);
  for (size_t p : order) {
    for (size_t e : succs[p]) {
      const size_t q = edges[e].s;
      if (!scheduled[q]) continue;
      const RelationshipKind k = edges[e].r->kind;
      const int64_t base = (k == RelationshipKind::FS || k == RelationshipKind::FF) ? nodes[p].ef : nodes[p].es;
      const int64_t target = (k == RelationshipKind::FS || k == RelationshipKind::SS) ? nodes[q].es : nodes[q].ef;
      const int64_t imposed = add_working_minutes(lag_cal(edges[e]), base, hours_to_minutes(edges[e].r->lag_hrs));
      // Measured on the successor's calendar: imposed Monday 16:00 against a target of Tuesday
      // 16:00 is 480 minutes, or 8 hours.
      const int64_t slack = working_minutes_between(cals[nodes[q].cal], imposed, target);
      auto [it, fresh] = pair_slack.try_emplace({p, q}, slack);
      if (!fresh) it->second = std::min(it->second, slack);
      if (!nodes[q].completed) {
        // Once the successor has started, only links to its finish can drive it.
        const bool drives =
            slack <= 0 && (!nodes[q].a->actual_start || k == RelationshipKind::FF || k == RelationshipKind::SF);
        r.links.push_back(CpmLinkResult{.predecessor_id = nodes[p].a->id,
                                        .successor_id = nodes[q].a->id,
                                        .lag_hrs = edges[e].r->lag_hrs,
                                        .slack_hrs = minutes_to_hours(slack),
                                        .kind = k,
                                        .driving = drives});
      }
    }
  }
  std::set<size_t> longest;
  std::vector<size_t> stack;
  for (size_t i : order) {
    // Starts from all unfinished activities that end at the project finish and follows tight pairs
    // backward. insert reports whether the activity is new, so it is stacked once. If only
    // completed work reaches the finish, the set is empty.
    if (!nodes[i].completed && nodes[i].ef == finish && longest.insert(i).second) stack.push_back(i);
  }
  while (!stack.empty()) {
    const size_t i = stack.back();
    stack.pop_back();
    for (size_t e : preds[i]) {
      const size_t p = edges[e].p;
      if ((!nodes[p].completed || held[p]) && pair_slack.at({p, i}) <= 0 && longest.insert(p).second)
        stack.push_back(p);
    }
  }
  const int64_t threshold = hours_to_minutes(o.critical_float_hrs);
  // Results follow the schedule's order, not the dependency order, and include unscheduled
  // activities with only their id filled in.
  for (size_t i = 0; i < n; ++i) {
    const Node& a = nodes[i];
    CpmActivityResult x;
    x.activity_id = a.a->id;
    if (scheduled[i]) {
      x.scheduled = true;
      if (held[i]) {  // held work shows its actual dates
        const int64_t start = a.a->actual_start ? m(a.a->actual_start) : dd;
        x.early_start = minutes_to_datetime(start);
        x.early_finish = minutes_to_datetime(a.a->actual_finish ? m(a.a->actual_finish) : start);
      } else {
        x.early_start = minutes_to_datetime(a.es);
        x.early_finish = minutes_to_datetime(a.ef);
      }
      if (!a.completed) {
        const WorkCalendar& c = cals[a.cal];
        const int64_t ff = working_minutes_between(c, a.ef, a.lf);
        // The start of begun work is fixed, so its start float is the finish float.
        const int64_t sf = a.a->actual_start ? ff : working_minutes_between(c, a.es, a.ls);
        const int64_t tf = o.float_type == FloatType::Finish  ? ff
                           : o.float_type == FloatType::Start ? sf
                                                              : std::min(ff, sf);
        // Free float starts from total float, so successors can only lower it. Total 16 hours with
        // a slack of 8 gives 8; a negative result is shown as 0.
        int64_t free = tf;
        for (size_t e : succs[i]) {
          const size_t q = edges[e].s;
          if (scheduled[q] && (!nodes[q].completed || held[q])) free = std::min(free, pair_slack.at({i, q}));
        }
        x.late_start = minutes_to_datetime(a.ls);
        x.late_finish = minutes_to_datetime(a.lf);
        x.total_float_hrs = minutes_to_hours(tf);
        x.free_float_hrs = minutes_to_hours(std::max<int64_t>(free, 0));
        x.critical = tf <= threshold;
      }
      for (size_t e : preds[i]) {
        if (pair_slack.at({edges[e].p, i}) <= 0) x.driving_predecessors.push_back(nodes[edges[e].p].a->id);
      }
      x.on_longest_path = longest.count(i) > 0;
    }
    r.activities.push_back(x);
  }
  return r;
}

}  // namespace norvo::cpm::test
