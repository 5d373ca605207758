#pragma once
// The small steps of dating in working positions that the passes and the link measures share.
#include <cstddef>
#include <cstdint>
#include <limits>

#include "norvo/cpm/network.hpp"
#include "norvo/cpm/prepared_calendar.hpp"

namespace norvo::cpm::detail::pass_parts {

inline constexpr int64_t kNone = std::numeric_limits<int64_t>::min();  // an empty lower bound
inline constexpr int64_t kOpen = std::numeric_limits<int64_t>::max();  // an empty upper bound

// Most of the pass works in the working-time coordinates of the calendars (PreparedCalendar::worked):
// adding, snapping and counting there is integer arithmetic. Where a calendar cannot answer directly the
// plain operations take over; both give the same stamps.

// The bounds of an activity's constraints sit in CpmNetwork::bounds, and in a large network the constrained
// entries lie far apart and out of cache: a pass asks for them this many activities before it reads them.
// Bounds that fit in cache are not worth the asking.
inline constexpr size_t kConstraintsAhead = 16;
inline size_t constraints_ahead(const CpmNetwork& net) {
  constexpr size_t kCachedRecords = size_t{4} << 20;  // bytes
  return net.bounds.size() * sizeof(ConstraintBounds) > kCachedRecords ? kConstraintsAhead : 0;
}
inline void prefetch_constraints(const CpmNetwork& net, const uint8_t* state, uint32_t i) {
  if (state[i] & kStateConstrained) {
    const ConstraintBounds& b = net.bounds[i];
    __builtin_prefetch(&b.early_start);
    __builtin_prefetch(&b.late_unknown);
  }
}

// pos is the pass's view of the calendar: it counts in positions only where the pass does.
inline int64_t work_of(const PreparedCalendar::Positions& pos, int64_t t) { return pos.work_of(t, kUnknownWork); }

// t moved by lag on the lag calendar; w is t's working position there, when known.
inline int64_t shifted(const PreparedCalendar& lag_cal, int64_t t, int64_t w, int64_t lag) {
  if (lag == 0) return t;
  if (w != kUnknownWork) {
    if (lag > 0 && lag <= lag_cal.total() - w) return lag_cal.end_of(w + lag);
    if (lag < 0 && lag != kNone && -lag <= w) return lag_cal.start_of(w + lag);
  }
  return lag_cal.add(t, lag);
}

// shifted_work for a link marked kLagShortOnOneCalendar: w + lag is a position exactly when it lies in
// 0..total, and from w = kUnknownWork it lands far outside.
inline int64_t shifted_work_short(int64_t total, int64_t w, int64_t lag) {
  const uint64_t v = static_cast<uint64_t>(w) + static_cast<uint64_t>(lag);
  return v <= static_cast<uint64_t>(total) ? static_cast<int64_t>(v) : kUnknownWork;
}

// The working position of `shifted` on the lag calendar, when it can be told without a lookup.
// A known position lies in 0..total, so the shift stays known exactly when w + lag does too; in unsigned
// arithmetic a sum below 0 (or a lag of kNone) wraps above any total. Branch-free: lags of every sign mix.
// total is the lag calendar's.
inline int64_t shifted_work(int64_t total, int64_t w, int64_t lag) {
  const uint64_t v = static_cast<uint64_t>(w) + static_cast<uint64_t>(lag);
  const bool known = (w != kUnknownWork) & (v <= static_cast<uint64_t>(total));
  const uint64_t keep = -static_cast<uint64_t>(known);  // all ones when known
  return static_cast<int64_t>((v & keep) | (static_cast<uint64_t>(kUnknownWork) & ~keep));
}

// Working minutes from a to b on c, using known working positions where there are.
inline int64_t count_between(const PreparedCalendar& c, int64_t a, int64_t wa, int64_t b, int64_t wb) {
  if (wa != kUnknownWork && wb != kUnknownWork) return wb - wa;
  return c.between(a, b);
}

}  // namespace norvo::cpm::detail::pass_parts
