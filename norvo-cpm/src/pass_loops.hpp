#pragma once
// The forward and backward passes over a network whose calendar tables step by kUnit minutes, a day or a
// week (CpmNetwork::by_week). The file that includes this defines kUnit in norvo::cpm's anonymous
// namespace first: each unit's passes are compiled in a file of their own, so that their loops look
// positions up with no test of the unit, and the passes of one unit are built as if the other did not exist.
#include <algorithm>
#include <limits>
#include <optional>

#include "norvo/cpm/pass.hpp"
#include "pass_parts.hpp"

namespace norvo::cpm {
namespace {

using namespace detail::pass_parts;

// start = snap_forward(x), finish = add(start, d) for d > 0.
void start_and_finish(const PreparedCalendar& c, const PreparedCalendar::Positions& pos, int64_t x, int64_t d,
                      int64_t& start, int64_t& finish, int64_t& w_start, int64_t& w_finish) {
  if (pos.direct && pos.covers(x)) {
    const int64_t w = pos.worked_in<kUnit>(x);
    if (w < c.total() && d <= c.total() - w) {
      start = c.start_of(w);
      finish = c.end_of(w + d);
      w_start = w;
      w_finish = w + d;
      return;
    }
  }
  start = c.snap_forward(x);
  finish = c.add(start, d);
  w_start = w_finish = kUnknownWork;
}

// finish = snap_backward(bound), start = subtract(finish, d) (start = finish for d = 0).
void finish_and_start(const PreparedCalendar& c, const PreparedCalendar::Positions& pos, int64_t bound, int64_t d,
                      int64_t& finish, int64_t& start, int64_t& w_finish, int64_t& w_start) {
  if (pos.direct && pos.covers(bound)) {
    const int64_t w = pos.worked_in<kUnit>(bound);
    if (w > 0 && w >= d) {
      finish = c.end_of(w);
      start = d > 0 ? c.start_of(w - d) : finish;
      w_finish = w;
      w_start = w - d;
      return;
    }
  }
  finish = c.snap_backward(bound);
  start = d > 0 ? c.subtract(finish, d) : finish;
  w_finish = w_start = kUnknownWork;
}

// The position on calendar cal that link l into work on it imposes on that work's early start (FS, SS)
// or finish (FF, SF), or kUnknownWork; total is what the forward pass counts cal's positions to (0 where it
// dates nothing from them). Defined with the forward pass.
int64_t imposed_early(const CpmNetwork& net, const detail::PassArrays& p, const DatePair* early_work,
                      const NetworkLink& l, const PreparedCalendar::Positions& cal, int64_t total);

// Whether a bound on the early dates of i at working position v lies after the end of
// working minute v - 1: 1 when one does, 0 when none does, -1 when a bound's date cannot be told from
// positions. The bounds are the finish links, or with all of them also the start links, the data date, the
// project start and the constraints. The positions the links impose are those the forward loop found
// (imposed_early). The loop asks it only where v does not lie inside a period (there both forms are one date).
[[gnu::noinline]] int later_bound_at(const CpmNetwork& net, const detail::PassArrays& p, uint32_t i,
                                     const PreparedCalendar::Positions& cal, int64_t v, bool finish_links_only) {
  if (v <= 0 || v >= cal.total) return -1;
  const int64_t end = cal.end_of(v);
  for (uint32_t k = net.pred_begin[i]; k < net.pred_begin[i + 1]; ++k) {
    const NetworkLink& l = net.in_links[k];
    const unsigned kind = static_cast<unsigned>(l.kind);  // FS, SS, FF, SF
    if ((finish_links_only && !(kind & 2)) || imposed_early(net, p, p.early_work.data(), l, cal, cal.total) != v)
      continue;
    if (!(l.calendars & kLagShortOnOneCalendar)) {  // the stamp the link imposes, as the stamps give it
      const DatePair& pw = p.early_work[l.predecessor];
      const int64_t base = (kind & 1) ? p.early_start(l.predecessor) : p.early_finish(l.predecessor);
      const int64_t w_base =
          (l.calendars & kLagOnPredecessorCalendar) ? ((kind & 1) ? pw.start : pw.finish) : kUnknownWork;
      if (shifted(net.calendars[l.lag_calendar], base, w_base, l.lag) > end) return 1;
      continue;
    }
    if (l.lag < 0) return 1;  // a lead ends at the start of a working minute
    if (l.lag == 0) {
      const int64_t base = (kind & 1) ? p.early_start(l.predecessor) : p.early_finish(l.predecessor);
      if (base > end) return 1;
    }
  }
  if (finish_links_only) return 0;
  const uint32_t c = net.calendar_of[i];
  if (net.work_data_date[c] == v && net.options.data_date > end) return 1;
  if (net.options.project_start && net.work_project_start[c] == v && *net.options.project_start > end) return 1;
  if (net.state[i] & kStateConstrained) {
    const NetworkActivity& a = net.activities[i];
    for (uint8_t k = 0; k < a.constraint_count; ++k) {
      const NetworkConstraint& ct = a.constraints[k];
      if (ct.kind != ConstraintKind::StartOnOrBefore && ct.kind != ConstraintKind::FinishOnOrBefore && ct.work == v &&
          ct.date > end) {
        return 1;
      }
    }
  }
  return 0;
}

// Started work dated in working positions: it resumes at the data date or, under retained logic, after its
// unfinished finish-to-start predecessors, and a retained finish link can hold its finish (the end of the
// working minute before the link's position). Sets its dates and gives true, or gives false when a date
// cannot be told from positions; what it wrote the slow path then writes again.
[[gnu::always_inline]] inline bool started_by_position(const CpmNetwork& net, int64_t d, uint32_t i, uint32_t c,
                                                       const PreparedCalendar::Positions& cal, detail::PassArrays& p) {
  const CpmOptions& o = net.options;
  const int64_t total = cal.total;
  int64_t w = net.work_data_date[c];
  int64_t w_finish_bound = kNone;
  // A position is never negative and kUnknownWork is, so the OR of all of them tells of an unknown one.
  int64_t any = w;
  // Under retained logic its finish links and the finish-to-start links from unfinished work bound it;
  // the other links, and all of them otherwise, leave its dates as they are.
  if (o.retained_logic && !o.progress_override) {
    for (uint32_t k = net.pred_begin[i], end = net.pred_begin[i + 1]; k < end; ++k) {
      const NetworkLink& l = net.in_links[k];
      const unsigned kind = static_cast<unsigned>(l.kind);  // FS, SS, FF, SF
      if (kind == 0 ? (net.state[l.predecessor] & kStateCompleted) != 0 : !(kind & 2)) continue;
      // The position the link imposes, as the forward loop places it for work that has not started.
      const int64_t v = imposed_early(net, p, p.early_work.data(), l, cal, total);
      any |= v;
      if (kind & 2) {
        w_finish_bound = std::max(w_finish_bound, v);
      } else {
        w = std::max(w, v);
      }
    }
  }
  if (any < 0 || w >= total || d > total - w) return false;
  if (w_finish_bound != kNone && w_finish_bound <= 0) return false;
  // A finish bound past its finish holds it at the end of the bound's minute before (end_of rises with the
  // position, and lies past the start of minute w exactly where the bound lies past w).
  int64_t wf = w + d;
  int64_t ef = 0;
  if (w_finish_bound > wf) {
    wf = w_finish_bound;
    ef = cal.end_of(wf);
  } else {
    ef = d > 0 ? cal.end_of(wf) : cal.start_of(w);  // nothing left: it finishes where it resumes
  }
  p.early[i] = DatePair{net.activities[i].actual_start, ef};
  p.derived[i] = 0;
  p.early_work[i] = DatePair{kUnknownWork, wf};  // start float of started work is its finish float
  return true;
}

// A mandatory date of work that has not started sets its dates whatever its links (a mandatory start
// before a mandatory finish; of two of a kind the later in the list). Gives false where it has none.
[[gnu::noinline]] bool mandatory_dates(const CpmNetwork& net, int64_t d, uint32_t i, detail::PassArrays& p) {
  const NetworkActivity& a = net.activities[i];
  bool has_mandatory_start = false, has_mandatory_finish = false;
  int64_t mandatory_start = 0, mandatory_finish = 0;
  for (uint8_t c = 0; c < a.constraint_count; ++c) {
    const NetworkConstraint& k = a.constraints[c];
    if (k.kind == ConstraintKind::MandatoryStart) {
      has_mandatory_start = true;
      mandatory_start = k.date;
    } else if (k.kind == ConstraintKind::MandatoryFinish) {
      has_mandatory_finish = true;
      mandatory_finish = k.date;
    }
  }
  if (!has_mandatory_start && !has_mandatory_finish) return false;
  const uint32_t c = net.calendar_of[i];
  const PreparedCalendar::Positions& pos = p.calendars[c];
  p.derived[i] = 0;
  DatePair& e = p.early[i];
  DatePair& ew = p.early_work[i];
  // From positions where the calendar has them: add(t, d) is the end of working minute worked(t) + d - 1,
  // subtract(t, d) the start of working minute worked(t) - d.
  const int64_t t = has_mandatory_start ? mandatory_start : mandatory_finish;
  if (pos.direct && pos.covers(t)) {
    const int64_t w = pos.worked_in<kUnit>(t);
    if (has_mandatory_start && w < pos.total && d <= pos.total - w) {
      e = DatePair{t, d > 0 ? pos.end_of(w + d) : t};
      ew = DatePair{w, w + d};
      return true;
    }
    if (!has_mandatory_start && w >= d) {
      e = DatePair{d > 0 ? pos.start_of(w - d) : t, t};
      ew = DatePair{w - d, w};
      return true;
    }
  }
  // Elsewhere the stamps.
  const PreparedCalendar& cal = net.calendars[c];
  if (has_mandatory_start && d > 0) {
    int64_t snapped = 0;
    e.start = t;
    start_and_finish(cal, pos, t, d, snapped, e.finish, ew.start, ew.finish);
    return true;
  }
  e = DatePair{has_mandatory_start ? t : cal.subtract(t, d), t};
  ew = DatePair{pos.work_of_in<kUnit>(e.start, kUnknownWork), pos.work_of_in<kUnit>(t, kUnknownWork)};
  return true;
}

// The dates of work that working positions alone cannot give: started work, mandatory dates, finish
// milestones, driving finish links, and dates a calendar cannot tabulate.
[[gnu::noinline]] void slow_dates(const CpmNetwork& net, int64_t d, uint32_t i, detail::PassArrays& p) {
  const CpmOptions& o = net.options;
  const int64_t dd = o.data_date;
  const bool retained = o.retained_logic && !o.progress_override;
  const uint8_t state = net.state[i];
  const PreparedCalendar& cal = net.calendars[net.calendar_of[i]];
  const PreparedCalendar::Positions& pos = p.calendars[net.calendar_of[i]];
  p.derived[i] = 0;
  int64_t& es = p.early[i].start;
  int64_t& ef = p.early[i].finish;
  int64_t& wes = p.early_work[i].start;
  int64_t& wef = p.early_work[i].finish;
  int64_t start_bound = kNone, finish_bound = kNone;
  bool has_finish_bound = false;
  int64_t resume = dd;
  for (uint32_t k = net.pred_begin[i]; k < net.pred_begin[i + 1]; ++k) {
    const NetworkLink& l = net.in_links[k];
    const PreparedCalendar& lag_cal = net.calendars[l.lag_calendar];
    const uint32_t pr = l.predecessor;
    const bool on_pred_cal = l.calendars & kLagOnPredecessorCalendar;
    switch (l.kind) {
      case RelationshipKind::FS: {
        const int64_t v =
            shifted(lag_cal, p.early_finish(pr), on_pred_cal ? p.early_work[pr].finish : kUnknownWork, l.lag);
        start_bound = std::max(start_bound, v);
        if (retained && !(net.state[pr] & kStateCompleted)) resume = std::max(resume, v);
        break;
      }
      case RelationshipKind::SS:
        start_bound = std::max(start_bound, shifted(lag_cal, p.early_start(pr),
                                                    on_pred_cal ? p.early_work[pr].start : kUnknownWork, l.lag));
        break;
      case RelationshipKind::FF:
        finish_bound = std::max(finish_bound, shifted(lag_cal, p.early_finish(pr),
                                                      on_pred_cal ? p.early_work[pr].finish : kUnknownWork, l.lag));
        has_finish_bound = true;
        break;
      case RelationshipKind::SF:
        finish_bound = std::max(finish_bound, shifted(lag_cal, p.early_start(pr),
                                                      on_pred_cal ? p.early_work[pr].start : kUnknownWork, l.lag));
        has_finish_bound = true;
        break;
    }
  }

  if (state & kStateStarted) {
    es = net.activities[i].actual_start;
    wes = kUnknownWork;  // start float of started work is its finish float
    if (d > 0) {
      int64_t r = 0, wr = 0;
      start_and_finish(cal, pos, resume, d, r, ef, wr, wef);
    } else {
      // No work left: it finishes where it would resume, the next working minute of its calendar (a data
      // date in non-working time moves forward, as P6 stores it).
      ef = cal.snap_forward(resume);
      wef = pos.work_of_in<kUnit>(ef, kUnknownWork);
    }
    if (retained && has_finish_bound && finish_bound > ef) {
      const int64_t back = cal.snap_backward(finish_bound);
      if (back > ef) {
        ef = back;
        wef = pos.work_of_in<kUnit>(ef, kUnknownWork);
      }
    }
    return;
  }

  int64_t x = std::max(start_bound, dd);
  if (o.project_start) x = std::max(x, *o.project_start);
  if (has_finish_bound) x = std::max(x, cal.subtract(finish_bound, d));
  const uint8_t constraints = (state & kStateConstrained) ? net.activities[i].constraint_count : 0;
  for (uint8_t c = 0; c < constraints; ++c) {
    const NetworkConstraint& k = net.activities[i].constraints[c];
    switch (k.kind) {
      case ConstraintKind::StartOn:
      case ConstraintKind::StartOnOrAfter:
        x = std::max(x, k.date);
        break;
      case ConstraintKind::FinishOn:
      case ConstraintKind::FinishOnOrAfter:
        x = std::max(x, cal.subtract(k.date, d));
        break;
      default:
        break;
    }
  }
  if (d > 0) {
    start_and_finish(cal, pos, x, d, es, ef, wes, wef);
    if (has_finish_bound && finish_bound > ef) {
      ef = cal.snap_backward(finish_bound) == finish_bound ? finish_bound : cal.snap_forward(finish_bound);
      wef = pos.work_of_in<kUnit>(ef, kUnknownWork);
    }
  } else {
    const int64_t forward_snap = cal.snap_forward(x);
    es = ef = ((state & kStateFinishMilestone) && cal.snap_backward(x) == x) ? x : forward_snap;
    wes = wef = pos.work_of_in<kUnit>(es, kUnknownWork);
  }
}

// The early start (from_start) or finish of pr placed on calendar `to`: to.work_of(p.early_start(pr)) or
// to.work_of(p.early_finish(pr)), a date that positions give going straight from them. w is that date's
// position on pr's calendar (early_work[pr]), as a caller that has read it passes it on.
// The start's flags sit three bits below the finish's (kStartFromPosition and kStartAtPeriodEnd under
// kFinishFromPosition and kFinishAtPeriodStart), so that either date reads its form without a branch.
static_assert(detail::kFinishFromPosition == detail::kStartFromPosition << 3 &&
              detail::kFinishAtPeriodStart == detail::kStartAtPeriodEnd << 3);
[[gnu::always_inline]] inline int64_t early_at(const detail::PassArrays& p, uint32_t pr, bool from_start, int64_t w,
                                               const PreparedCalendar::Positions& to) {
  const unsigned f = p.derived[pr] >> (from_start ? 0 : 3);
  if (f & detail::kStartFromPosition) [[likely]] {
    // The end of a minute: a start at a period's end, or a finish not at the next period's start.
    const bool at_end = ((f & detail::kStartAtPeriodEnd) != 0) != !from_start;
    return p.calendars[p.calendar_of[pr]].work_on_direct_in<kUnit>(to, w, at_end, kUnknownWork);
  }
  return to.work_of_in<kUnit>(from_start ? p.early[pr].start : p.early[pr].finish, kUnknownWork);
}
[[gnu::always_inline]] inline int64_t early_on(const detail::PassArrays& p, uint32_t pr, bool from_start,
                                               const PreparedCalendar::Positions& to) {
  return early_at(p, pr, from_start, from_start ? p.early_work[pr].start : p.early_work[pr].finish, to);
}

// Likewise the late finish (from_finish) or start of s: to.work_of(p.late_finish(s)) or
// to.work_of(p.late_start(s)). w is late_work[s].finish or .start: a late finish is the end of a working
// minute, and so is a late start with that form or of no duration (its two positions are one).
// Where the stamps must decide, kByStamp = false gives by_stamp.
template <bool kByStamp = true>
[[gnu::always_inline]] inline int64_t late_at(const detail::PassArrays& p, uint32_t s, bool from_finish, int64_t w,
                                              const PreparedCalendar::Positions& to, int64_t by_stamp = 0) {
  const uint8_t f = p.derived[s];
  if (!(f & detail::kLateFromPositions)) {
    return to.work_of_in<kUnit>(from_finish ? p.late[s].finish : p.late[s].start, kUnknownWork);
  }
  const PreparedCalendar::Positions& from = p.calendars[p.calendar_of[s]];
  const bool at_end = from_finish | ((f & detail::kLateStartAtPeriodEnd) != 0) | (w >= p.late_work[s].finish);
  return from.work_on_direct_in<kUnit, kByStamp>(to, w, at_end, kUnknownWork, by_stamp);
}
[[gnu::always_inline]] inline int64_t late_on(const detail::PassArrays& p, uint32_t s, bool from_finish,
                                              const PreparedCalendar::Positions& to) {
  return late_at(p, s, from_finish, from_finish ? p.late_work[s].finish : p.late_work[s].start, to);
}

// The imposed position of a link into work on calendar cal that is not a short lag on one calendar.
// Where the lag runs on one end's calendar and that end's position is known, positions give it (as
// `shifted` would, followed by the position of its stamp on cal); elsewhere the stamps.
// The last case of other_imposed, out of line so that the others need few registers: the stamps.
[[gnu::noinline]] int64_t imposed_by_stamps(const CpmNetwork& net, const detail::PassArrays& p, const NetworkLink& l,
                                            const PreparedCalendar::Positions& cal, int64_t w_base) {
  const bool from_start = static_cast<unsigned>(l.kind) & 1;
  const int64_t base = from_start ? p.early_start(l.predecessor) : p.early_finish(l.predecessor);
  const bool on_pred_cal = l.calendars & kLagOnPredecessorCalendar;
  return cal.work_of_in<kUnit>(shifted(net.calendars[l.lag_calendar], base, on_pred_cal ? w_base : kUnknownWork, l.lag),
                               kUnknownWork);
}

[[gnu::noinline]] int64_t other_imposed(const CpmNetwork& net, const detail::PassArrays& p, const NetworkLink& l,
                                        const PreparedCalendar::Positions& cal, int64_t w_base) {
  constexpr uint8_t kBoth = kLagOnPredecessorCalendar | kLagOnSuccessorCalendar;
  if ((l.calendars & kBoth) == kBoth) return shifted_work(cal.total, w_base, l.lag);
  const uint32_t pr = l.predecessor;
  const bool from_start = static_cast<unsigned>(l.kind) & 1;
  const int64_t lag = l.lag;
  if ((l.calendars & kLagOnPredecessorCalendar) && lag != 0 && w_base != kUnknownWork) {
    const PreparedCalendar::Positions& lag_cal = p.calendars[l.lag_calendar];
    if (lag > 0 && lag <= lag_cal.total - w_base) {
      return lag_cal.work_on_direct_in<kUnit>(cal, w_base + lag, true, kUnknownWork);
    }
    if (lag < 0 && lag != kNone && -lag <= w_base) {
      return lag_cal.work_on_direct_in<kUnit>(cal, w_base + lag, false, kUnknownWork);
    }
  }
  if (l.calendars & kLagOnSuccessorCalendar) {
    const int64_t w = early_on(p, pr, from_start, cal);
    if (w != kUnknownWork) return shifted_work(cal.total, w, lag);
  }
  return imposed_by_stamps(net, p, l, cal, w_base);
}

// A link into work on calendar cal that is not a short lag on one calendar: kept out of the forward loop,
// so that the loop's common case keeps its values in registers. Its common cases are answered here with no
// call that returns, so that they save no registers: no lag (the predecessor's date itself, whose position
// on its own calendar the loop has read as w_base) and a lag on the predecessor's calendar from a known
// position (which lies on a table the pass dates from).
[[gnu::noinline]] int64_t across_imposed(const CpmNetwork& net, const detail::PassArrays& p, const NetworkLink& l,
                                         const PreparedCalendar::Positions& cal, int64_t w_base) {
  const int64_t lag = l.lag;
  if (lag == 0) return early_at(p, l.predecessor, static_cast<unsigned>(l.kind) & 1, w_base, cal);
  constexpr uint8_t kBoth = kLagOnPredecessorCalendar | kLagOnSuccessorCalendar;
  if ((l.calendars & kBoth) == kLagOnPredecessorCalendar && w_base != kUnknownWork) {
    const PreparedCalendar::Positions& lag_cal = p.calendars[l.lag_calendar];
    if (lag > 0 && lag <= lag_cal.total - w_base) {
      return lag_cal.work_on_direct_in<kUnit>(cal, w_base + lag, true, kUnknownWork);
    }
    if (lag < 0 && lag != kNone && -lag <= w_base) {
      return lag_cal.work_on_direct_in<kUnit>(cal, w_base + lag, false, kUnknownWork);
    }
  }
  return other_imposed(net, p, l, cal, w_base);
}

[[gnu::always_inline]] inline int64_t imposed_early(const CpmNetwork& net, const detail::PassArrays& p,
                                                    const DatePair* early_work, const NetworkLink& l,
                                                    const PreparedCalendar::Positions& cal, int64_t total) {
  const DatePair& pw = early_work[l.predecessor];
  const int64_t w_base = (static_cast<unsigned>(l.kind) & 1) ? pw.start : pw.finish;
  if (l.calendars & kLagShortOnOneCalendar) [[likely]] {
    return shifted_work_short(total, w_base, l.lag);
  }
  return across_imposed(net, p, l, cal, w_base);
}

// The earliest start position that the constraints with bounds b allow from w (a position, as the forward
// loop has it when it asks), or kUnknownWork when positions cannot tell (a mandatory date among them).
[[gnu::always_inline]] inline int64_t constrained_start(const ConstraintBounds& b, int64_t w, int64_t d) {
  if (b.early_unknown || b.early_finish_least < d) return kUnknownWork;
  return std::max({w, b.early_start, b.early_finish - d});  // -1 where there is none: w is not negative
}

// The early start and finish of completed work held in logic: the latest of the data date and the dates its
// unfinished predecessors impose, start and finish links alike (it has nothing left). Completed
// predecessors impose nothing.
int64_t held_date(const CpmNetwork& net, uint32_t i, const detail::PassArrays& p) {
  int64_t date = net.options.data_date;
  for (uint32_t k = net.pred_begin[i]; k < net.pred_begin[i + 1]; ++k) {
    const NetworkLink& l = net.in_links[k];
    const uint32_t pr = l.predecessor;
    if (net.state[pr] & kStateCompleted) continue;
    const bool from_start = static_cast<unsigned>(l.kind) & 1;  // SS, SF
    const int64_t base = from_start ? p.early_start(pr) : p.early_finish(pr);
    const int64_t w_base = (l.calendars & kLagOnPredecessorCalendar)
                               ? (from_start ? p.early_work[pr].start : p.early_work[pr].finish)
                               : kUnknownWork;
    date = std::max(date, shifted(net.calendars[l.lag_calendar], base, w_base, l.lag));
  }
  return date;
}

// The early dates of completed work the forward loop visits: held in logic, or not settled once.
[[gnu::noinline]] void completed_dates(const CpmNetwork& net, uint32_t i, detail::PassArrays& p) {
  const PreparedCalendar::Positions& pos = p.calendars[net.calendar_of[i]];
  const NetworkActivity& a = net.activities[i];
  DatePair& e = p.early[i];
  if (net.state[i] & kStateHeldInLogic) {
    e.start = e.finish = held_date(net, i, p);
  } else {
    e.start = a.has_actual_start ? a.actual_start : net.options.data_date;
    e.finish = a.has_actual_finish ? a.actual_finish : e.start;
  }
  p.early_work[i] =
      DatePair{pos.work_of_in<kUnit>(e.start, kUnknownWork), pos.work_of_in<kUnit>(e.finish, kUnknownWork)};
  p.derived[i] = 0;
}

// The early dates of an activity that the forward pass cannot give from positions alone: completed and
// started work and the rest of the slow cases. It goes on the list of the range check. Started work
// dated from positions, the most common of them, is dated here; the rest out of line.
[[gnu::noinline]] void forward_by_stamps(const CpmNetwork& net, int64_t d, uint32_t i, detail::PassArrays& p,
                                         size_t& checked) {
  p.stack[checked++] = i;  // its actual dates may lie outside the supported range
  const uint8_t state = net.state[i];
  if ((state & (kStateCompleted | kStateStarted)) == kStateStarted) {
    const uint32_t c = net.calendar_of[i];
    const PreparedCalendar::Positions& cal = p.calendars[c];
    if (cal.direct && started_by_position(net, d, i, c, cal, p)) return;
  } else if (state & kStateCompleted) {
    return completed_dates(net, i, p);
  } else if ((state & kStateConstrained) && mandatory_dates(net, d, i, p)) {
    return;
  }
  slow_dates(net, d, i, p);
}

// The forward pass. Dates from working positions alone lie inside a calendar's table, so only the other
// activities can leave the supported range: they are listed in p.stack, in visiting order, for the range
// check. Gives how many there are; fast_finish becomes the latest early finish of the others. kAhead: the
// constraints are asked for ahead of their reading (constraints_ahead), in a loop of its own so that the
// other carries no test of it.
template <bool kAhead>
[[gnu::noinline]] size_t forward_in(const CpmNetwork& net, std::span<const int64_t> durations, detail::PassArrays& p,
                                    int64_t& fast_finish) {
  size_t checked = 0;
  // Per calendar: its working minutes where positions can date work on it (else 0, which no position
  // fits), and the position no work may start before (the data date and the project start; kOpen, which
  // no position fits either, where one of them has no position).
  const bool has_project_start = net.options.project_start.has_value();
  for (size_t c = 0; c < p.calendars.size(); ++c) {
    const PreparedCalendar::Positions& cal = p.calendars[c];
    int64_t floor = net.work_data_date[c];
    if (has_project_start) floor = std::max(floor, net.work_project_start[c]);
    if (net.work_data_date[c] == kUnknownWork || (has_project_start && net.work_project_start[c] == kUnknownWork)) {
      floor = kOpen;
    }
    detail::PassArrays::CalendarScratch& s = p.per_calendar[c];
    s.total = cal.direct ? cal.total : 0;
    s.start_floor = floor;
    s.latest_key = kNone;
  }
  // Plain pointers: the stores below could otherwise alias the vectors and force reloads per link. The
  // loop's common case (work not started, its links short lags on one calendar) keeps to a few of them, so
  // that its values stay in registers; the rest is left to calls.
  const uint8_t* const __restrict state_of = net.state.data();
  const uint32_t* const __restrict calendar_of = net.calendar_of.data();
  const NetworkLink* const __restrict in_links = net.in_links.data();
  detail::PassArrays::CalendarScratch* const __restrict per_calendar = p.per_calendar.data();
  const int64_t* const __restrict duration = durations.data();
  DatePair* const __restrict early_work = p.early_work.data();
  uint8_t* const __restrict derived = p.derived.data();
  // Completed work not held in logic keeps its actual dates (in positions where this pass counts in them);
  // whether they lie in the supported range the network has noted once.
  for (size_t k = 0; k < net.settled.size(); ++k) {
    const uint32_t i = net.settled[k];
    const CpmNetwork::SettledDates& sd = net.settled_dates[k];
    p.early[i] = DatePair{sd.start, sd.finish};
    early_work[i] = p.calendars[calendar_of[i]].direct ? DatePair{sd.work_start, sd.work_finish}
                                                       : DatePair{kUnknownWork, kUnknownWork};
    derived[i] = 0;
  }
  const CpmNetwork::Visit* const visits_end = net.forward_visits.data() + net.forward_visits.size();
  const CpmNetwork::Visit* ahead =
      kAhead ? net.forward_visits.data() + std::min(constraints_ahead(net), net.forward_visits.size()) : visits_end;
  for (const CpmNetwork::Visit* visit = net.forward_visits.data(); visit != visits_end; ++visit) {
    const uint32_t i = visit->activity;
    if (kAhead && ahead != visits_end) prefetch_constraints(net, state_of, (ahead++)->activity);
    const uint8_t state = state_of[i];
    const uint32_t c = visit->calendar;
    const int64_t d = duration[i];
    // Work that has not started: the dates follow from working-time positions on its calendar, unless a
    // mandatory date or a bound the calendar cannot place needs the stamps themselves.
    if (!(state & (kStateCompleted | kStateStarted))) [[likely]] {
      detail::PassArrays::CalendarScratch& cs = per_calendar[c];
      const int64_t total = cs.total;
      int64_t w = cs.start_floor;
      int64_t w_finish_bound = kNone;
      // Every link is read, even after one the calendar cannot place: fewer branches than stopping early.
      // A position is never negative and kUnknownWork is, so the OR of all of them tells of an unknown one.
      int64_t any = 0;
      for (uint32_t k = visit->link_begin, end = visit->link_end; k < end; ++k) {
        const NetworkLink& l = in_links[k];
        const int64_t v = imposed_early(net, p, early_work, l, p.calendars[c], total);
        any |= v;
        const bool finish_link = static_cast<unsigned>(l.kind) & 2;  // FF, SF
        w = std::max(w, finish_link ? kNone : v);
        w_finish_bound = std::max(w_finish_bound, finish_link ? v : kNone);
      }
      bool unknown = any < 0;
      if (w_finish_bound != kNone) {
        unknown |= w_finish_bound < d;  // subtracting the duration stays inside the table
        w = std::max(w, w_finish_bound - d);
      }
      if ((state & kStateConstrained) && !unknown) {
        w = constrained_start(net.bounds[i], w, d);
        unknown = w == kUnknownWork;
      }
      // A date at position v is either the end of working minute v - 1 or the start of minute v, which
      // differ where a period begins after a gap. A finish that a finish link drives to its own position,
      // and a finish milestone, keep the later of the two that their bounds reach.
      if (!unknown && w < total && d <= total - w) [[likely]] {
        int later = 0;  // 1: the start of the minute at the finish's position, -1: the stamps must decide
        if (d > 0 ? w + d == w_finish_bound : (state & kStateFinishMilestone) != 0) [[unlikely]] {
          // Inside a period both forms are one date, which most such finishes are: no call asks.
          const PreparedCalendar::Positions& pc = p.calendars[c];
          const int64_t v = w + d;
          later = v > 0 && v < pc.total && pc.inside_period(v) ? 0 : later_bound_at(net, p, i, pc, v, d > 0);
        }
        if (later >= 0) [[likely]] {
          // The start is the start of working minute w; the finish the start of minute wf where a bound
          // reaches it, else the end of minute wf - 1. A milestone's start is its finish: a finish
          // milestone at a period's end, else the start of working minute w.
          const int64_t wf = w + d;
          early_work[i] = DatePair{w, wf};
          const bool at_start = later || (d == 0 && !(state & kStateFinishMilestone));
          derived[i] = static_cast<uint8_t>(detail::kStartFromPosition | detail::kFinishFromPosition |
                                            (at_start ? detail::kFinishAtPeriodStart : 0) |
                                            (d == 0 && !at_start ? detail::kStartAtPeriodEnd : 0));
          // The latest finish per calendar as 2 wf + form, which orders as the stamps do.
          cs.latest_key = std::max(cs.latest_key, 2 * wf + at_start);
          continue;
        }
      }
    }
    forward_by_stamps(net, d, i, p, checked);
  }
  int64_t latest = kNone;
  for (size_t c = 0; c < p.per_calendar.size(); ++c) {
    const int64_t key = p.per_calendar[c].latest_key;
    if (key == kNone) continue;
    const PreparedCalendar::Positions& cal = p.calendars[c];
    latest = std::max(latest, (key & 1) ? cal.start_of(key >> 1) : cal.end_of(key >> 1));
  }
  fast_finish = latest;
  return checked;
}

size_t forward(const CpmNetwork& net, std::span<const int64_t> durations, detail::PassArrays& p, int64_t& fast_finish) {
  return constraints_ahead(net) > 0 ? forward_in<true>(net, durations, p, fast_finish)
                                    : forward_in<false>(net, durations, p, fast_finish);
}

// The latest working moment at or before t: t itself inside a period or at its start or end, else the end
// of the period before.
int64_t latest_at_or_before(const PreparedCalendar& cal, int64_t t) {
  return cal.snap_forward(t) == t ? t : cal.snap_backward(t);
}

// The date the backward pass starts from: the must-finish-by date, else the project's early finish.
inline int64_t backward_start_of(const CpmNetwork& net, const detail::PassArrays& p) {
  return net.options.must_finish_by.value_or(p.project_finish);
}

// The late dates of work that is not completed that working positions alone cannot give.
void slow_late_dates(const CpmNetwork& net, int64_t d, uint32_t i, int64_t backward_start, detail::PassArrays& p) {
  const uint8_t state = net.state[i];
  const PreparedCalendar& cal = net.calendars[net.calendar_of[i]];
  const PreparedCalendar::Positions& pos = p.calendars[net.calendar_of[i]];
  int64_t finish_bound = backward_start, start_bound = kOpen;
  bool has_start_bound = false;
  for (uint32_t k = net.back_begin[i]; k < net.back_begin[i + 1]; ++k) {
    const NetworkLink& l = net.back_links[k];
    const uint32_t s = l.successor;
    const PreparedCalendar& lag_cal = net.calendars[l.lag_calendar];
    const bool on_succ_cal = l.calendars & kLagOnSuccessorCalendar;
    const int64_t back = l.lag == kNone ? kOpen : -l.lag;  // subtracting the lag
    switch (l.kind) {
      case RelationshipKind::FS:
        finish_bound =
            std::min(finish_bound, l.lag == kNone ? lag_cal.subtract(p.late_dates(s).start, l.lag)
                                                  : shifted(lag_cal, p.late_dates(s).start,
                                                            on_succ_cal ? p.late_work[s].start : kUnknownWork, back));
        break;
      case RelationshipKind::FF:
        finish_bound =
            std::min(finish_bound, l.lag == kNone ? lag_cal.subtract(p.late_dates(s).finish, l.lag)
                                                  : shifted(lag_cal, p.late_dates(s).finish,
                                                            on_succ_cal ? p.late_work[s].finish : kUnknownWork, back));
        break;
      case RelationshipKind::SS:
        start_bound =
            std::min(start_bound, l.lag == kNone ? lag_cal.subtract(p.late_dates(s).start, l.lag)
                                                 : shifted(lag_cal, p.late_dates(s).start,
                                                           on_succ_cal ? p.late_work[s].start : kUnknownWork, back));
        has_start_bound = true;
        break;
      case RelationshipKind::SF:
        start_bound =
            std::min(start_bound, l.lag == kNone ? lag_cal.subtract(p.late_dates(s).finish, l.lag)
                                                 : shifted(lag_cal, p.late_dates(s).finish,
                                                           on_succ_cal ? p.late_work[s].finish : kUnknownWork, back));
        has_start_bound = true;
        break;
    }
  }
  int64_t lf = finish_bound;
  if (has_start_bound) lf = std::min(lf, cal.add(start_bound, d));
  // Completed work held in logic has no constraints that act.
  const uint8_t constraints =
      (state & (kStateConstrained | kStateCompleted)) == kStateConstrained ? net.activities[i].constraint_count : 0;
  for (uint8_t c = 0; c < constraints; ++c) {
    const NetworkConstraint& k = net.activities[i].constraints[c];
    switch (k.kind) {
      case ConstraintKind::StartOn:
      case ConstraintKind::StartOnOrBefore:
      case ConstraintKind::MandatoryStart:
        lf = std::min(lf, cal.add(k.date, d));
        break;
      case ConstraintKind::FinishOn:
      case ConstraintKind::FinishOnOrBefore:
      case ConstraintKind::MandatoryFinish:
        lf = std::min(lf, k.date);
        break;
      default:
        break;
    }
  }
  if ((state & kStateStartMilestone) && lf == cal.snap_forward(lf)) {
    p.late[i].finish = p.late[i].start = lf;
    p.late_work[i].finish = p.late_work[i].start = pos.work_of_in<kUnit>(lf, kUnknownWork);
  } else {
    finish_and_start(cal, pos, lf, d, p.late[i].finish, p.late[i].start, p.late_work[i].finish, p.late_work[i].start);
    // A start its start links bound is kept at the latest working moment at or before their bound (the end
    // of the period before, where the bound falls outside working time), not at the next period's start.
    if (d > 0 && has_start_bound) p.late[i].start = std::min(p.late[i].start, latest_at_or_before(cal, start_bound));
  }
}

// Total float and the critical flag of work that is not completed, once its late dates are known.
[[gnu::noinline]] void floats(const CpmNetwork& net, uint32_t pr, int64_t threshold, detail::PassArrays& p) {
  const FloatType type = net.options.float_type;
  const uint8_t state = net.state[pr];
  const PreparedCalendar& cal = net.calendars[net.calendar_of[pr]];
  const DatePair ew = p.early_work[pr], lw = p.late_work[pr];
  // From positions where both are known; the stamps only where one is not.
  const int64_t finish_float = ew.finish != kUnknownWork && lw.finish != kUnknownWork
                                   ? lw.finish - ew.finish
                                   : cal.between(p.early_finish(pr), p.late_dates(pr).finish);
  int64_t start_float = finish_float;
  if (!(state & kStateStarted) && type != FloatType::Finish) {
    start_float = ew.start != kUnknownWork && lw.start != kUnknownWork
                      ? lw.start - ew.start
                      : cal.between(p.early_start(pr), p.late_dates(pr).start);
  }
  const int64_t total = type == FloatType::Finish  ? finish_float
                        : type == FloatType::Start ? start_float
                                                   : std::min(finish_float, start_float);
  p.total_float[pr] = total;
  p.critical[pr] = total <= threshold;
}

// The position on calendar cal that a link out of work on it imposes on its late finish (FS, FF) or late
// start (SS, SF), for a link that is not a short lag on one calendar; kUnknownWork where positions cannot
// tell. As in the forward pass, a lag on one end's calendar is counted in positions where it can be.
// The last case of other_late_imposed, out of line as imposed_by_stamps is: the stamps (a lag that is not
// kNone).
[[gnu::noinline]] int64_t late_imposed_by_stamps(const CpmNetwork& net, const detail::PassArrays& p,
                                                 const NetworkLink& l, const PreparedCalendar::Positions& cal,
                                                 int64_t w_base) {
  const bool from_finish = static_cast<unsigned>(l.kind) & 2;
  const int64_t base = from_finish ? p.late_finish(l.successor) : p.late_start(l.successor);
  const bool on_succ_cal = l.calendars & kLagOnSuccessorCalendar;
  return cal.work_of_in<kUnit>(
      shifted(net.calendars[l.lag_calendar], base, on_succ_cal ? w_base : kUnknownWork, -l.lag), kUnknownWork);
}

[[gnu::noinline]] int64_t other_late_imposed(const CpmNetwork& net, const detail::PassArrays& p, const NetworkLink& l,
                                             const PreparedCalendar::Positions& cal, int64_t w_base) {
  constexpr uint8_t kBoth = kLagOnPredecessorCalendar | kLagOnSuccessorCalendar;
  if (l.lag == kNone) return kUnknownWork;
  if ((l.calendars & kBoth) == kBoth) return shifted_work(cal.total, w_base, -l.lag);
  const int64_t back = -l.lag;
  if ((l.calendars & kLagOnSuccessorCalendar) && back != 0 && w_base != kUnknownWork) {
    const PreparedCalendar::Positions& lag_cal = p.calendars[l.lag_calendar];
    if (back > 0 && back <= lag_cal.total - w_base) {
      return lag_cal.work_on_direct_in<kUnit>(cal, w_base + back, true, kUnknownWork);
    }
    if (back < 0 && -back <= w_base) return lag_cal.work_on_direct_in<kUnit>(cal, w_base + back, false, kUnknownWork);
  }
  const bool from_finish = static_cast<unsigned>(l.kind) & 2;
  if (l.calendars & kLagOnPredecessorCalendar) {
    const int64_t w = late_on(p, l.successor, from_finish, cal);
    if (w != kUnknownWork) return shifted_work(cal.total, w, back);
  }
  return late_imposed_by_stamps(net, p, l, cal, w_base);
}

// A link out of work on calendar cal that is not a short lag on one calendar: kept out of the backward
// loop, as across_imposed is out of the forward one, and like it answering the common cases itself: no lag
// (the successor's date itself, whose position on its own calendar the loop has read as w_base), a lag on
// the successor's calendar from a known position, and a lag on this one.
[[gnu::noinline]] int64_t across_late_imposed(const CpmNetwork& net, const detail::PassArrays& p, const NetworkLink& l,
                                              const PreparedCalendar::Positions& cal, int64_t w_base) {
  const int64_t lag = l.lag;
  const bool from_finish = static_cast<unsigned>(l.kind) & 2;
  if (lag == 0) return late_at(p, l.successor, from_finish, w_base, cal);
  constexpr uint8_t kBoth = kLagOnPredecessorCalendar | kLagOnSuccessorCalendar;
  const uint8_t on = l.calendars & kBoth;
  if (on == kLagOnSuccessorCalendar && lag != kNone && w_base != kUnknownWork) {
    const int64_t back = -lag;
    const PreparedCalendar::Positions& lag_cal = p.calendars[l.lag_calendar];
    if (back > 0 && back <= lag_cal.total - w_base) {
      return lag_cal.work_on_direct_in<kUnit>(cal, w_base + back, true, kUnknownWork);
    }
    if (back < 0 && -back <= w_base) return lag_cal.work_on_direct_in<kUnit>(cal, w_base + back, false, kUnknownWork);
  } else if (on == kLagOnPredecessorCalendar && lag != kNone) {
    // Where the stamps decide the successor's date on cal, other_late_imposed places it again.
    constexpr int64_t kByStamp = kUnknownWork + 1;
    const int64_t w = late_at<false>(p, l.successor, from_finish, w_base, cal, kByStamp);
    if (w >= 0) return shifted_work(cal.total, w, -lag);
  }
  return other_late_imposed(net, p, l, cal, w_base);
}

// The position on calendar cal that link l out of work on it imposes on that work's late finish (FS, FF) or
// start (SS, SF), or kUnknownWork; total is what the backward pass counts cal's positions to.
[[gnu::always_inline]] inline int64_t imposed_late(const CpmNetwork& net, const detail::PassArrays& p,
                                                   const DatePair* late_work, const NetworkLink& l,
                                                   const PreparedCalendar::Positions& cal, int64_t total) {
  const DatePair& sw = late_work[l.successor];
  const int64_t w_base = (static_cast<unsigned>(l.kind) & 2) ? sw.finish : sw.start;
  // A short lag is never kNone.
  return (l.calendars & kLagShortOnOneCalendar) ? shifted_work_short(total, w_base, -l.lag)
                                                : across_late_imposed(net, p, l, cal, w_base);
}

// The latest finish position that the constraints with bounds b allow from wf, or kUnknownWork when
// positions cannot tell.
[[gnu::always_inline]] inline int64_t constrained_finish(const ConstraintBounds& b, int64_t wf, int64_t d,
                                                         int64_t total) {
  if (b.late_unknown || b.late_start_most > total - d) return kUnknownWork;
  wf = std::min(wf, b.late_finish);
  if (b.late_start != INT64_MAX) wf = std::min(wf, b.late_start + d);
  return wf;
}

// Whether the late dates of a start milestone at late position wf (0 < wf < total) are the start of
// working minute wf: 1 when every bound at wf is that stamp, 0 when one lies before it (the milestone then
// goes back to the end of minute wf - 1), -1 when a bound's stamp cannot be told from positions. The bounds
// are its links, the backward start (at position ceiling) and its constraints. Asked only where wf does not
// lie inside a period (late_forms answers that case: both forms are one date).
[[gnu::noinline]] int late_milestone_form(const CpmNetwork& net, const detail::PassArrays& p, uint32_t i,
                                          const PreparedCalendar::Positions& cal, int64_t wf, int64_t backward_start,
                                          int64_t ceiling) {
  const int64_t start = cal.start_of(wf);
  if (ceiling == wf && backward_start != start) return 0;
  for (uint32_t k = net.back_begin[i]; k < net.back_begin[i + 1]; ++k) {
    const NetworkLink& l = net.back_links[k];
    if (!(l.calendars & kLagShortOnOneCalendar)) return -1;
    const unsigned kind = static_cast<unsigned>(l.kind);  // FS, SS, FF, SF
    const DatePair& sw = p.late_work[l.successor];
    if (shifted_work_short(cal.total, (kind & 2) ? sw.finish : sw.start, -l.lag) != wf) continue;
    if (l.lag > 0) continue;  // taking a lag off ends at the start of a working minute
    if (l.lag < 0) return 0;  // adding a lead ends at the end of one
    if (((kind & 2) ? p.late_finish(l.successor) : p.late_start(l.successor)) != start) return 0;
  }
  if (net.state[i] & kStateConstrained) {
    const NetworkActivity& a = net.activities[i];
    for (uint8_t k = 0; k < a.constraint_count; ++k) {
      const NetworkConstraint& ct = a.constraints[k];
      switch (ct.kind) {
        case ConstraintKind::StartOn:
        case ConstraintKind::StartOnOrBefore:
        case ConstraintKind::MandatoryStart:
        case ConstraintKind::FinishOn:
        case ConstraintKind::FinishOnOrBefore:
        case ConstraintKind::MandatoryFinish:
          if (ct.work == wf && ct.date != start) return 0;
          break;
        default:
          break;
      }
    }
  }
  return 1;
}

// For late_start_form: whether a start link into i that is not a short lag on one calendar puts the late
// start of i at position ws (0 < ws) at the end of the period before; 1 when it does, 0 when not, -1 when
// the stamps must decide.
[[gnu::noinline]] int other_late_start_form(const CpmNetwork& net, const detail::PassArrays& p, const NetworkLink& l,
                                            const PreparedCalendar::Positions& cal, int64_t ws) {
  if (l.lag == kNone) return -1;
  const unsigned kind = static_cast<unsigned>(l.kind);
  const uint32_t s = l.successor;
  if ((l.calendars & kLagOnPredecessorCalendar) && l.lag != 0) {
    // Counted on this calendar from the successor's date placed on it: the sign of the lag gives the form.
    const int64_t v = shifted_work(cal.total, late_on(p, s, kind & 2, cal), -l.lag);
    if (v == kUnknownWork) return -1;
    return v == ws && l.lag < 0;
  }
  const int64_t start = cal.start_of(ws);
  if (cal.end_of(ws) == start) return 0;  // inside a period both forms are one date
  const DatePair& sw = p.late_work[s];
  const int64_t base = (kind & 2) ? p.late_finish(s) : p.late_start(s);
  const bool on_succ_cal = l.calendars & kLagOnSuccessorCalendar;
  const int64_t bound = shifted(net.calendars[l.lag_calendar], base,
                                on_succ_cal ? ((kind & 2) ? sw.finish : sw.start) : kUnknownWork, -l.lag);
  return bound < start;  // before the start of minute ws, it lies at position ws, the earliest
}

// Whether the late start of i at late position ws (0 <= ws < total), which its start links bind, is the end
// of working minute ws - 1: a start is kept at the latest working moment at or before its bound, and that is
// the end of the period before where the earliest start link's date lies before the start of minute ws.
// 1 when it is, 0 when it is the start of minute ws, -1 when the stamps must decide. Inside a period both
// forms are one date, so where a link's own form says the end, that is the answer without a lookup.
[[gnu::always_inline]] inline int late_start_form(const CpmNetwork& net, const detail::PassArrays& p, uint32_t i,
                                                  const PreparedCalendar::Positions& cal, int64_t ws) {
  if (ws <= 0) return -1;
  int inside = -1;  // whether ws lies inside a period, once asked
  for (uint32_t k = net.back_begin[i]; k < net.back_begin[i + 1]; ++k) {
    const NetworkLink& l = net.back_links[k];
    const unsigned kind = static_cast<unsigned>(l.kind);  // FS, SS, FF, SF
    if (!(kind & 1)) continue;                            // finish links bound the finish
    if (!(l.calendars & kLagShortOnOneCalendar)) [[unlikely]] {
      // A bound the stamps give, which inside a period gives either form alike (told once a call).
      const bool by_stamps = l.lag != kNone && !((l.calendars & kLagOnPredecessorCalendar) && l.lag != 0);
      if (by_stamps && inside < 0) inside = cal.inside_period(ws);
      if (by_stamps && inside) continue;
      const int form = other_late_start_form(net, p, l, cal, ws);
      if (form != 0) return form;
      continue;
    }
    const uint32_t s = l.successor;
    const DatePair& sw = p.late_work[s];
    if (shifted_work_short(cal.total, (kind & 2) ? sw.finish : sw.start, -l.lag) != ws) continue;
    if (l.lag > 0) continue;  // taking a lag off ends at the start of a working minute
    if (l.lag < 0) return 1;  // adding a lead ends at the end of one
    const uint8_t f = p.derived[s];
    if (f & detail::kLateFromPositions) {
      // A late finish is the end of a working minute, and so is a late start with that form.
      if ((kind & 2) || sw.start >= sw.finish || (f & detail::kLateStartAtPeriodEnd)) return 1;
      continue;
    }
    const int64_t start = cal.start_of(ws);
    if (cal.end_of(ws) == start) return 0;  // inside a period both forms are one date
    if (((kind & 2) ? p.late[s].finish : p.late[s].start) < start) return 1;
  }
  return 0;
}

// The forms of the late dates of i from positions, late_work[i] = {wf - d, wf} with kLateFromPositions set,
// where one of its ends may be the other stamp of its position: a start that its start links bind (ws) may
// be the end of the period before (late_start_form), and a start milestone stays at the start of working
// minute wf where its bounds all reach it. Gives false where the stamps must decide. Work of no duration
// that is not a start milestone keeps its dates: the loop asks without testing the duration.
[[gnu::noinline]] bool late_forms(const CpmNetwork& net, detail::PassArrays& p, uint32_t i, int64_t ws) {
  const uint32_t c = net.calendar_of[i];
  const PreparedCalendar::Positions& cal = p.calendars[c];
  const int64_t wf = p.late_work[i].finish, d = wf - p.late_work[i].start;
  // A start milestone inside a period keeps its dates: both forms are one date.
  if (d == 0 && (net.state[i] & kStateStartMilestone) && wf < cal.total && cal.inside_period(wf)) return true;
  bool known = true;
  if (d > 0 && ws == wf - d) {
    const int form = late_start_form(net, p, i, cal, ws);
    if (form < 0) {
      known = false;
    } else if (form > 0) {
      p.derived[i] |= detail::kLateStartAtPeriodEnd;
    }
  }
  if (known && (net.state[i] & kStateStartMilestone)) {
    const int form = d == 0 && wf < cal.total ? late_milestone_form(net, p, i, cal, wf, backward_start_of(net, p),
                                                                    p.per_calendar[c].finish_ceiling)
                                              : -1;
    if (form < 0) {
      known = false;
    } else if (form == 1) {
      const int64_t t = cal.start_of(wf);
      p.late[i] = DatePair{t, t};
      p.derived[i] &= static_cast<uint8_t>(~detail::kLateFromPositions);
    }
  }
  return known;
}

// The late dates of work that is not completed that positions alone cannot give. Gives false when they
// are out of range.
[[gnu::noinline]] bool backward_by_stamps(const CpmNetwork& net, int64_t d, uint32_t i, int64_t backward_start,
                                          detail::PassArrays& p) {
  p.derived[i] &= static_cast<uint8_t>(~(detail::kLateFromPositions | detail::kLateStartAtPeriodEnd));
  slow_late_dates(net, d, i, backward_start, p);
  return stamp_in_range(p.late[i].start) && stamp_in_range(p.late[i].finish);
}

// The late dates of completed work held in logic, which bound its unfinished predecessors: those of work
// with nothing left whose constraints do not act, from positions as the backward loop has them (a start
// milestone's form aside), else from the stamps. Gives false when they are out of range.
[[gnu::noinline]] bool held_late_dates(const CpmNetwork& net, uint32_t i, int64_t backward_start,
                                       detail::PassArrays& p) {
  const uint32_t c = net.calendar_of[i];
  const int64_t total = p.per_calendar[c].total;
  int64_t wf = p.per_calendar[c].finish_ceiling;
  if (!(net.state[i] & kStateStartMilestone)) {
    // A position is never negative and kUnknownWork is, so the OR of all of them tells of an unknown one.
    int64_t any = wf;
    for (uint32_t k = net.back_begin[i], end = net.back_begin[i + 1]; k < end; ++k) {
      const int64_t v = imposed_late(net, p, p.late_work.data(), net.back_links[k], p.calendars[c], total);
      any |= v;
      wf = std::min(wf, v);  // with nothing left, start and finish links alike bound its finish
    }
    if (any >= 0 && wf > 0) {
      p.late_work[i] = DatePair{wf, wf};
      p.derived[i] |= detail::kLateFromPositions;
      return true;
    }
  }
  p.derived[i] &= static_cast<uint8_t>(~detail::kLateFromPositions);
  slow_late_dates(net, 0, i, backward_start, p);
  return stamp_in_range(p.late[i].start) && stamp_in_range(p.late[i].finish);
}

// Total float and the critical flag of every scheduled activity once the backward pass has dated them all:
// from positions where the early and late dates have them (a started activity's start float is its finish
// float), else from the stamps. Completed work is never critical. One sweep in network order after the
// loop, which then keeps only what the late dates need; one per float type, which then tests none.
template <FloatType kType>
[[gnu::noinline]] void floats_after_backward(const CpmNetwork& net, int64_t threshold, detail::PassArrays& p) {
  const uint8_t* const __restrict state_of = net.state.data();
  const DatePair* const __restrict early_work = p.early_work.data();
  const DatePair* const __restrict late_work = p.late_work.data();
  int64_t* const __restrict total_float = p.total_float.data();
  uint8_t* const __restrict critical = p.critical.data();
  const uint32_t n = static_cast<uint32_t>(net.size());
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t state = state_of[i];
    if ((state & (kStateScheduled | kStateCompleted)) != kStateScheduled) {
      if (state & kStateScheduled) critical[i] = 0;
      continue;
    }
    const DatePair ew = early_work[i], lw = late_work[i];
    const bool start_float = kType != FloatType::Finish && !(state & kStateStarted);
    // A position is never negative and kUnknownWork is.
    if (((ew.finish | lw.finish) | (start_float ? (ew.start | lw.start) : 0)) < 0) [[unlikely]] {
      floats(net, i, threshold, p);
      continue;
    }
    const int64_t finish_float = lw.finish - ew.finish;
    int64_t tf = finish_float;
    if (start_float) {
      const int64_t sf = lw.start - ew.start;
      tf = kType == FloatType::Start ? sf : std::min(finish_float, sf);
    }
    total_float[i] = tf;
    critical[i] = tf <= threshold;
  }
}

void floats_after_backward(const CpmNetwork& net, detail::PassArrays& p) {
  const int64_t threshold = hours_to_minutes(net.options.critical_float_hrs);
  switch (net.options.float_type) {
    case FloatType::Finish:
      return floats_after_backward<FloatType::Finish>(net, threshold, p);
    case FloatType::Start:
      return floats_after_backward<FloatType::Start>(net, threshold, p);
    case FloatType::Smallest:
      return floats_after_backward<FloatType::Smallest>(net, threshold, p);
  }
}

// Of an activity found so far and another, the one listed first.
std::optional<uint32_t> first_listed(const CpmNetwork& net, std::optional<uint32_t> found, uint32_t i) {
  return found && net.listing_rank[*found] < net.listing_rank[i] ? found : std::optional<uint32_t>(i);
}

// The backward pass, and then the floats (floats_after_backward).
// Gives the first activity in the listing order whose late dates are out of range, or none. kAhead as in
// forward_in.
template <bool kAhead>
[[gnu::noinline]] std::optional<uint32_t> backward_in(const CpmNetwork& net, std::span<const int64_t> durations,
                                                      detail::PassArrays& p) {
  const int64_t backward_start = backward_start_of(net, p);
  // The backward start in each calendar's working time, for the activities dated in working time alone.
  for (size_t c = 0; c < p.calendars.size(); ++c) {
    p.per_calendar[c].finish_ceiling = p.calendars[c].work_of_in<kUnit>(backward_start, kUnknownWork);
  }
  std::optional<uint32_t> out_of_range;
  // Plain pointers: the stores below could otherwise alias the vectors and force reloads per link.
  const uint8_t* const __restrict state_of = net.state.data();
  const NetworkLink* const __restrict back_links = net.back_links.data();
  const detail::PassArrays::CalendarScratch* const __restrict per_calendar = p.per_calendar.data();
  const int64_t* const __restrict duration = durations.data();
  DatePair* const __restrict late_work = p.late_work.data();
  uint8_t* const __restrict derived = p.derived.data();
  const CpmNetwork::Visit* const visits_end = net.backward_visits.data() + net.backward_visits.size();
  const CpmNetwork::Visit* ahead =
      kAhead ? net.backward_visits.data() + std::min(constraints_ahead(net), net.backward_visits.size()) : visits_end;
  for (const CpmNetwork::Visit* visit = net.backward_visits.data(); visit != visits_end; ++visit) {
    const uint32_t i = visit->activity;
    if (kAhead && ahead != visits_end) prefetch_constraints(net, state_of, (ahead++)->activity);
    const uint8_t state = state_of[i];
    if (state & kStateCompleted) [[unlikely]] {  // its late dates and floats are never shown
      // Completed work held in logic bounds its unfinished predecessors with late dates of its own.
      if ((state & kStateHeldInLogic) && !held_late_dates(net, i, backward_start, p)) [[unlikely]] {
        out_of_range = first_listed(net, out_of_range, i);
      }
      continue;
    }
    const int64_t d = duration[i];
    bool late_known = false;
    {
      const uint32_t c = visit->calendar;
      const int64_t total = per_calendar[c].total;
      int64_t wf = per_calendar[c].finish_ceiling;
      int64_t ws = kOpen;
      // Every link is read, as in the forward pass. A position is never negative and kUnknownWork is, so
      // an unknown one leaves the bound it goes to negative: the two bounds tell of it.
      for (uint32_t k = visit->link_begin, end = visit->link_end; k < end; ++k) {
        const NetworkLink& l = back_links[k];
        const unsigned kind = static_cast<unsigned>(l.kind);  // FS, SS, FF, SF
        // imposed_late, written out: through the call GCC keeps fewer of the loop's values in registers.
        const DatePair& sw = late_work[l.successor];
        const int64_t w_base = (kind & 2) ? sw.finish : sw.start;
        const int64_t v = (l.calendars & kLagShortOnOneCalendar)
                              ? shifted_work_short(total, w_base, -l.lag)
                              : across_late_imposed(net, p, l, p.calendars[c], w_base);
        ws = std::min(ws, (kind & 1) ? v : kOpen);  // SS, SF bound the start
        wf = std::min(wf, (kind & 1) ? kOpen : v);
      }
      bool unknown = (ws | wf) < 0;
      if (ws != kOpen && !unknown) {
        unknown = d > total - ws;
        if (!unknown) wf = std::min(wf, ws + d);
      }
      if ((state & kStateConstrained) && !unknown) {
        wf = constrained_finish(net.bounds[i], wf, d, total);
        unknown = wf == kUnknownWork;
      }
      // Dates from working positions alone lie inside the calendar's table, and so in range.
      late_known = !unknown && wf > 0 && wf >= d;
      if (late_known) [[likely]] {
        late_work[i] = DatePair{wf - d, wf};
        derived[i] |= detail::kLateFromPositions;
        if (ws == wf - d || (state & kStateStartMilestone)) [[unlikely]] {
          late_known = late_forms(net, p, i, ws);
        }
      }
      if (late_known) [[likely]]
        continue;
    }
    if (!backward_by_stamps(net, d, i, backward_start, p)) [[unlikely]] {
      out_of_range = first_listed(net, out_of_range, i);
    }
  }
  // A pass whose late dates leave the supported range fails, its floats unspecified.
  if (!out_of_range) floats_after_backward(net, p);
  return out_of_range;
}

std::optional<uint32_t> backward_and_measure(const CpmNetwork& net, std::span<const int64_t> durations,
                                             detail::PassArrays& p) {
  return constraints_ahead(net) > 0 ? backward_in<true>(net, durations, p) : backward_in<false>(net, durations, p);
}
}  // namespace
}  // namespace norvo::cpm
