#pragma once
// Dating a prepared network: the forward and backward passes, total float and critical flags over dense
// arrays indexed by network position; link slack, free float and the longest path when asked for.
//
// The hot loop of everything that re-dates one project many times (a Monte Carlo simulation, the planners,
// a turnaround):
//
//   const CpmNetwork net = prepare_network(schedule, project_id, options);  // once; shared by all threads
//   CpmPass pass(net);                                  // once per worker thread; sized for net
//   std::vector<int64_t> durations = net.durations();   // once per worker: minutes, in network order
//   for (each iteration) {
//     durations[net.position_of(id).value()] = ...;     // changed in place (net.duration_minutes(pos, hours)
//     Status s = run_pass(net, durations, pass);         //   turns hours into minutes as the one-shot pass does)
//     if (!s) ...;                                       // a negative duration, or a date out of range
//     pass.project_finish(), pass.early(pos).finish, pass.critical()[pos] ...
//   }
//
// What follows from the slack of every link (the link slacks, free floats and the longest path) is measured
// only when asked for, by measure_links.
//
// run_pass allocates nothing and writes only into the pass, so passes over one network run on any number of
// threads at once and give the same dates whatever their number. A network is changed in place only through
// the edits of network.hpp (set_link, set_constraints), never while a pass runs over it. A pass's dates are
// read through the calendars of the network it last ran over, which must outlive those reads.
//
// pass_result(net, pass) gives exactly what schedule_project gives for the same schedule with those durations.
#include <cstdint>
#include <span>
#include <vector>

#include "norvo/cpm/network.hpp"
#include "norvo/cpm/result.hpp"
#include "norvo/text/result.hpp"

namespace norvo::cpm {

// A start and a finish.
struct DatePair {
  int64_t start = 0;
  int64_t finish = 0;
};

namespace detail {
// Per activity, which dates stand only as working positions (set by the pass that dated them).
enum DerivedDates : uint8_t {
  kStartFromPosition = 1,      // the early start is the start of working minute early_work.start ...
  kStartAtPeriodEnd = 2,       // ... or, for a finish milestone, the end of the minute before it
  kLateFromPositions = 4,      // the late dates are the end of minute late_work.finish - 1 and the start of
                               // minute late_work.start (the late finish when both positions are one)
  kFinishFromPosition = 8,     // the early finish is the end of working minute early_work.finish - 1 ...
  kFinishAtPeriodStart = 16,   // ... or the start of minute early_work.finish
  kLateStartAtPeriodEnd = 32,  // with kLateFromPositions: the late start is the end of minute late_work.start - 1
};

// The arrays of one pass; only the pass itself writes them. Dates that working positions give are turned
// into stamps only when read.
struct PassArrays {
  std::vector<DatePair> early, late;            // stamps; see derived for those that are not kept here
  std::vector<DatePair> early_work, late_work;  // the same dates as working positions, or kUnknownWork
  std::vector<uint8_t> derived;                 // DerivedDates flags
  const uint32_t* calendar_of = nullptr;        // per activity, its calendar: the network's own array
  const CpmNetwork* network = nullptr;          // the network of the last pass, for the dates shown
  std::vector<int64_t> total_float;
  std::vector<uint8_t> critical;
  size_t link_count = 0;                               // the network's in_links, which the pass was sized for
  std::vector<uint32_t> stack;                         // scratch for the range check
  std::vector<PreparedCalendar::Positions> calendars;  // per network calendar, refreshed by every pass
  // Per network calendar, scratch of the passes, side by side so that a loop reads one record.
  struct CalendarScratch {
    int64_t total = 0;           // its working minutes where positions can date work on it, else 0
    int64_t start_floor = 0;     // forward: the position no work may start before
    int64_t latest_key = 0;      // forward: the latest finish dated from positions, as 2 w + form
    int64_t finish_ceiling = 0;  // backward: the backward start in its working time
  };
  std::vector<CalendarScratch> per_calendar;
  int64_t project_finish = 0;

