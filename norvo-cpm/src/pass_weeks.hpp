#pragma once
// The passes over a network whose calendar tables step by the week (CpmNetwork::by_week), compiled apart
// from those that step by the day (see pass_loops.hpp).
#include <cstdint>
#include <optional>
#include <span>

#include "norvo/cpm/pass.hpp"

namespace norvo::cpm::detail {

// The forward pass: gives how many activities the range check must look at (listed in p.stack), and sets
// fast_finish to the latest early finish of the others.
size_t forward_by_week(const CpmNetwork& net, std::span<const int64_t> durations, PassArrays& p, int64_t& fast_finish);
// The backward pass with the floats: gives the first activity in the listing order whose late dates are out
// of range, or none.
std::optional<uint32_t> backward_by_week(const CpmNetwork& net, std::span<const int64_t> durations, PassArrays& p);

}  // namespace norvo::cpm::detail
