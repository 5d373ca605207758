#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "norvo/text/datetime.hpp"

namespace norvo {

enum class ActivityKind : uint8_t {
  Task,               // TT_Task
  ResourceDependent,  // TT_Rsrc
  StartMilestone,     // TT_Mile
  FinishMilestone,    // TT_FinMile
  LevelOfEffort,      // TT_LOE
  WbsSummary,         // TT_WBS
  Unknown,            // any other type text
};

enum class ActivityStatus : uint8_t {
  NotStarted,  // TK_NotStart and anything else
  InProgress,  // TK_Active
  Completed,   // TK_Complete
};

enum class ConstraintKind : uint8_t {
  StartOn,           // CS_MSO
  StartOnOrAfter,    // CS_MSOA
  StartOnOrBefore,   // CS_MSOB
  FinishOn,          // CS_MEO
  FinishOnOrAfter,   // CS_MEOA
  FinishOnOrBefore,  // CS_MEOB
  MandatoryStart,    // CS_MANDSTART
  MandatoryFinish,   // CS_MANDFIN
  AsLateAsPossible,  // CS_ALAP
  Unknown,           // any other non-empty code
};

inline constexpr std::array<std::string_view, 7> kActivityKindSpellings = {
    "Task", "ResourceDependent", "StartMilestone", "FinishMilestone", "LevelOfEffort", "WbsSummary", "Unknown"};
inline constexpr std::array<std::string_view, 3> kActivityStatusSpellings = {"NotStarted", "InProgress", "Completed"};
inline constexpr std::array<std::string_view, 10> kConstraintKindSpellings = {
    "StartOn",          "StartOnOrAfter", "StartOnOrBefore", "FinishOn",         "FinishOnOrAfter",
    "FinishOnOrBefore", "MandatoryStart", "MandatoryFinish", "AsLateAsPossible", "Unknown"};

constexpr const auto& enum_spellings(ActivityKind) { return kActivityKindSpellings; }
constexpr const auto& enum_spellings(ActivityStatus) { return kActivityStatusSpellings; }
constexpr const auto& enum_spellings(ConstraintKind) { return kConstraintKindSpellings; }
constexpr std::string_view spelling(ActivityKind k) { return kActivityKindSpellings[static_cast<size_t>(k)]; }
constexpr std::string_view spelling(ActivityStatus s) { return kActivityStatusSpellings[static_cast<size_t>(s)]; }
constexpr std::string_view spelling(ConstraintKind k) { return kConstraintKindSpellings[static_cast<size_t>(k)]; }

// A P6 constraint code (already trimmed) to its kind: exact, case-sensitive; empty gives none,
// an unknown non-empty code gives Unknown.
std::optional<ConstraintKind> constraint_kind_from_p6_code(std::string_view code);

// One date constraint of an activity.
struct Constraint {
  ConstraintKind kind = ConstraintKind::StartOn;
  std::optional<LocalDateTime> date;
  std::string p6_code;  // the code kind was taken from; the only record of what the source said for Unknown
  bool operator==(const Constraint&) const = default;
};

// One P6 activity. Durations and floats are hours.
struct Activity {
  int64_t id = 0;
  int64_t project_id = 0;
  std::optional<int64_t> wbs_id;
  std::optional<int64_t> calendar_id;
  std::optional<int64_t> primary_resource_id;
  std::string code;
  std::string name;
  ActivityKind kind = ActivityKind::Task;
  ActivityStatus status = ActivityStatus::NotStarted;
  std::optional<std::string> duration_type;          // "DT_FixedDUR2", "DT_FixedDrtn", "DT_FixedQty", "DT_FixedRate"
  std::optional<std::string> percent_complete_type;  // "CP_Phys", "CP_Drtn", "CP_Units"
  double original_duration_hrs = 0.0;
  double remaining_duration_hrs = 0.0;
  std::optional<double> physical_percent_complete;
  std::optional<LocalDateTime> actual_start;
  std::optional<LocalDateTime> actual_finish;
  std::optional<LocalDateTime> early_start;
  std::optional<LocalDateTime> early_finish;
  std::optional<LocalDateTime> late_start;
  std::optional<LocalDateTime> late_finish;
  std::optional<LocalDateTime> planned_start;
  std::optional<LocalDateTime> planned_finish;
  std::optional<LocalDateTime> remaining_early_start;
  std::optional<LocalDateTime> remaining_early_finish;
  std::optional<LocalDateTime> expected_finish;
  std::optional<LocalDateTime> suspend_date;
  std::optional<LocalDateTime> resume_date;
  std::optional<double> total_float_hrs;
  std::optional<double> free_float_hrs;
  std::optional<Constraint> primary_constraint;
  std::optional<Constraint> secondary_constraint;
  bool driving_path = false;
  std::optional<int64_t> float_path;
  std::optional<int64_t> float_path_order;
  std::optional<std::string> priority;  // "PT_Top", "PT_High", "PT_Normal", "PT_Low", "PT_Lowest"
  std::optional<std::string> guid;
  bool operator==(const Activity&) const = default;
};

}  // namespace norvo