  int64_t early_start(uint32_t i) const {
    if (!(derived[i] & kStartFromPosition)) return early[i].start;
    const PreparedCalendar::Positions& cal = calendars[calendar_of[i]];
    return (derived[i] & kStartAtPeriodEnd) ? cal.end_of(early_work[i].start) : cal.start_of(early_work[i].start);
  }
  int64_t early_finish(uint32_t i) const {
    if (!(derived[i] & kFinishFromPosition)) return early[i].finish;
    const PreparedCalendar::Positions& cal = calendars[calendar_of[i]];
    return (derived[i] & kFinishAtPeriodStart) ? cal.start_of(early_work[i].finish) : cal.end_of(early_work[i].finish);
  }
  int64_t late_finish(uint32_t i) const {
    if (!(derived[i] & kLateFromPositions)) return late[i].finish;
    return calendars[calendar_of[i]].end_of(late_work[i].finish);
  }
  int64_t late_start(uint32_t i) const {
    if (!(derived[i] & kLateFromPositions)) return late[i].start;
    const DatePair w = late_work[i];
    const PreparedCalendar::Positions& cal = calendars[calendar_of[i]];
    if (w.start >= w.finish) return cal.end_of(w.finish);
    return (derived[i] & kLateStartAtPeriodEnd) ? cal.end_of(w.start) : cal.start_of(w.start);
  }
  DatePair late_dates(uint32_t i) const {
    if (!(derived[i] & kLateFromPositions)) return late[i];
    const PreparedCalendar::Positions& cal = calendars[calendar_of[i]];
    const DatePair w = late_work[i];
    const int64_t lf = cal.end_of(w.finish);
    if (w.start >= w.finish) return DatePair{lf, lf};
    return DatePair{(derived[i] & kLateStartAtPeriodEnd) ? cal.end_of(w.start) : cal.start_of(w.start), lf};
  }
};
}  // namespace detail

struct LinkMeasures;

class CpmPass {
 public:
  // Sized for the network: its activities, links and pairs.
  explicit CpmPass(const CpmNetwork& network);

  // What the last run_pass that succeeded gave. Per activity in network order, minute stamps; valid for
  // scheduled activities, the late dates, floats and critical flag only for those that are not completed.
  // Floats are working minutes on the activity's calendar. The dates of most activities are kept as
  // working positions and turned into stamps here.
  // Completed work held in logic shows its actual dates; the dates it was held at bound only its successors.
  DatePair early(uint32_t position) const;
  DatePair late(uint32_t position) const { return a_.late_dates(position); }
  std::span<const int64_t> total_float() const { return a_.total_float; }
  std::span<const uint8_t> critical() const { return a_.critical; }
  // The latest early finish; the data date when nothing is scheduled.
  int64_t project_finish() const { return a_.project_finish; }

 private:
  friend Status run_pass(const CpmNetwork& network, std::span<const int64_t> durations, CpmPass& pass);
  friend Status measure_links(const CpmNetwork& network, const CpmPass& pass, LinkMeasures& out);
  friend CpmResult pass_result(const CpmNetwork& network, const CpmPass& pass, double elapsed_ms);
  detail::PassArrays a_;
};

// What follows from the slack of every link after a pass.
struct LinkMeasures {
  // Per link of CpmNetwork::in_links: slack in working minutes on the successor's calendar, negative when
  // violated; valid for links whose successor is scheduled. A link drives when its slack is at most 0,
  // unless it bounds the start of started work.
  std::vector<int64_t> link_slack;
  // Per activity, valid for scheduled activities that are not completed: the free float (working minutes)
  // and whether it lies on the longest path.
  std::vector<int64_t> free_float;
  std::vector<uint8_t> on_longest_path;
  std::vector<int64_t> least_slack;  // scratch: per activity the smallest slack of its links to unfinished work
  std::vector<uint32_t> stack;       // scratch for the longest-path walk
};

// Dates the network with the given durations (minutes, in network order; network.durations() gives the
// prepared ones). Fails, leaving the pass's dates unspecified, when the pass was sized for another network,
// when a duration is negative ("activity 1042: negative duration -480 minutes") or when a date that a result
// would show cannot be represented.
Status run_pass(const CpmNetwork& network, std::span<const int64_t> durations, CpmPass& pass);

// Measures the links of the last pass that run_pass completed over the network, sizing out on first use
// (later calls with the same network allocate nothing). Fails when the pass was sized for another network.
Status measure_links(const CpmNetwork& network, const CpmPass& pass, LinkMeasures& out);

// The result of a pass that run_pass completed.
CpmResult pass_result(const CpmNetwork& network, const CpmPass& pass, double elapsed_ms);

}  // namespace norvo::cpm
