#include <algorithm>
#include <vector>

#include "norvo/cpm/pass.hpp"
#include "pass_parts.hpp"

namespace norvo::cpm {
namespace {

using namespace detail::pass_parts;

// The slack of every link into i, from the early dates of a pass: working minutes on its calendar from the
// date the link imposes to the date it bounds. With counts, the smallest slack into work that is not
// completed goes to each predecessor's least slack (its free float's bound).
void link_slacks(const CpmNetwork& net, uint32_t i, bool counts, const detail::PassArrays& p, LinkMeasures& m) {
  const PreparedCalendar& cal = net.calendars[net.calendar_of[i]];
  const DatePair early_work = p.early_work[i];
  for (uint32_t k = net.pred_begin[i]; k < net.pred_begin[i + 1]; ++k) {
    const NetworkLink& l = net.in_links[k];
    const uint32_t pr = l.predecessor;
    const unsigned kind = static_cast<unsigned>(l.kind);  // FS, SS, FF, SF
    const bool from_finish = !(kind & 1);
    const bool to_start = !(kind & 2);
    const int64_t w_from = from_finish ? p.early_work[pr].finish : p.early_work[pr].start;
    const int64_t w_target = to_start ? early_work.start : early_work.finish;
    // On one calendar with both positions known, the slack is their difference.
    const int64_t w_imposed = (l.calendars & kLagShortOnOneCalendar) ? shifted_work_short(cal.total(), w_from, l.lag)
                              : (l.calendars & (kLagOnPredecessorCalendar | kLagOnSuccessorCalendar)) ==
                                      (kLagOnPredecessorCalendar | kLagOnSuccessorCalendar)
                                  ? shifted_work(cal.total(), w_from, l.lag)
                                  : kUnknownWork;
    int64_t slack;
    if (w_imposed != kUnknownWork && w_target != kUnknownWork) {
      slack = w_target - w_imposed;
    } else {
      const int64_t base = from_finish ? p.early_finish(pr) : p.early_start(pr);
      const int64_t imposed = shifted(net.calendars[l.lag_calendar], base,
                                      (l.calendars & kLagOnPredecessorCalendar) ? w_from : kUnknownWork, l.lag);
      // The stamps only here: from positions each is a lookup in the calendar's tables.
      const int64_t target = to_start ? p.early_start(i) : p.early_finish(i);
      const PreparedCalendar::Positions& pos = p.calendars[net.calendar_of[i]];
      slack = count_between(cal, imposed, work_of(pos, imposed), target,
                            w_target != kUnknownWork ? w_target : work_of(pos, target));
    }
    m.link_slack[k] = slack;
    if (counts) m.least_slack[pr] = std::min(m.least_slack[pr], slack);
  }
}
constexpr size_t kLinksAhead = 16;

// In a large network the calendar tables lie out of cache, and the dates of activity i are four lookups
// there: they are asked for this many activities ahead.
constexpr size_t kDatesAhead = 8;
void prefetch_dates(const detail::PassArrays& p, uint32_t i) {
  const PreparedCalendar::Positions& cal = p.calendars[p.calendar_of[i]];
  const uint8_t f = p.derived[i];
  const DatePair e = p.early_work[i], l = p.late_work[i];
  if (f & detail::kStartFromPosition) cal.prefetch_start_of(e.start);
  if (f & detail::kFinishFromPosition) cal.prefetch_start_of(e.finish - 1);
  if (f & detail::kLateFromPositions) {
    cal.prefetch_start_of(l.start);
    cal.prefetch_start_of(l.finish - 1);
  }
}
}  // namespace

Status measure_links(const CpmNetwork& net, const CpmPass& pass, LinkMeasures& m) {
  const detail::PassArrays& p = pass.a_;
  if (p.early.size() != net.size() || p.link_count != net.in_links.size()) {
    return Error("the pass does not belong to this network");
  }
  const size_t n = net.size();
  m.link_slack.resize(net.in_links.size());
  m.free_float.resize(n);
  m.on_longest_path.assign(n, 0);
  m.least_slack.assign(n, kOpen);
  m.stack.resize(n);
  // Completed work held in logic counts towards its predecessors' free float, as work that is not completed.
  for (uint32_t i : net.order) {
    link_slacks(net, i, (net.state[i] & (kStateCompleted | kStateHeldInLogic)) != kStateCompleted, p, m);
  }
  // The longest path: back from the activities that finish last, over links without slack. A finish dated
  // from a position can be the project's finish only at the position the project's finish has on its
  // calendar; only those are looked up as stamps.
  std::vector<int64_t> finish_work(p.calendars.size());
  for (size_t c = 0; c < p.calendars.size(); ++c) finish_work[c] = work_of(p.calendars[c], p.project_finish);
  size_t top = 0;
  for (uint32_t i : net.order) {
    if (net.state[i] & kStateCompleted) continue;
    m.free_float[i] = std::max<int64_t>(std::min(p.total_float[i], m.least_slack[i]), 0);
    const int64_t w = finish_work[net.calendar_of[i]];
    const bool may_finish_last =
        !(p.derived[i] & detail::kFinishFromPosition) || w == kUnknownWork || p.early_work[i].finish == w;
    if (may_finish_last && p.early_finish(i) == p.project_finish) {
      m.on_longest_path[i] = 1;
      m.stack[top++] = i;
    }
  }
  while (top > 0) {
    const uint32_t i = m.stack[--top];
    for (uint32_t k = net.pred_begin[i]; k < net.pred_begin[i + 1]; ++k) {
      const NetworkLink& l = net.in_links[k];
      const uint32_t pr = l.predecessor;
      const bool finished = (net.state[pr] & (kStateCompleted | kStateHeldInLogic)) == kStateCompleted;
      if (m.on_longest_path[pr] || finished || m.link_slack[k] > 0) continue;  // the path runs on through held work
      m.on_longest_path[pr] = 1;
      m.stack[top++] = pr;
    }
  }
  return ok_status();
}

CpmResult pass_result(const CpmNetwork& net, const CpmPass& pass, double elapsed_ms) {
  const detail::PassArrays& p = pass.a_;
  LinkMeasures m;
  (void)measure_links(net, pass, m);  // the pass was run over this network
  CpmResult r;
  r.project_id = net.project_id;
  r.data_date = minutes_to_datetime(net.options.data_date);
  if (!net.order.empty()) r.project_finish = minutes_to_datetime(p.project_finish);
  // Pair slack: the smallest slack of the links of one (predecessor, successor) pair.
  std::vector<int64_t> pair_slack(net.pair_count, kOpen);
  for (uint32_t i : net.order) {
    for (uint32_t k = net.pred_begin[i]; k < net.pred_begin[i + 1]; ++k) {
      int64_t& v = pair_slack[net.in_links[k].pair];
      v = std::min(v, m.link_slack[k]);
    }
  }
  // Each record is made whole where it stands, so a large result is written once, front to back.
  r.activities.reserve(net.size());
  const size_t dates_ahead = constraints_ahead(net) > 0 ? kDatesAhead : 0;
  for (uint32_t i = 0; i < net.size(); ++i) {
    if (dates_ahead > 0 && i + dates_ahead < net.size()) prefetch_dates(p, i + static_cast<uint32_t>(dates_ahead));
    const NetworkActivity& a = net.activities[i];
    CpmActivityResult& out = r.activities.emplace_back();
    out.activity_id = a.id;
    if (!net.scheduled[i]) continue;
    out.scheduled = true;
    const DatePair early = pass.early(i);
    out.early_start = minutes_to_datetime(early.start);
    out.early_finish = minutes_to_datetime(early.finish);
    if (!a.completed) {
      const DatePair late = p.late_dates(i);
      out.late_start = minutes_to_datetime(late.start);
      out.late_finish = minutes_to_datetime(late.finish);
      out.total_float_hrs = minutes_to_hours(p.total_float[i]);
      out.free_float_hrs = minutes_to_hours(m.free_float[i]);
      out.critical = p.critical[i] != 0;
    }
    for (uint32_t k = net.pred_begin[i]; k < net.pred_begin[i + 1]; ++k) {
      const NetworkLink& l = net.in_links[k];
      if (pair_slack[l.pair] <= 0) out.driving_predecessors.push_back(net.activities[l.predecessor].id);
    }
    out.on_longest_path = m.on_longest_path[i] != 0;
  }
  r.links.reserve(net.result_links.size());
  // The links are listed far from where they are kept, and their ends' records further still: in a large
  // network each is asked for ahead: the link first, its ends once the link is in cache, and its slack.
  const size_t links = net.result_links.size();
  const size_t ahead = constraints_ahead(net) > 0 ? kLinksAhead : 0;
  for (size_t j = 0; j < links; ++j) {
    if (ahead > 0 && j + 2 * ahead < links) __builtin_prefetch(&net.in_links[net.result_links[j + 2 * ahead]]);
    if (ahead > 0 && j + ahead < links) {
      const NetworkLink& next = net.in_links[net.result_links[j + ahead]];
      __builtin_prefetch(&net.activities[next.predecessor].id);
      __builtin_prefetch(&net.activities[next.successor].id);
      __builtin_prefetch(&net.link_lag_hrs[next.index]);
      __builtin_prefetch(&m.link_slack[net.result_links[j + ahead]]);
    }
    const uint32_t li = net.result_links[j];
    const NetworkLink& l = net.in_links[li];
    const int64_t slack = m.link_slack[li];
    // A started successor is never driven from its start.
    const bool to_start = l.kind == RelationshipKind::FS || l.kind == RelationshipKind::SS;
    const bool driving = slack <= 0 && (!(net.state[l.successor] & kStateStarted) || !to_start);
    r.links.push_back(CpmLinkResult{.predecessor_id = net.activities[l.predecessor].id,
                                    .successor_id = net.activities[l.successor].id,
                                    .lag_hrs = net.link_lag_hrs[l.index],
                                    .slack_hrs = minutes_to_hours(slack),
                                    .kind = l.kind,
                                    .driving = driving});
  }
  r.warnings = net.warnings;
  r.elapsed_ms = elapsed_ms;
  return r;
}
}  // namespace norvo::cpm
