#include "norvo/cpm/pass.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

namespace norvo::cpm {
namespace {

constexpr int64_t kNone = std::numeric_limits<int64_t>::min();  // an empty lower bound
constexpr int64_t kOpen = std::numeric_limits<int64_t>::max();  // an empty upper bound

Error date_range_error(int64_t activity_id, bool has_activity) {
  std::string text = "the schedule produces a date outside the supported range";
  if (has_activity) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, activity_id);
    text += " (activity ";
    text.append(buf, end);
    text += ")";
  }
  return Error(std::move(text));
}

void forward(const CpmNetwork& net, std::span<const int64_t> durations, CpmPass& p) {
  const CpmOptions& o = net.options;
  const int64_t dd = o.data_date;
  const bool retained = o.retained_logic && !o.progress_override;
  for (uint32_t i : net.order) {
    const NetworkActivity& a = net.activities[i];
    const PreparedCalendar& cal = net.calendars[a.calendar];
    const int64_t d = durations[i];
    if (a.completed) {
      p.early_start[i] = a.has_actual_start ? a.actual_start : dd;
      p.early_finish[i] = a.has_actual_finish ? a.actual_finish : p.early_start[i];
      continue;
    }
    int64_t start_bound = kNone, finish_bound = kNone;
    bool has_finish_bound = false;
    int64_t resume = dd;
    for (uint32_t k = net.pred_begin[i]; k < net.pred_begin[i + 1]; ++k) {
      const NetworkLink& l = net.links[net.pred_links[k]];
      const PreparedCalendar& lag_cal = net.calendars[l.lag_calendar];
      const uint32_t pr = l.predecessor;
      switch (l.kind) {
        case RelationshipKind::FS: {
          const int64_t v = lag_cal.add(p.early_finish[pr], l.lag);
          start_bound = std::max(start_bound, v);
          if (retained && !net.activities[pr].completed) resume = std::max(resume, v);
          break;
        }
        case RelationshipKind::SS: start_bound = std::max(start_bound, lag_cal.add(p.early_start[pr], l.lag)); break;
        case RelationshipKind::FF:
          finish_bound = std::max(finish_bound, lag_cal.add(p.early_finish[pr], l.lag));
          has_finish_bound = true;
          break;
        case RelationshipKind::SF:
          finish_bound = std::max(finish_bound, lag_cal.add(p.early_start[pr], l.lag));
          has_finish_bound = true;
          break;
      }
    }

    if (a.has_actual_start) {
      p.early_start[i] = a.actual_start;
      const int64_t r = cal.snap_forward(resume);
      int64_t ef = d > 0 ? cal.add(r, d) : std::max(cal.snap_backward(r), std::min(r, dd));
      if (retained && has_finish_bound && finish_bound > ef) ef = std::max(ef, cal.snap_backward(finish_bound));
      p.early_finish[i] = ef;
      continue;
    }

    int64_t x = std::max(start_bound, dd);
    if (o.project_start) x = std::max(x, *o.project_start);
    if (has_finish_bound) x = std::max(x, cal.subtract(finish_bound, d));
    bool has_mandatory_start = false, has_mandatory_finish = false;
    int64_t mandatory_start = 0, mandatory_finish = 0;
    for (uint8_t c = 0; c < a.constraint_count; ++c) {
      const NetworkConstraint& k = a.constraints[c];
      switch (k.kind) {
        case ConstraintKind::StartOn:
        case ConstraintKind::StartOnOrAfter: x = std::max(x, k.date); break;
        case ConstraintKind::FinishOn:
        case ConstraintKind::FinishOnOrAfter: x = std::max(x, cal.subtract(k.date, d)); break;
        case ConstraintKind::MandatoryStart:
          has_mandatory_start = true;
          mandatory_start = k.date;
          break;
        case ConstraintKind::MandatoryFinish:
          has_mandatory_finish = true;
          mandatory_finish = k.date;
          break;
        default: break;
      }
    }
    if (has_mandatory_start) {
      p.early_start[i] = mandatory_start;
      p.early_finish[i] = d > 0 ? cal.add(cal.snap_forward(mandatory_start), d) : mandatory_start;
    } else if (has_mandatory_finish) {
      p.early_start[i] = cal.subtract(mandatory_finish, d);
      p.early_finish[i] = mandatory_finish;
    } else if (d > 0) {
      const int64_t es = cal.snap_forward(x);
      int64_t ef = cal.add(es, d);
      if (has_finish_bound && finish_bound > ef) {
        ef = cal.snap_backward(finish_bound) == finish_bound ? finish_bound : cal.snap_forward(finish_bound);
      }
      p.early_start[i] = es;
      p.early_finish[i] = ef;
    } else if (a.kind == ActivityKind::FinishMilestone) {
      const int64_t t = cal.snap_backward(x) == x ? x : cal.snap_forward(x);
      p.early_start[i] = p.early_finish[i] = t;
    } else {
      p.early_start[i] = p.early_finish[i] = cal.snap_forward(x);
    }
  }
}

