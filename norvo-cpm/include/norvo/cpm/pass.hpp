#pragma once
// Dating a prepared network: the forward and backward passes, link slack, floats, critical flags and the
// longest path, over dense arrays indexed by network position.
//
// A CpmPass holds the arrays of one pass. It is sized once for its network; run_pass then allocates nothing,
// so a thread can re-date one shared network thousands of times with different durations.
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

struct CpmPass {
  CpmPass() = default;
  explicit CpmPass(const CpmNetwork& network);

  // Per activity, minute stamps. Valid for scheduled activities; the late dates and floats only for those
  // that are not completed. Floats are working minutes.
  std::vector<DatePair> early, late;
  // The same dates as positions in the working time of the activity's calendar (PreparedCalendar::worked),
  // or kUnknownWork where the calendar cannot give them directly.
  std::vector<DatePair> early_work, late_work;
  std::vector<int64_t> total_float, free_float;
  std::vector<uint8_t> critical, on_longest_path;
  // Per link of CpmNetwork::out_links: slack in working minutes on the successor's calendar and whether it
  // drives; valid for links whose successor is scheduled.
  std::vector<int64_t> link_slack;
  std::vector<uint8_t> link_driving;
  std::vector<int64_t> pair_slack;  // per (predecessor, successor) pair: the smallest slack of its links
  int64_t project_finish = 0;       // latest early finish; the data date when nothing is scheduled
  std::vector<uint32_t> stack;      // scratch for the range check and the longest-path walk
};

// Dates the network with the given durations (minutes, in network order; network.durations() gives the
// prepared ones). Fails only when a date that a result would show cannot be represented.
Status run_pass(const CpmNetwork& network, std::span<const int64_t> durations, CpmPass& pass);

// The result of a pass that run_pass completed.
CpmResult pass_result(const CpmNetwork& network, const CpmPass& pass, double elapsed_ms);

}  // namespace norvo::cpm
