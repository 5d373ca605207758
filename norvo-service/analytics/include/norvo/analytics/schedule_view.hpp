#pragma once
// The schedule view: one project laid out as tables with P6's stored dates, durations and floats in
// working days, and a pair of baseline dates per activity.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "norvo/analytics/view_wbs_row.hpp"
#include "norvo/model/schedule.hpp"

namespace norvo::analytics {

struct ViewActivityRow {
  int64_t id = 0;
  std::string code;
  std::string name;
  std::optional<int64_t> wbs_id;
  ActivityKind kind = ActivityKind::Task;
  ActivityStatus status = ActivityStatus::NotStarted;
  std::optional<LocalDateTime> start, finish;
  std::optional<LocalDateTime> early_start, early_finish, late_start, late_finish;
  std::optional<LocalDateTime> baseline_start, baseline_finish;
  std::optional<LocalDateTime> actual_start, actual_finish;
  double original_duration_days = 0.0;
  double remaining_duration_days = 0.0;
  std::optional<double> total_float_days;
  std::optional<double> free_float_days;
  double percent_complete = 0.0;
  bool critical = false;
  std::optional<int64_t> calendar_id;
  std::optional<std::string_view> constraint;  // a label of `constraint_label`
  std::optional<LocalDateTime> constraint_date;
  uint64_t predecessor_count = 0;
  uint64_t successor_count = 0;
};

struct ViewRelationshipRow {
  int64_t predecessor_id = 0;
  int64_t successor_id = 0;
  RelationshipKind kind = RelationshipKind::FS;
  double lag_days = 0.0;
};

struct ViewCalendarRow {
  int64_t id = 0;
  std::string name;
  std::string kind;
  double hours_per_day = 8.0;  // as stored (0 and negative passed on); 8.0 when absent
  std::vector<uint8_t> work_days;
  uint64_t exceptions = 0;
};

struct ScheduleView {
  Project project;
  std::optional<LocalDateTime> data_date;
  std::string baseline_source;
  std::vector<ViewWbsRow> wbs;
  std::vector<ViewActivityRow> activities;
  std::vector<ViewRelationshipRow> relationships;
  std::vector<ViewCalendarRow> calendars;
  std::vector<ActivityCodeType> code_types;
};

// Baseline dates by activity id, and where they come from.
struct BaselineDates {
  std::unordered_map<int64_t, std::pair<std::optional<LocalDateTime>, std::optional<LocalDateTime>>> dates;
  std::string label;
};

// "Start On", "Start On or After", ... "As Late As Possible", "Unknown".
std::string_view constraint_label(ConstraintKind kind);

// None when no project of the schedule has the id.
std::optional<ScheduleView> build_schedule_view(const Schedule& schedule, int64_t project_id);

// The P6 baseline project's dates when that project is in the same schedule ("Baseline project
// {short name}"), else each activity's planned dates ("P6 planned dates").
BaselineDates planned_dates_baseline(const Schedule& schedule, int64_t project_id);

// Rewrites every row's baseline dates from the matching activity (by GUID, else Activity ID) of
// another version's project, and sets the label.
void overlay_baseline(ScheduleView& view, const Schedule& current, int64_t current_project_id, const Schedule& baseline,
                      int64_t baseline_project_id, std::string label);

}  // namespace norvo::analytics
