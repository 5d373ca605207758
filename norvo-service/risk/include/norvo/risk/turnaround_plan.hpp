#pragma once
// The turnaround plan of one project: the chosen shift pattern on the calendars of its open work, an
// optional critical resource held to a daily limit, the rescheduled plan measured against the outage
// window and priced in lost production, an optional risk analysis, and the shift, phase and milestone
// tables.
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "norvo/model/work_period.hpp"
#include "norvo/wire/prepared_run.hpp"
#include "norvo/wire/turnaround.hpp"

namespace norvo::risk {

inline constexpr const char* kKeepCalendarsLabel = "Keep the schedule's calendars";
inline constexpr const char* kShiftNoteWarning =
    "Activity durations stay in working hours: more working hours per day finish the same work in less "
    "elapsed time. Holidays in the calendars still apply.";

struct ShiftPattern {
  const char* id;
  const char* label;
  uint16_t start_min, end_min;
  bool sunday;  // whether Sunday is a working day (every other day is)
  double hours_per_day;
};

// The pattern that `shift` names exactly, or none (the schedule's calendars are kept).
std::optional<ShiftPattern> find_shift_pattern(const std::string& shift);

// The seven day lists of a pattern, Sunday first.
std::vector<std::vector<WorkPeriod>> shift_week(const ShiftPattern& pattern);

// The calendar edits of a pattern for the open work of the project, in ascending calendar id, with the
// note warning; the label of the pattern (or of keeping the calendars).
std::string plan_shift_calendars(const Schedule& schedule, int64_t project_id, const std::string& shift,
                                 std::vector<wire::Edit>& edits, std::vector<std::string>& warnings);

// The loss rate: the configured production loss per hour, 0 when negative or not a number.
double turnaround_loss_rate(const wire::TurnaroundConfig& config);

// `cancel`, when given, stops the risk simulation (the program shutting down).
wire::TurnaroundResult run_turnaround(const wire::PreparedRun& prepared, int64_t project_id,
                                      const wire::TurnaroundConfig& config, const std::string& base_label,
                                      const std::atomic<bool>* cancel = nullptr);

}  // namespace norvo::risk
