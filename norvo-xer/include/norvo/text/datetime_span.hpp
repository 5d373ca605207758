#pragma once
// Differences of two local date-times, exact over the whole 64-bit year range.
//
// The difference is taken once, down to the nanosecond, in 128-bit arithmetic, and only then cut to
// whole minutes toward zero (so one minute less one nanosecond is 0 minutes either way round). A
// result that does not fit 64 bits is none, never a wrapped number.
#include <cstdint>
#include <optional>

#include "norvo/text/datetime.hpp"

namespace norvo {

// Whole minutes from `from` to `to`; negative when `to` is earlier.
std::optional<int64_t> minutes_between(const LocalDateTime& from, const LocalDateTime& to);

// Calendar days from `from` to `to`: `minutes_between` divided by 1440.
std::optional<double> calendar_days_between(const LocalDateTime& from, const LocalDateTime& to);

}  // namespace norvo