void backward(const CpmNetwork& net, std::span<const int64_t> durations, CpmPass& p) {
  const int64_t backward_start = net.options.must_finish_by.value_or(p.project_finish);
  for (auto it = net.order.rbegin(); it != net.order.rend(); ++it) {
    const uint32_t i = *it;
    const NetworkActivity& a = net.activities[i];
    if (a.completed) continue;  // its late dates are never shown, nor used by its predecessors
    const PreparedCalendar& cal = net.calendars[a.calendar];
    const int64_t d = durations[i];
    int64_t finish_bound = backward_start, start_bound = kOpen;
    bool has_start_bound = false;
    for (uint32_t k = net.succ_begin[i]; k < net.succ_begin[i + 1]; ++k) {
      const NetworkLink& l = net.links[net.succ_links[k]];
      const uint32_t s = l.successor;
      if (!net.scheduled[s] || net.activities[s].completed) continue;
      const PreparedCalendar& lag_cal = net.calendars[l.lag_calendar];
      switch (l.kind) {
        case RelationshipKind::FS: finish_bound = std::min(finish_bound, lag_cal.subtract(p.late_start[s], l.lag)); break;
        case RelationshipKind::FF: finish_bound = std::min(finish_bound, lag_cal.subtract(p.late_finish[s], l.lag)); break;
        case RelationshipKind::SS:
          start_bound = std::min(start_bound, lag_cal.subtract(p.late_start[s], l.lag));
          has_start_bound = true;
          break;
        case RelationshipKind::SF:
          start_bound = std::min(start_bound, lag_cal.subtract(p.late_finish[s], l.lag));
          has_start_bound = true;
          break;
      }
    }
    int64_t lf = finish_bound;
    if (has_start_bound) lf = std::min(lf, cal.add(start_bound, d));
    for (uint8_t c = 0; c < a.constraint_count; ++c) {
      const NetworkConstraint& k = a.constraints[c];
      switch (k.kind) {
        case ConstraintKind::StartOn:
        case ConstraintKind::StartOnOrBefore:
        case ConstraintKind::MandatoryStart: lf = std::min(lf, cal.add(k.date, d)); break;
        case ConstraintKind::FinishOn:
        case ConstraintKind::FinishOnOrBefore:
        case ConstraintKind::MandatoryFinish: lf = std::min(lf, k.date); break;
        default: break;
      }
    }
    if (!(a.kind == ActivityKind::StartMilestone && lf == cal.snap_forward(lf))) lf = cal.snap_backward(lf);
    p.late_finish[i] = lf;
    p.late_start[i] = d > 0 ? cal.subtract(lf, d) : lf;
  }
}

void measure(const CpmNetwork& net, CpmPass& p) {
  std::fill(p.pair_slack.begin(), p.pair_slack.end(), kOpen);
  for (uint32_t pr : net.order) {
    for (uint32_t k = net.succ_begin[pr]; k < net.succ_begin[pr + 1]; ++k) {
      const uint32_t li = net.succ_links[k];
      const NetworkLink& l = net.links[li];
      const uint32_t s = l.successor;
      if (!net.scheduled[s]) continue;
      const bool from_finish = l.kind == RelationshipKind::FS || l.kind == RelationshipKind::FF;
      const bool to_start = l.kind == RelationshipKind::FS || l.kind == RelationshipKind::SS;
      const int64_t imposed =
          net.calendars[l.lag_calendar].add(from_finish ? p.early_finish[pr] : p.early_start[pr], l.lag);
      const int64_t target = to_start ? p.early_start[s] : p.early_finish[s];
      const NetworkActivity& sa = net.activities[s];
      const int64_t slack = net.calendars[sa.calendar].between(imposed, target);
      p.link_slack[li] = slack;
      p.pair_slack[l.pair] = std::min(p.pair_slack[l.pair], slack);
      p.link_driving[li] = slack <= 0 && (!sa.has_actual_start || !to_start);
    }
  }

  const int64_t threshold = hours_to_minutes(net.options.critical_float_hrs);
  const FloatType type = net.options.float_type;
  for (uint32_t i : net.order) {
    const NetworkActivity& a = net.activities[i];
    if (a.completed) {
      p.critical[i] = 0;
      continue;
    }
    const PreparedCalendar& cal = net.calendars[a.calendar];
    const int64_t finish_float = cal.between(p.early_finish[i], p.late_finish[i]);
    const int64_t start_float =
        a.has_actual_start ? finish_float : cal.between(p.early_start[i], p.late_start[i]);
    const int64_t total = type == FloatType::Finish  ? finish_float
                          : type == FloatType::Start ? start_float
                                                     : std::min(finish_float, start_float);
    int64_t free = total;
    for (uint32_t k = net.succ_begin[i]; k < net.succ_begin[i + 1]; ++k) {
      const NetworkLink& l = net.links[net.succ_links[k]];
      if (!net.scheduled[l.successor] || net.activities[l.successor].completed) continue;
      free = std::min(free, p.pair_slack[l.pair]);
    }
    p.total_float[i] = total;
    p.free_float[i] = std::max<int64_t>(free, 0);
    p.critical[i] = total <= threshold;
  }

  // The longest path: back from the activities that finish last, over links without slack.
  std::fill(p.on_longest_path.begin(), p.on_longest_path.end(), 0);
  size_t top = 0;
  for (uint32_t i : net.order) {
    if (!net.activities[i].completed && p.early_finish[i] == p.project_finish) {
      p.on_longest_path[i] = 1;
      p.stack[top++] = i;
    }
  }
  while (top > 0) {
    const uint32_t i = p.stack[--top];
    for (uint32_t k = net.pred_begin[i]; k < net.pred_begin[i + 1]; ++k) {
      const NetworkLink& l = net.links[net.pred_links[k]];
      const uint32_t pr = l.predecessor;
      if (p.on_longest_path[pr] || net.activities[pr].completed || p.pair_slack[l.pair] > 0) continue;
      p.on_longest_path[pr] = 1;
      p.stack[top++] = pr;
    }
  }
}

}  // namespace

