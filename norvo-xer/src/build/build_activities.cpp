// Steps 8, 9 and 11: activities, relationships and the reference checks.
#include <string>
#include <unordered_set>

#include "build/steps.hpp"
#include "build/table_access.hpp"
#include "norvo/build/value_conversions.hpp"
#include "norvo/text/number.hpp"
#include "norvo/text/unicode.hpp"
#include "norvo/xer/values.hpp"

namespace norvo::build {
namespace {

// Activity type and status codes are compared as written: untrimmed, case-sensitive.
ActivityKind activity_kind_from_code(std::string_view code) {
  if (code == "TT_Task") return ActivityKind::Task;
  if (code == "TT_Rsrc") return ActivityKind::ResourceDependent;
  if (code == "TT_Mile") return ActivityKind::StartMilestone;
  if (code == "TT_FinMile") return ActivityKind::FinishMilestone;
  if (code == "TT_LOE") return ActivityKind::LevelOfEffort;
  if (code == "TT_WBS") return ActivityKind::WbsSummary;
  // Any other text ends here, an empty one or a known code with a blank beside it included; the
  // activity is still kept.
  return ActivityKind::Unknown;
}

// Text that matches neither code, an empty one included, reads as NotStarted, so an unknown status
// looks the same as work not begun.
ActivityStatus activity_status_from_code(std::string_view code) {
  if (code == "TK_Active") return ActivityStatus::InProgress;
  if (code == "TK_Complete") return ActivityStatus::Completed;
  return ActivityStatus::NotStarted;
}

// No match gives none instead of a fallback kind, and build_relationships then drops the row and
// counts it.
std::optional<RelationshipKind> relationship_kind_from_code(std::string_view trimmed) {
  if (trimmed == "PR_FS") return RelationshipKind::FS;
  if (trimmed == "PR_SS") return RelationshipKind::SS;
  if (trimmed == "PR_FF") return RelationshipKind::FF;
  if (trimmed == "PR_SF") return RelationshipKind::SF;
  return std::nullopt;
}

// Nothing is put between number and text, so the text must bring its own leading blank: 3 and "
// TASKPRED rows skipped" give "3 TASKPRED rows skipped".
std::string count_warning(std::size_t count, std::string_view text) {
  std::string w = uint_text(count);
  w += text;
  return w;
}

}  // namespace

// The code decides whether there is a constraint: a date without a known code gives none, while a
// known code with an unreadable date gives a constraint without a date. The trimmed code is
// copied, since the view points into the caller's text.
std::optional<Constraint> constraint_from_p6(std::string_view code_text, std::string_view date_text) {
  const std::string_view code = trim_white_space(code_text);
  const auto kind = constraint_kind_from_p6_code(code);
  if (!kind) return std::nullopt;
  return Constraint{*kind, parse_xer_datetime(date_text), std::string(code)};
}

void build_activities(const XerFile& file, Schedule& s) {
  const XerTable* t = find_table(file, "TASK");
  if (!t) return;
  const Column task_id(*t, "task_id"), proj_id(*t, "proj_id"), wbs_id(*t, "wbs_id"), clndr_id(*t, "clndr_id"),
      rsrc_id(*t, "rsrc_id"), task_code(*t, "task_code"), task_name(*t, "task_name"), task_type(*t, "task_type"),
      status_code(*t, "status_code"), duration_type(*t, "duration_type"), pct_type(*t, "complete_pct_type"),
      target_drtn(*t, "target_drtn_hr_cnt"), remain_drtn(*t, "remain_drtn_hr_cnt"),
      phys_pct(*t, "phys_complete_pct"), act_start(*t, "act_start_date"), act_end(*t, "act_end_date"),
      early_start(*t, "early_start_date"), early_end(*t, "early_end_date"), late_start(*t, "late_start_date"),
      late_end(*t, "late_end_date"), target_start(*t, "target_start_date"), target_end(*t, "target_end_date"),
      restart(*t, "restart_date"), reend(*t, "reend_date"), expect_end(*t, "expect_end_date"),
      suspend(*t, "suspend_date"), resume(*t, "resume_date"), total_float(*t, "total_float_hr_cnt"),
      free_float(*t, "free_float_hr_cnt"), cstr_type(*t, "cstr_type"), cstr_date(*t, "cstr_date"),
      cstr_type2(*t, "cstr_type2"), cstr_date2(*t, "cstr_date2"), driving(*t, "driving_path_flag"),
      float_path(*t, "float_path"), float_path_order(*t, "float_path_order"), priority(*t, "priority_type"),
      guid(*t, "guid");
  // The row count is an upper bound, as dropped rows add nothing, so the list need not grow inside
  // the loop.
  s.activities.reserve(t->row_count());
  for (const XerRow row : t->rows()) {
    const auto id = parse_xer_id(task_id.value(row));
    const auto project = parse_xer_id(proj_id.value(row));
    // Both ids are checked before emplace_back, so a dropped row leaves no half-filled activity
    // behind. Such rows are not counted, unlike those of build_relationships.
    if (!id || !project) continue;
    Activity& a = s.activities.emplace_back();
    a.id = *id;
    a.project_id = *project;
    a.wbs_id = parse_xer_id(wbs_id.value(row));
    a.calendar_id = parse_xer_id(clndr_id.value(row));
    a.primary_resource_id = parse_xer_id(rsrc_id.value(row));
    // Code and name are copied as written, blanks included, and may be empty; fields read with
    // xer_trimmed_text become none when blank.
    a.code = std::string(task_code.value(row));
    a.name = std::string(task_name.value(row));
    a.kind = activity_kind_from_code(task_type.value(row));
    a.status = activity_status_from_code(status_code.value(row));
    a.duration_type = xer_trimmed_text(duration_type.value(row));
    a.percent_complete_type = xer_trimmed_text(pct_type.value(row));
    // The two durations turn missing, unreadable or non-finite text into 0. The percentage and the
    // floats further down use xer_number, which keeps none apart from a written 0.
    a.original_duration_hrs = xer_number_or_zero(target_drtn.value(row));
    a.remaining_duration_hrs = xer_number_or_zero(remain_drtn.value(row));
    a.physical_percent_complete = xer_number(phys_pct.value(row));
    a.actual_start = parse_xer_datetime(act_start.value(row));
    a.actual_finish = parse_xer_datetime(act_end.value(row));
    a.early_start = parse_xer_datetime(early_start.value(row));
    a.early_finish = parse_xer_datetime(early_end.value(row));
    a.late_start = parse_xer_datetime(late_start.value(row));
    a.late_finish = parse_xer_datetime(late_end.value(row));
    a.planned_start = parse_xer_datetime(target_start.value(row));
    a.planned_finish = parse_xer_datetime(target_end.value(row));
    a.remaining_early_start = parse_xer_datetime(restart.value(row));
    a.remaining_early_finish = parse_xer_datetime(reend.value(row));
    a.expected_finish = parse_xer_datetime(expect_end.value(row));
    a.suspend_date = parse_xer_datetime(suspend.value(row));
    a.resume_date = parse_xer_datetime(resume.value(row));
    a.total_float_hrs = xer_number(total_float.value(row));
    a.free_float_hrs = xer_number(free_float.value(row));
    a.primary_constraint = constraint_from_p6(cstr_type.value(row), cstr_date.value(row));
    a.secondary_constraint = constraint_from_p6(cstr_type2.value(row), cstr_date2.value(row));
    a.driving_path = xer_y_flag(driving.value(row));
    // The float path and its order go through the id parser, so only whole numbers count: "2"
    // gives 2 and "2.0" gives none.
    a.float_path = parse_xer_id(float_path.value(row));
    a.float_path_order = parse_xer_id(float_path_order.value(row));
    a.priority = xer_trimmed_text(priority.value(row));
    a.guid = xer_trimmed_text(guid.value(row));
  }
}

void build_relationships(const XerFile& file, Schedule& s) {
  const XerTable* t = find_table(file, "TASKPRED");
  if (!t) return;
  const Column pred_id(*t, "task_pred_id"), task_id(*t, "task_id"), pred_task_id(*t, "pred_task_id"),
      proj_id(*t, "proj_id"), pred_proj_id(*t, "pred_proj_id"), pred_type(*t, "pred_type"), lag(*t, "lag_hr_cnt");
  std::size_t skipped = 0;
  s.relationships.reserve(t->row_count());
  for (const XerRow row : t->rows()) {
    const auto id = parse_xer_id(pred_id.value(row));
    // The row's task_id names the successor and pred_task_id the predecessor; swapping them would
    // turn each link round.
    const auto successor = parse_xer_id(task_id.value(row));
    const auto predecessor = parse_xer_id(pred_task_id.value(row));
    if (!id || !successor || !predecessor) {
      ++skipped;
      continue;
    }
    const auto kind = relationship_kind_from_code(trim_white_space(pred_type.value(row)));
    if (!kind) {
      ++skipped;
      continue;
    }
    Relationship& r = s.relationships.emplace_back();
    r.id = *id;
    r.successor_id = *successor;
    r.predecessor_id = *predecessor;
    r.project_id = xer_id_or_zero(proj_id.value(row));
    // Needs r.project_id set first. A missing predecessor project counts as the link's own:
    // proj_id 7 with an empty pred_proj_id gives 7 and 7, which check_references reports as
    // missing, not external, if an end is absent.
    r.predecessor_project_id = parse_xer_id(pred_proj_id.value(row)).value_or(r.project_id);
    r.kind = *kind;
    r.lag_hrs = xer_number_or_zero(lag.value(row));
  }
  // build_schedule calls this while its BesideTask steps may still run, so none of those steps may
  // touch s.warnings.
  if (skipped > 0)
    s.warnings.push_back(count_warning(skipped, " TASKPRED rows skipped (missing ids or unknown relationship type)"));
}

// Runs once the activities, relationships, calendars and WBS nodes are all built, as it compares
// those lists. It only adds warnings; a record with a dangling reference stays as it is.
void check_references(Schedule& s) {
  std::unordered_set<int64_t> ids;
  ids.reserve(s.activities.size());
  for (const auto& a : s.activities) ids.insert(a.id);
  std::size_t external = 0, missing = 0;
  for (const auto& r : s.relationships) {
    if (ids.contains(r.predecessor_id) && ids.contains(r.successor_id)) continue;
    // A link is counted once, even with both ends absent. Projects 7 and 9 make it external; 7 and
    // 7 make it missing.
    if (r.project_id != r.predecessor_project_id)
      ++external;
    else
      ++missing;
  }
  if (external > 0)
    s.warnings.push_back(count_warning(
        external, " relationships reference activities in projects not included in this file (external dependencies)"));
  if (missing > 0) s.warnings.push_back(count_warning(missing, " relationships reference activities missing from the file"));

  // One set serves all three checks. It must be emptied in between, or an activity id equal to a
  // calendar id would hide a missing calendar.
  ids.clear();
  for (const auto& c : s.calendars) ids.insert(c.id);
  std::size_t no_calendar = 0;
  // An activity without a calendar id counts too, not just one whose id is unknown; the WBS check
  // below works the same way.
  for (const auto& a : s.activities)
    if (!a.calendar_id || !ids.contains(*a.calendar_id)) ++no_calendar;
  if (no_calendar > 0)
    s.warnings.push_back(count_warning(no_calendar, " activities reference a calendar that is not in the file"));

  ids.clear();
  for (const auto& n : s.wbs) ids.insert(n.id);
  std::size_t no_wbs = 0;
  for (const auto& a : s.activities)
    if (!a.wbs_id || !ids.contains(*a.wbs_id)) ++no_wbs;
  if (no_wbs > 0) s.warnings.push_back(count_warning(no_wbs, " activities reference a WBS node that is not in the file"));
}

}  // namespace norvo::build
