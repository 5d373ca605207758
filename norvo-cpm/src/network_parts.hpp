#pragma once
// The pieces of preparing a network that its edits redo.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "norvo/cpm/network.hpp"

namespace norvo::cpm::detail {

// Sets the activity's dated constraints (primary first) and its counts of ignored ALAP and unknown ones.
// The working positions of the dates are left to work_constraints.
void take_constraints(NetworkActivity& a, const std::optional<Constraint>& primary,
                      const std::optional<Constraint>& secondary);
// The constraint dates in the working time of the activity's calendar (kUnknownWork where it cannot tell).
// Gives the bounds they allow.
ConstraintBounds work_constraints(const CpmNetwork& net, NetworkActivity& a);

// |lag|, saturating.
inline int64_t lag_size(int64_t lag) { return lag >= 0 ? lag : lag == INT64_MIN ? INT64_MAX : -lag; }

// The link's NetworkLinkCalendars flags, from its lag calendar, lag and the calendars of its two ends.
uint8_t link_calendar_flags(const CpmNetwork& net, const NetworkLink& l);

// The activities whose progress is out of sequence: started while an FS predecessor has no actual finish.
std::vector<int64_t> out_of_sequence_ids(const CpmNetwork& net);
std::string out_of_sequence_message(const CpmOptions& options);
// The ALAP and unknown constraint occurrences, in network order.
std::vector<int64_t> alap_ids(const CpmNetwork& net);
std::vector<int64_t> unknown_constraint_ids(const CpmNetwork& net);

// Replaces the warning of the code (removing it when there are no occurrences), keeping the code order.
void place_warning(std::vector<CpmWarning>& warnings, const CpmWarningCode& code, std::string message,
                   const std::vector<int64_t>& activity_ids);

}  // namespace norvo::cpm::detail