CpmPass::CpmPass(const CpmNetwork& network) {
  const size_t n = network.size();
  early_start.assign(n, 0);
  early_finish.assign(n, 0);
  late_start.assign(n, 0);
  late_finish.assign(n, 0);
  total_float.assign(n, 0);
  free_float.assign(n, 0);
  critical.assign(n, 0);
  on_longest_path.assign(n, 0);
  link_slack.assign(network.links.size(), 0);
  link_driving.assign(network.links.size(), 0);
  pair_slack.assign(network.pair_count, 0);
  stack.assign(n, 0);
}

Status run_pass(const CpmNetwork& net, std::span<const int64_t> durations, CpmPass& p) {
  if (durations.size() != net.size() || p.early_start.size() != net.size() ||
      p.link_slack.size() != net.links.size() || p.pair_slack.size() != net.pair_count) {
    return Error("the pass does not belong to this network");
  }
  if (!stamp_in_range(net.options.data_date)) return date_range_error(0, false);
  forward(net, durations, p);
  p.project_finish = net.options.data_date;
  if (!net.order.empty()) {
    p.project_finish = p.early_finish[net.order.front()];
    for (uint32_t i : net.order) p.project_finish = std::max(p.project_finish, p.early_finish[i]);
  }
  for (uint32_t i : net.order) {
    if (!stamp_in_range(p.early_start[i]) || !stamp_in_range(p.early_finish[i])) {
      return date_range_error(net.activities[i].id, true);
    }
  }
  backward(net, durations, p);
  for (uint32_t i : net.order) {
    if (net.activities[i].completed) continue;
    if (!stamp_in_range(p.late_start[i]) || !stamp_in_range(p.late_finish[i])) {
      return date_range_error(net.activities[i].id, true);
    }
  }
  measure(net, p);
  return ok_status();
}

CpmResult pass_result(const CpmNetwork& net, const CpmPass& p, double elapsed_ms) {
  CpmResult r;
  r.project_id = net.project_id;
  r.data_date = minutes_to_datetime(net.options.data_date);
  if (!net.order.empty()) r.project_finish = minutes_to_datetime(p.project_finish);
  r.activities.resize(net.size());
  for (uint32_t i = 0; i < net.size(); ++i) {
    const NetworkActivity& a = net.activities[i];
    CpmActivityResult& out = r.activities[i];
    out.activity_id = a.id;
    if (!net.scheduled[i]) continue;
    out.scheduled = true;
    out.early_start = minutes_to_datetime(p.early_start[i]);
    out.early_finish = minutes_to_datetime(p.early_finish[i]);
    if (!a.completed) {
      out.late_start = minutes_to_datetime(p.late_start[i]);
      out.late_finish = minutes_to_datetime(p.late_finish[i]);
      out.total_float_hrs = minutes_to_hours(p.total_float[i]);
      out.free_float_hrs = minutes_to_hours(p.free_float[i]);
      out.critical = p.critical[i] != 0;
    }
    for (uint32_t k = net.pred_begin[i]; k < net.pred_begin[i + 1]; ++k) {
      const NetworkLink& l = net.links[net.pred_links[k]];
      if (p.pair_slack[l.pair] <= 0) out.driving_predecessors.push_back(net.activities[l.predecessor].id);
    }
    out.on_longest_path = p.on_longest_path[i] != 0;
  }
  r.links.reserve(net.result_links.size());
  for (uint32_t li : net.result_links) {
    const NetworkLink& l = net.links[li];
    r.links.push_back(CpmLinkResult{net.activities[l.predecessor].id, net.activities[l.successor].id, l.kind,
                                    l.lag_hrs, minutes_to_hours(p.link_slack[li]), p.link_driving[li] != 0});
  }
  r.warnings = net.warnings;
  r.elapsed_ms = elapsed_ms;
  return r;
}

}  // namespace norvo::cpm
