/*
 * Runs the forward and backward passes with one week as the unit, handing both calls unchanged to
 * the loops of pass_loops.hpp.
 */
#include "pass_weeks.hpp"

#include "norvo/cpm/prepared_calendar.hpp"

namespace norvo::cpm {
namespace {

// Stands ahead of the pass_loops.hpp include so the loops can see it.
constexpr int64_t kUnit = PreparedCalendar::kMinutesPerWeek;

}  // namespace
}  // namespace norvo::cpm

#include "pass_loops.hpp"

namespace norvo::cpm::detail {

size_t forward_by_week(const CpmNetwork& net, std::span<const int64_t> durations, PassArrays& p, int64_t& fast_finish) {
  return forward(net, durations, p, fast_finish);
}

std::optional<uint32_t> backward_by_week(const CpmNetwork& net, std::span<const int64_t> durations, PassArrays& p) {
  return backward_and_measure(net, durations, p);
}

}  // namespace norvo::cpm::detail
