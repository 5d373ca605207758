#pragma once
// The engine's options and how they are derived from a P6 project and its scheduling options.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "norvo/model/schedule.hpp"

namespace norvo::cpm {

// The calendar on which relationship lags are counted.
enum class LagCalendar : uint8_t { Predecessor = 0, Successor = 1, TwentyFourHour = 2, ProjectDefault = 3 };
// Which float is reported as total float.
enum class FloatType : uint8_t { Finish = 0, Start = 1, Smallest = 2 };

inline constexpr std::array<std::string_view, 4> kLagCalendarSpellings = {"Predecessor", "Successor", "TwentyFourHour",
                                                                          "ProjectDefault"};
inline constexpr std::array<std::string_view, 3> kFloatTypeSpellings = {"Finish", "Start", "Smallest"};
constexpr std::string_view spelling(LagCalendar v) { return kLagCalendarSpellings[static_cast<size_t>(v)]; }
// Also the display text of the float type: "Finish", "Start", "Smallest".
constexpr std::string_view spelling(FloatType v) { return kFloatTypeSpellings[static_cast<size_t>(v)]; }

// Times are minute stamps (calendar.hpp).
struct CpmOptions {
  int64_t data_date = 0;                 // no remaining work is scheduled before it
  std::optional<int64_t> project_start;  // earliest start of work that has not started
  bool retained_logic = true;            // started work waits for unfinished finish-to-start predecessors
  bool progress_override = false;        // started work ignores its predecessors; wins over retained logic
  LagCalendar lag_calendar = LagCalendar::Predecessor;
  FloatType float_type = FloatType::Finish;
  double critical_float_hrs = 0.0;        // critical when total float is at most this
  std::optional<int64_t> must_finish_by;  // the backward pass starts here instead of the early finish
  bool ignore_calendar_exceptions = false;
  bool operator==(const CpmOptions&) const = default;
};

// The options of a project: absent when the schedule has no project with the id, or it has neither a data
// date nor a planned start. Callers report that as "project has no data date; it cannot be scheduled".
std::optional<CpmOptions> cpm_options_for_project(const Schedule& schedule, int64_t project_id);

// Hours to whole minutes: x60, halves away from zero, NaN to 0, saturating at the 64-bit range.
inline int64_t hours_to_minutes(double hours) {
  const double m = hours * 60.0;
  if (std::isnan(m)) return 0;
  constexpr double kTwo63 = 9223372036854775808.0;
  if (m >= kTwo63) return std::numeric_limits<int64_t>::max();
  if (m <= -kTwo63) return std::numeric_limits<int64_t>::min();
  // std::llround without the library call: the whole part converts exactly and so does the rest, which is
  // 0 from 2^53 on.
  const auto whole = static_cast<int64_t>(m);
  const double rest = m - static_cast<double>(whole);
  return whole + (rest >= 0.5 ? 1 : 0) - (rest <= -0.5 ? 1 : 0);
}
constexpr double minutes_to_hours(int64_t minutes) { return static_cast<double>(minutes) / 60.0; }

}  // namespace norvo::cpm
