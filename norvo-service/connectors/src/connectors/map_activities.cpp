// The percent pre-pass and the activities stage (TASK).
#include <array>
#include <cmath>

#include "connectors/mapper_run.hpp"
#include "norvo/text/number.hpp"

namespace norvo::connectors::mapping {

namespace {

std::optional<double> percent_value(const P6Row& a) {
  return parse_decimal_number(field(a, "PhysicalPercentComplete"));
}

std::string percent_text(std::string_view text, bool scale) {
  auto v = parse_decimal_number(text);
  if (!v) return {};
  if (std::isnan(*v)) return "NaN";
  const double value = scale ? *v * 100.0 : *v;
  return fixed_number_text(value);
}

}  // namespace

void percent_prepass(Run& run, PercentForm form) {
  if (form == PercentForm::Fractions) {
    run.scale_percent = true;
    return;
  }
  double largest = 0.0;
  for (const P6Row& a : run.objects.activities) {
    const auto v = percent_value(a);
    if (v && !std::isnan(*v) && *v > largest) largest = *v;
  }
  if (!(largest > 0.0 && largest <= 1.0)) return;
  for (const P6Row& a : run.objects.activities) {
    const auto v = percent_value(a);
    if (v && *v > 0.0 && *v < 1.0) {
      run.notes.emplace_back("percent complete values were 0\u20131 fractions and were scaled to 0\u2013100");
      run.scale_percent = true;
      return;
    }
  }
}

// The fields of an activity the TASK row reads, by their places in kActivityFields.
enum ActivityField : std::size_t {
  kProject,
  kWbs,
  kObjectId,
  kCalendar,
  kPrimaryResource,
  kId,
  kName,
  kType,
  kStatus,
  kDurationType,
  kPercentType,
  kPlannedDuration,
  kRemainingDuration,
  kPercent,
  kActualStart,
  kActualFinish,
  kEarlyStart,
  kEarlyFinish,
  kLateStart,
  kLateFinish,
  kPlannedStart,
  kPlannedFinish,
  kRemainingStart,
  kRemainingFinish,
  kExpectedFinish,
  kSuspend,
  kResume,
  kTotalFloat,
  kFreeFloat,
  kConstraint,
  kConstraintDate,
  kConstraint2,
  kConstraintDate2,
  kDrivingPath,
  kFloatPath,
  kFloatPathOrder,
  kPriority,
  kGuid,
  kActivityFieldCount
};

const FieldPicker& activity_fields() {
  static const FieldPicker picker({"ProjectObjectId",
                                   "WBSObjectId",
                                   "ObjectId",
                                   "CalendarObjectId",
                                   "PrimaryResourceObjectId",
                                   "Id",
                                   "Name",
                                   "Type",
                                   "Status",
                                   "DurationType",
                                   "PercentCompleteType",
                                   "PlannedDuration",
                                   "RemainingDuration",
                                   "PhysicalPercentComplete",
                                   "ActualStartDate",
                                   "ActualFinishDate",
                                   "EarlyStartDate",
                                   "EarlyFinishDate",
                                   "LateStartDate",
                                   "LateFinishDate",
                                   "PlannedStartDate",
                                   "PlannedFinishDate",
                                   "RemainingEarlyStartDate",
                                   "RemainingEarlyFinishDate",
                                   "ExpectedFinishDate",
                                   "SuspendDate",
                                   "ResumeDate",
                                   "TotalFloat",
                                   "FreeFloat",
                                   "PrimaryConstraintType",
                                   "PrimaryConstraintDate",
                                   "SecondaryConstraintType",
                                   "SecondaryConstraintDate",
                                   "DrivingPathFlag",
                                   "FloatPath",
                                   "FloatPathOrder",
                                   "LevelingPriority",
                                   "GUID"});
  return picker;
}

void map_activities(Run& run) {
  const std::vector<P6Row>& activities = run.objects.activities;
  for (const P6Row& a : activities) {
    const std::string_view pid = field(a, "ProjectObjectId");
    if (!run.project_roots.contains(std::string(pid))) continue;
    run.activity_projects.insert_or_assign(std::string(field(a, "ObjectId")), std::string(pid));
  }
  const FieldPicker& picker = activity_fields();
  map_rows(activities.size(), run.task, [&](std::size_t i, TableDraft& task) {
    std::array<std::string_view, kActivityFieldCount> f;
    picker.pick(activities[i], f);
    const std::string_view pid = f[kProject];
    const auto root = run.project_roots.find(std::string(pid));
    if (root == run.project_roots.end()) return;
    const std::string_view w = f[kWbs];
    const bool own_wbs = !w.empty() && w != pid && run.wbs_ids.contains(std::string(w));

    auto text = [&](ActivityField k) { return std::string(f[k]); };
    auto date = [&](ActivityField k) { return xer_date(f[k]); };
    auto code = [&](ActivityField k, CodeTable table) { return xer_code(f[k], table); };
    const std::array<std::string, 38> row = {
        text(kObjectId),
        std::string(pid),
        own_wbs ? std::string(w) : root->second,
        text(kCalendar),
        text(kPrimaryResource),
        text(kId),
        text(kName),
        code(kType, kTaskTypes),
        code(kStatus, kStatuses),
        code(kDurationType, kDurationTypes),
        code(kPercentType, kPercentCompleteTypes),
        text(kPlannedDuration),
        text(kRemainingDuration),
        percent_text(f[kPercent], run.scale_percent),
        date(kActualStart),
        date(kActualFinish),
        date(kEarlyStart),
        date(kEarlyFinish),
        date(kLateStart),
        date(kLateFinish),
        date(kPlannedStart),
        date(kPlannedFinish),
        date(kRemainingStart),
        date(kRemainingFinish),
        date(kExpectedFinish),
        date(kSuspend),
        date(kResume),
        text(kTotalFloat),
        text(kFreeFloat),
        code(kConstraint, kConstraintTypes),
        date(kConstraintDate),
        code(kConstraint2, kConstraintTypes),
        date(kConstraintDate2),
        std::string(xer_flag(f[kDrivingPath])),
        text(kFloatPath),
        text(kFloatPathOrder),
        code(kPriority, kPriorities),
        xer_guid(f[kGuid]),
    };
    task.append(row);
  });
}

}  // namespace norvo::connectors::mapping
