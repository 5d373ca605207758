#include "norvo/cpm/pass.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "norvo/text/number.hpp"
#include "pass_parts.hpp"
#include "pass_weeks.hpp"

namespace norvo::cpm {
namespace {

constexpr int64_t kUnit = kMinutesPerDay;

}  // namespace
}  // namespace norvo::cpm

#include "pass_loops.hpp"

namespace norvo::cpm {
namespace {

Error date_range_error(int64_t activity_id, bool has_activity) {
  std::string text = "the schedule produces a date outside the supported range";
  if (has_activity) text += " (activity " + int_text(activity_id) + ")";
  return Error(std::move(text));
}

}  // namespace

DatePair CpmPass::early(uint32_t position) const {
  if (a_.network != nullptr && (a_.network->state[position] & kStateHeldInLogic)) [[unlikely]] {
    const NetworkActivity& a = a_.network->activities[position];
    const int64_t start = a.has_actual_start ? a.actual_start : a_.network->options.data_date;
    return DatePair{start, a.has_actual_finish ? a.actual_finish : start};
  }
  return DatePair{a_.early_start(position), a_.early_finish(position)};
}

CpmPass::CpmPass(const CpmNetwork& network) {
  const size_t n = network.size();
  a_.early.assign(n, DatePair{});
  a_.late.assign(n, DatePair{});
  a_.early_work.assign(n, DatePair{});
  a_.late_work.assign(n, DatePair{});
  a_.total_float.assign(n, 0);
  a_.critical.assign(n, 0);
  a_.link_count = network.in_links.size();
  a_.stack.assign(n, 0);
  a_.calendars.resize(network.calendars.size());
  a_.per_calendar.resize(network.calendars.size());
  a_.derived.assign(n, 0);
  a_.calendar_of = network.calendar_of.data();
}

Status run_pass(const CpmNetwork& net, std::span<const int64_t> durations, CpmPass& pass) {
  detail::PassArrays& p = pass.a_;
  if (p.early.size() != net.size() || p.link_count != net.in_links.size() ||
      p.calendars.size() != net.calendars.size()) {
    return Error("the pass does not belong to this network");
  }
  if (durations.size() != net.size()) {
    return Error(std::string("the durations do not match the network: ") + uint_text(durations.size()) + " for " +
                 uint_text(net.size()) + " activities");
  }
  // One cheap sweep before any dating: a negative amount would walk working time backwards. The amounts
  // are ORed together, which the compiler turns into a few vector instructions: the sign bit tells of a
  // negative one, and of amounts that are not negative the OR is at least the largest, so only an OR beyond
  // what the tables reach asks for the largest itself.
  uint64_t bits = 0;
  for (const int64_t d : durations) bits |= static_cast<uint64_t>(d);
  if (bits >> 63) [[unlikely]] {
    for (size_t i = 0; i < durations.size(); ++i) {
      if (durations[i] < 0) {
        return Error("activity " + int_text(net.activities[i].id) + ": negative duration " + int_text(durations[i]) +
                     " minutes");
      }
    }
  }
  if (!stamp_in_range(net.options.data_date)) return date_range_error(0, false);
  for (size_t c = 0; c < net.calendars.size(); ++c) {
    p.calendars[c] = net.calendars[c].positions();
    // The passes read the tables in the network's unit; a table in another is left to the stamps.
    p.calendars[c].direct &= p.calendars[c].weekly == net.by_week;
  }
  // A duration or lag beyond what the tables count exactly: every date by stamps.
  const int64_t reach = net.position_reach;
  const auto longest = [&] {
    return durations.empty() ? int64_t{0} : std::max(int64_t{0}, *std::ranges::max_element(durations));
  };
  const bool beyond_reach = (reach < 0 || bits > static_cast<uint64_t>(reach)) && longest() > reach;
  if (beyond_reach || net.longest_lag > reach) [[unlikely]] {
    for (PreparedCalendar::Positions& cal : p.calendars) cal.direct = false;
  }
  // Tables of one network span the same days, so a pass places positions between them without comparing
  // their spans, unless one does not.
  const PreparedCalendar::Positions* first_direct = nullptr;
  bool shared = true;
  for (const PreparedCalendar::Positions& cal : p.calendars) {
    if (!cal.direct) continue;
    if (first_direct == nullptr) first_direct = &cal;
    shared &= cal.lo_stamp == first_direct->lo_stamp && cal.hi_stamp == first_direct->hi_stamp;
  }
  for (PreparedCalendar::Positions& cal : p.calendars) cal.shared_span = shared && cal.direct;
  p.calendar_of = net.calendar_of.data();  // for the dates read later
  p.network = &net;
  int64_t finish = kNone;
  // The tables of a network that spans many decades step by the week, and its passes with them.
  const size_t checked =
      net.by_week ? detail::forward_by_week(net, durations, p, finish) : forward(net, durations, p, finish);
  p.project_finish = net.options.data_date;
  if (!net.order.empty()) {
    // Completed work not held in logic keeps the dates the network noted, and their check with them.
    finish = std::max(finish, net.settled_finish);
    bool in_range = net.settled_out_of_range == UINT32_MAX;
    for (size_t k = 0; k < checked; ++k) {
      const DatePair& e = p.early[p.stack[k]];
      finish = std::max(finish, e.finish);
      in_range &= stamp_in_range(e.start);
      in_range &= stamp_in_range(e.finish);
    }
    p.project_finish = finish;
    if (!in_range) {
      uint32_t first = net.settled_out_of_range;  // the first out of range in the listing order
      for (size_t k = 0; k < checked; ++k) {
        const uint32_t i = p.stack[k];
        if (!stamp_in_range(p.early[i].start) || !stamp_in_range(p.early[i].finish)) {
          if (first == UINT32_MAX || net.listing_rank[i] < net.listing_rank[first]) first = i;
        }
      }
      return date_range_error(net.activities[first].id, true);
    }
  }
  const std::optional<uint32_t> late_out_of_range =
      net.by_week ? detail::backward_by_week(net, durations, p) : backward_and_measure(net, durations, p);
  if (const std::optional<uint32_t> i = late_out_of_range) {
    return date_range_error(net.activities[*i].id, true);
  }
  return ok_status();
}

}  // namespace norvo::cpm
