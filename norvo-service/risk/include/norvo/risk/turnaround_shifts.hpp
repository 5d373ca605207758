#pragma once
// The turnaround plan read as a shutdown team reads it: 12-hour shifts from the window start, the plan by
// top-level WBS element, and the open milestones measured from the window start. Only the plan side (B)
// of the scenario comparison is read.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "norvo/text/datetime.hpp"
#include "norvo/wire/compare_result.hpp"
#include "norvo/wire/scenario_result.hpp"
#include "norvo/wire/turnaround.hpp"

namespace norvo::risk {

inline constexpr std::size_t kMaxShiftRows = 240;
inline constexpr const char* kShiftTableLimitedWarning = "Shift table limited to the first 240 shifts (120 days)";

// Signed hours from `from` to `to`: the difference cut toward zero to whole minutes, over 60.
double hours_between(const LocalDateTime& from, const LocalDateTime& to);

// One row per 12-hour shift from the window start up to the plan finish, at most 240 (the warning is
// appended when the plan runs beyond them).
std::vector<wire::ShiftRow> build_shift_table(const std::vector<wire::CompareRow>& rows,
                                              const LocalDateTime& window_start,
                                              const std::optional<LocalDateTime>& plan_finish,
                                              std::vector<std::string>& warnings);

// One row per top-level WBS code (activities without WBS under "(project level)"), by first start.
std::vector<wire::PhaseRow> build_phases(const std::vector<wire::CompareRow>& rows, const LocalDateTime& window_start);

std::vector<wire::TurnaroundMilestone> build_turnaround_milestones(
    const std::vector<wire::ScenarioMilestone>& milestones, const LocalDateTime& window_start);

}  // namespace norvo::risk
