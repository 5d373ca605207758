#pragma once
// The engine's warnings: non-fatal problems of one pass, each code at most once per result, in the order of
// the code table below.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace norvo::cpm {

struct CpmWarning {
  std::string severity;  // "warning", "info" or "unsupported"
  std::string code;      // upper snake case
  std::string message;
  uint64_t count = 0;                        // occurrences
  std::vector<int64_t> sample_activity_ids;  // the first 25 occurrences, in the order met
  bool operator==(const CpmWarning&) const = default;
};

inline constexpr size_t kMaxWarningSamples = 25;

struct CpmWarningCode {
  std::string_view code;
  std::string_view severity;
  std::string_view message;
};

// The codes in the order in which they stand in a result.
inline constexpr CpmWarningCode kNoProjectCalendar{
    "NO_PROJECT_CALENDAR", "warning", "Project default calendar not found; using a 24-hour calendar as fallback"};
inline constexpr CpmWarningCode kLoeWbsSummary{
    "LOE_WBS_SUMMARY", "unsupported",
    "Level of Effort / WBS Summary activities are not recalculated (dates kept from P6)"};
inline constexpr CpmWarningCode kRsrcDependentActivityCalendar{
    "RSRC_DEPENDENT_ACTIVITY_CALENDAR", "info",
    "Resource-dependent activities without a primary-resource calendar were scheduled on the activity calendar"};
inline constexpr CpmWarningCode kMissingCalendar{
    "MISSING_CALENDAR", "warning",
    "Activities whose calendar is missing were scheduled on the project default calendar"};
inline constexpr CpmWarningCode kAlap{"ALAP", "unsupported",
                                      "As-Late-As-Possible constraints are treated as no constraint"};
inline constexpr CpmWarningCode kUnknownConstraint{"UNKNOWN_CONSTRAINT", "unsupported",
                                                   "Unrecognised constraint types were ignored"};
inline constexpr CpmWarningCode kSuspendResume{"SUSPEND_RESUME", "unsupported",
                                               "Suspend/resume dates are ignored by this engine version"};
inline constexpr CpmWarningCode kExternalRelationships{
    "EXTERNAL_RELATIONSHIPS", "unsupported",
    "Relationships to activities outside this project/file are ignored (external dates not applied)"};
inline constexpr CpmWarningCode kCircularLogic{
    "CIRCULAR_LOGIC", "warning",
    "Activities in or downstream of a relationship loop were excluded from the calculation"};
// The message has one placeholder "{}": "progress override", "retained logic" or "actual dates".
inline constexpr CpmWarningCode kOutOfSequence{"OUT_OF_SEQUENCE", "info",
                                               "Out-of-sequence progress detected; handled with {}"};
// The message has one placeholder "{}": the display text of the float type.
inline constexpr CpmWarningCode kFloatType{"FLOAT_TYPE", "info",
                                           "Total float computed as {} float per project options"};

// Appends one warning for the occurrences (activity ids in the order met): count = their number, samples =
// the first 25. Nothing is appended when there are none.
void push_cpm_warning(std::vector<CpmWarning>& warnings, std::string_view severity, std::string_view code,
                      std::string message, const std::vector<int64_t>& activity_ids);

// The message of a code with its one placeholder filled.
std::string fill_warning_message(std::string_view message, std::string_view value);

}  // namespace norvo::cpm
