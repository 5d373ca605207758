// The percent pre-pass and the activities stage (TASK).
#include <array>
#include <cmath>

#include "connectors/mapper_run.hpp"
#include "norvo/text/number.hpp"

namespace norvo::connectors::mapping {

namespace {

// Gives nothing when the field is absent or no number, and the pre-pass then passes over that
// activity.
std::optional<double> percent_value(const P6Row& a) {
  return parse_decimal_number(field(a, "PhysicalPercentComplete"));
}

// The percent in the XER's form, written onto `out`; nothing when the text is no number.
void append_percent(std::string& out, std::string_view text, bool scale) {
  auto v = parse_decimal_number(text);
  // The caller has already opened the column with next(), so returning here leaves an empty value
  // and the row keeps its number of columns.
  if (!v) return;
  if (std::isnan(*v)) {
    out += "NaN";
    return;
  }
  append_fixed_number(out, scale ? *v * 100.0 : *v);
}

}  // namespace

// Sets `scale_percent`, which map_activities reads for each row, so it has to run first. The
// Fractions form switches scaling on without looking at the data and without a note; with another
// form the values themselves decide.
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
  // One value above 1 shows the list is not in fractions: 0.5 beside 40 leaves everything
  // unscaled. A list with nothing above 0 has nothing to scale.
  if (!(largest > 0.0 && largest <= 1.0)) return;
  for (const P6Row& a : run.objects.activities) {
    const auto v = percent_value(a);
    // A largest value of exactly 1 could mean 1 percent or a finished activity, so at least one
    // value strictly between 0 and 1 is required. 0, 0.5 and 1 are scaled to 0, 50 and 100, while
    // 0 and 1 alone stay as they are. The return keeps the note to one per run.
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

// The keys must stand in the order of ActivityField, since pick() puts the k-th key's text at
// f[k]; a key added in one place only would shift the fields after it. The static object is built
// once and keeps its address, by which pick() recognises the guesses it saved on each thread.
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

// Writes one TASK row per activity whose project is known. It needs `project_roots` and `wbs_ids`
// complete beforehand, and activity_projects() may be asked for only once it is done. Long lists
// are mapped on several threads, so the lambda only reads the shared maps and writes to its own
// row and its own place in `activity_ids`.
void map_activities(Run& run) {
  const std::vector<P6Row>& activities = run.objects.activities;
  const FieldPicker& picker = activity_fields();
  // Sized before the threads start, so each of them assigns to a separate element and nothing
  // reallocates. A skipped activity keeps an empty pair.
  run.activity_ids.assign(activities.size(), {});
  map_rows(activities.size(), run.task, [&](std::size_t i, RowWriter& out) {
    std::array<std::string_view, kActivityFieldCount> f;
    picker.pick(activities[i], f);
    const auto root = run.project_roots.find(f[kProject]);
    // Leaving before the first value is written matters: the writer is reused for the next
    // activity, and a half-written row would run into it.
    if (root == run.project_roots.end()) return;
    const std::string_view pid = root->first;
    run.activity_ids[i] = {f[kObjectId], pid};
    const std::string_view w = f[kWbs];
    // A WBS that is empty, equal to the project id or not in the set is replaced by the project's
    // root. With project 10 and root 900, WBS 55 is kept if the set holds it, while an empty one,
    // 10 or an unknown 77 all become 900.
    const bool own_wbs = !w.empty() && w != pid && run.wbs_ids.contains(w);

    out.text(f[kObjectId])
        .text(pid)
        .text(own_wbs ? w : std::string_view(root->second))
        .text(f[kCalendar])
        .text(f[kPrimaryResource])
        .text(f[kId])
        .text(f[kName])
        .code(f[kType], kTaskTypes)
        .code(f[kStatus], kStatuses)
        .code(f[kDurationType], kDurationTypes)
        .code(f[kPercentType], kPercentCompleteTypes)
        .text(f[kPlannedDuration])
        .text(f[kRemainingDuration]);
    // Values go out by position, so the order of these calls is the column order: 13 values above,
    // the percent, 13 dates and 11 more make 38, which end_row() asserts against the table's
    // columns.
    append_percent(out.next(), f[kPercent], run.scale_percent);
    for (ActivityField k :
         {kActualStart, kActualFinish, kEarlyStart, kEarlyFinish, kLateStart, kLateFinish, kPlannedStart,
          kPlannedFinish, kRemainingStart, kRemainingFinish, kExpectedFinish, kSuspend, kResume})
      out.date(f[k]);
    out.text(f[kTotalFloat])
        .text(f[kFreeFloat])
        .code(f[kConstraint], kConstraintTypes)
        .date(f[kConstraintDate])
        .code(f[kConstraint2], kConstraintTypes)
        .date(f[kConstraintDate2])
        .flag(f[kDrivingPath])
        .text(f[kFloatPath])
        .text(f[kFloatPathOrder])
        .code(f[kPriority], kPriorities)
        .guid(f[kGuid])
        .end_row(i);
  });
}

}  // namespace norvo::connectors::mapping
