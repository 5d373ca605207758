/*
 * Turns schedule views, activity details and version comparisons into JSON replies. Each of the
 * three reply builders at the end fills a top-level object and calls a row helper for each list
 * element, then moves the finished list into the reply. Values are copied or spelled as text; no
 * figures are worked out here. The key texts are what readers depend on, so renaming a struct
 * member is harmless while changing a key alters the reply format.
 */
#include "norvo/wire/analysis_views_json.hpp"

#include "norvo/wire/model_json.hpp"
#include "norvo/wire/reply_values.hpp"

namespace norvo::wire {

namespace {

// One row of the schedule view. The WBS node and calendar are given by id only, as their own lists
// are sent beside the activities.
Json view_activity_to_json(const analytics::ViewActivityRow& r) {
  Json o = Json::object();
  json_field_i64(o, "id", r.id);
  json_field_string(o, "code", r.code);
  json_field_string(o, "name", r.name);
  json_field_opt_i64(o, "wbsId", r.wbs_id);
  json_field_string(o, "kind", activity_kind_name(r.kind));
  json_field_string(o, "status", activity_status_name(r.status));
  // Every date in this row is optional, from the planned pair to the actual pair.
  json_field_opt_datetime(o, "start", r.start);
  json_field_opt_datetime(o, "finish", r.finish);
  json_field_opt_datetime(o, "earlyStart", r.early_start);
  json_field_opt_datetime(o, "earlyFinish", r.early_finish);
  json_field_opt_datetime(o, "lateStart", r.late_start);
  json_field_opt_datetime(o, "lateFinish", r.late_finish);
  json_field_opt_datetime(o, "baselineStart", r.baseline_start);
  json_field_opt_datetime(o, "baselineFinish", r.baseline_finish);
  json_field_opt_datetime(o, "actualStart", r.actual_start);
  json_field_opt_datetime(o, "actualFinish", r.actual_finish);
  json_field_f64(o, "originalDurationDays", r.original_duration_days);
  json_field_f64(o, "remainingDurationDays", r.remaining_duration_days);
  // Unlike the durations, the floats may be absent, which is not the same as a float of zero.
  json_field_opt_f64(o, "totalFloatDays", r.total_float_days);
  json_field_opt_f64(o, "freeFloatDays", r.free_float_days);
  json_field_f64(o, "percentComplete", r.percent_complete);
  json_field_bool(o, "critical", r.critical);
  json_field_opt_i64(o, "calendarId", r.calendar_id);
  // The key is written even without a constraint, with null as its value. Only the constraint's
  // text goes here, not the whole record.
  o["constraint"] = r.constraint ? json_string(*r.constraint) : Json(nullptr);
  json_field_opt_datetime(o, "constraintDate", r.constraint_date);
  // Counts only; the links themselves are in the relationships list of the schedule view.
  json_field_u64(o, "predecessorCount", r.predecessor_count);
  json_field_u64(o, "successorCount", r.successor_count);
  return o;
}

// The tree is sent as flat rows: a reader rebuilds it by matching parentId to id. A node without a
// parent has no parent_id.
Json view_wbs_to_json(const analytics::ViewWbsRow& w) {
  Json o = Json::object();
  json_field_i64(o, "id", w.id);
  json_field_opt_i64(o, "parentId", w.parent_id);
  json_field_string(o, "code", w.code);
  json_field_string(o, "name", w.name);
  json_field_i64(o, "seq", w.seq);
  json_field_bool(o, "isProjectNode", w.is_project_node);
  return o;
}

Json view_calendar_to_json(const analytics::ViewCalendarRow& c) {
  Json o = Json::object();
  json_field_i64(o, "id", c.id);
  json_field_string(o, "name", c.name);
  json_field_string(o, "kind", c.kind);
  json_field_f64(o, "hoursPerDay", c.hours_per_day);
  Json days = Json::array();
  // Each byte is widened to a 64-bit integer, so it goes out as a number, in the order of
  // work_days.
  for (uint8_t d : c.work_days) days.push_back(static_cast<int64_t>(d));
  json_field_value(o, "workDays", std::move(days));
  // The number of exceptions, not the exceptions themselves.
  json_field_u64(o, "exceptions", c.exceptions);
  return o;
}

// Serves predecessors and successors alike. The row does not say which it is, so only the list
// that holds it tells the direction.
Json link_row_to_json(const analytics::DetailLinkRow& r) {
  Json o = Json::object();
  json_field_i64(o, "activityId", r.activity_id);
  json_field_string(o, "code", r.code);
  json_field_string(o, "name", r.name);
  // Takes no key argument: the helper itself decides the name under which the kind is written.
  json_field_relationship_kind(o, r.kind);
  json_field_f64(o, "lagDays", r.lag_days);
  json_field_opt_datetime(o, "start", r.start);
  json_field_opt_datetime(o, "finish", r.finish);
  json_field_opt_f64(o, "totalFloatDays", r.total_float_days);
  json_field_bool(o, "external", r.external);
  return o;
}

// Units are sent as budgeted, actual and remaining, but cost only as budgeted.
Json assignment_row_to_json(const analytics::DetailAssignmentRow& r) {
  Json o = Json::object();
  json_field_string(o, "resource", r.resource);
  json_field_string(o, "resourceCode", r.resource_code);
  json_field_opt_string(o, "kind", r.kind);
  json_field_f64(o, "budgetedUnits", r.budgeted_units);
  json_field_f64(o, "actualUnits", r.actual_units);
  json_field_f64(o, "remainingUnits", r.remaining_units);
  json_field_f64(o, "budgetedCost", r.budgeted_cost);
  return o;
}

// Writes rows of any fixed width N as arrays of strings, so a row holding A and B becomes
// ["A","B"]. Readers go by position, which makes the order inside a row part of the format. No
// rows gives an empty array, not null.
template <std::size_t N>
Json text_rows_to_json(const std::vector<std::array<std::string, N>>& rows) {
  Json out = Json::array();
  for (const auto& row : rows) {
    Json entry = Json::array();
    for (const std::string& text : row) entry.push_back(json_string(text));
    out.push_back(std::move(entry));
  }
  return out;
}

// Writes the status name, or null when there is none, so the key is present either way.
void json_field_status(Json& obj, std::string_view key, const std::optional<ActivityStatus>& status) {
  obj[std::string(key)] = status ? json_string(activity_status_name(*status)) : Json(nullptr);
}

// Describes one of the two compared versions. The same keys serve both, because each side gets an
// object of its own; compare rows use a and b prefixes instead.
Json compare_side_to_json(const analytics::CompareSide& s) {
  Json o = Json::object();
  json_field_string(o, "label", s.label);
  json_field_i64(o, "projectId", s.project_id);
  json_field_string(o, "shortName", s.short_name);
  json_field_opt_datetime(o, "dataDate", s.data_date);
  json_field_opt_datetime(o, "finish", s.finish);
  // A count here, while the activities key of the whole comparison holds the list of rows.
  json_field_u64(o, "activities", s.activities);
  return o;
}

// The totals are taken from the summary as they stand and not counted again from the rows, so they
// are right only if the two were built together.
Json compare_summary_to_json(const analytics::CompareSummary& s) {
  Json o = Json::object();
  json_field_u64(o, "matched", s.matched);
  json_field_u64(o, "added", s.added);
  json_field_u64(o, "deleted", s.deleted);
  json_field_u64(o, "matchedByGuid", s.matched_by_guid);
  json_field_u64(o, "finishLater", s.finish_later);
  json_field_u64(o, "finishEarlier", s.finish_earlier);
  json_field_u64(o, "durationChanged", s.duration_changed);
  json_field_u64(o, "enteredCritical", s.entered_critical);
  json_field_u64(o, "leftCritical", s.left_critical);
  json_field_u64(o, "relationshipsAdded", s.relationships_added);
  json_field_u64(o, "relationshipsDeleted", s.relationships_deleted);
  json_field_u64(o, "relationshipsModified", s.relationships_modified);
  // Optional, so a missing variance can be told from a variance of 0 days.
  json_field_opt_f64(o, "projectFinishVarDays", s.project_finish_var_days);
  json_field_u64(o, "milestonesSlipped", s.milestones_slipped);
  json_field_f64(o, "aCost", s.a_cost);
  json_field_f64(o, "bCost", s.b_cost);
  json_field_f64(o, "aUnits", s.a_units);
  json_field_f64(o, "bUnits", s.b_units);
  Json by_category = Json::object();
  // The category names become keys, so the set of keys varies with the data: 3 changes in a
  // category named X give "X": 3. A category without an entry has no key at all.
  for (const auto& [category, count] : s.changes_by_category) by_category[category] = count;
  json_field_value(o, "changesByCategory", std::move(by_category));
  return o;
}

// One activity as seen in both versions, with a and b prefixes for the sides. Ids, dates,
// durations, floats and statuses are optional for each side.
Json compare_row_to_json(const analytics::CompareRow& r) {
  Json o = Json::object();
  json_field_string(o, "key", r.key);
  json_field_string(o, "code", r.code);
  json_field_string(o, "name", r.name);
  json_field_string(o, "wbs", r.wbs);
  json_field_string(o, "state", r.state);
  // Kind and milestone are sent once for the row, not per side.
  json_field_string(o, "kind", activity_kind_name(r.kind));
  json_field_bool(o, "milestone", r.milestone);
  json_field_opt_i64(o, "aId", r.a_id);
  json_field_opt_i64(o, "bId", r.b_id);
  json_field_opt_datetime(o, "aStart", r.a_start);
  json_field_opt_datetime(o, "aFinish", r.a_finish);
  json_field_opt_datetime(o, "bStart", r.b_start);
  json_field_opt_datetime(o, "bFinish", r.b_finish);
  // Variances are passed on as given, sign included, rather than derived from the dates above.
  json_field_opt_f64(o, "startVarDays", r.start_var_days);
  json_field_opt_f64(o, "finishVarDays", r.finish_var_days);
  json_field_opt_f64(o, "aDurationDays", r.a_duration_days);
  json_field_opt_f64(o, "bDurationDays", r.b_duration_days);
  json_field_opt_f64(o, "durationVarDays", r.duration_var_days);
  json_field_opt_f64(o, "aFloatDays", r.a_float_days);
  json_field_opt_f64(o, "bFloatDays", r.b_float_days);
  // These flags, and the costs and units below, have no absent state. A false or 0 therefore does
  // not show that the activity exists on that side; the optional ids can.
  json_field_bool(o, "aCritical", r.a_critical);
  json_field_bool(o, "bCritical", r.b_critical);
  json_field_status(o, "aStatus", r.a_status);
  json_field_status(o, "bStatus", r.b_status);
  json_field_f64(o, "aCost", r.a_cost);
  json_field_f64(o, "bCost", r.b_cost);
  json_field_f64(o, "aUnits", r.a_units);
  json_field_f64(o, "bUnits", r.b_units);
  // How many changes there are; their details travel in the changes list of the comparison.
  json_field_u64(o, "changes", r.changes);
  return o;
}

// One changed field. The values before and after are already text, so a single row shape serves
// dates, numbers and names.
Json compare_change_to_json(const analytics::CompareChange& c) {
  Json o = Json::object();
  json_field_string(o, "category", c.category);
  json_field_string(o, "activityCode", c.activity_code);
  json_field_string(o, "activityName", c.activity_name);
  json_field_string(o, "field", c.field);
  json_field_string(o, "before", c.before);
  json_field_string(o, "after", c.after);
  // Optional, so a change without a known effect on the finish differs from one with an effect of
  // 0 days.
  json_field_opt_f64(o, "finishImpactDays", c.finish_impact_days);
  json_field_bool(o, "criticalInB", c.critical_in_b);
  json_field_string(o, "impact", c.impact);
  return o;
}

}  // namespace

// The key is fixed here, so replies that use this helper agree on it.
void json_field_project(Json& obj, const Project& project) { json_field_value(obj, "project", model_record_to_json(project)); }

// Writes the whole constraint record, or null when unset; the caller picks the key.
void json_field_constraint(Json& obj, std::string_view key, const std::optional<Constraint>& constraint) {
  json_field_value(obj, key, constraint ? model_record_to_json(*constraint) : Json(nullptr));
}

Json schedule_view_to_json(const analytics::ScheduleView& view) {
  Json o = Json::object();
  json_field_project(o, view.project);
  json_field_opt_datetime(o, "dataDate", view.data_date);
  json_field_string(o, "baselineSource", view.baseline_source);
  Json wbs = Json::array();
  for (const auto& w : view.wbs) wbs.push_back(view_wbs_to_json(w));
  json_field_value(o, "wbs", std::move(wbs));
  Json activities = Json::array();
  for (const auto& a : view.activities) activities.push_back(view_activity_to_json(a));
  json_field_value(o, "activities", std::move(activities));
  Json relationships = Json::array();
  // Each link is an array read by position: predecessor id, successor id, kind, lag in days. A
  // link from 10 to 20 with a lag of 1.5 days starts with 10, 20 and ends with 1.5. Inserting a
  // value in the middle would shift what readers take for the later ones.
  for (const auto& r : view.relationships) {
    Json row = Json::array();
    row.push_back(r.predecessor_id);
    row.push_back(r.successor_id);
    row.push_back(json_string(spelling(r.kind)));
    row.push_back(json_number(r.lag_days));
    relationships.push_back(std::move(row));
  }
  json_field_value(o, "relationships", std::move(relationships));
  Json calendars = Json::array();
  for (const auto& c : view.calendars) calendars.push_back(view_calendar_to_json(c));
  json_field_value(o, "calendars", std::move(calendars));
  Json types = Json::array();
  // Code types go out as model records, without a row helper of their own.
  for (const auto& t : view.code_types) types.push_back(model_record_to_json(t));
  json_field_value(o, "codeTypes", std::move(types));
  return o;
}

// The activity here is the full model record, not the shorter row of the schedule view, so the two
// shapes must not be mixed up by a reader.
Json activity_detail_to_json(const analytics::ActivityDetail& detail) {
  Json o = Json::object();
  json_field_value(o, "activity", model_record_to_json(detail.activity));
  json_field_opt_string(o, "calendar", detail.calendar);
  json_field_string_list(o, "wbsPath", detail.wbs_path);
  Json preds = Json::array();
  for (const auto& r : detail.predecessors) preds.push_back(link_row_to_json(r));
  json_field_value(o, "predecessors", std::move(preds));
  Json succs = Json::array();
  for (const auto& r : detail.successors) succs.push_back(link_row_to_json(r));
  json_field_value(o, "successors", std::move(succs));
  Json assignments = Json::array();
  for (const auto& r : detail.assignments) assignments.push_back(assignment_row_to_json(r));
  json_field_value(o, "assignments", std::move(assignments));
  // Codes and user fields share one helper, which takes the row width from the array type.
  json_field_value(o, "codes", text_rows_to_json(detail.codes));
  json_field_value(o, "udfs", text_rows_to_json(detail.udfs));
  return o;
}

// Both sides go through the same helper, so a and b differ only in their values.
Json compare_result_to_json(const analytics::CompareResult& result) {
  Json o = Json::object();
  json_field_value(o, "a", compare_side_to_json(result.a));
  json_field_value(o, "b", compare_side_to_json(result.b));
  json_field_value(o, "summary", compare_summary_to_json(result.summary));
  Json rows = Json::array();
  for (const auto& r : result.activities) rows.push_back(compare_row_to_json(r));
  json_field_value(o, "activities", std::move(rows));
  Json changes = Json::array();
  for (const auto& c : result.changes) changes.push_back(compare_change_to_json(c));
  json_field_value(o, "changes", std::move(changes));
  // Comes from a field of the result itself and stands beside the data date inside b.
  json_field_opt_datetime(o, "dataDateB", result.data_date_b);
  return o;
}

}  // namespace norvo::wire
