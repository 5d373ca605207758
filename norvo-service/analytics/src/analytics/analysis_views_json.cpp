#include "norvo/analytics/analysis_views_json.hpp"

#include "norvo/wire/model_json.hpp"
#include "norvo/wire/reply_values.hpp"

namespace norvo::analytics {

using namespace wire;

namespace {

Json view_activity_to_json(const analytics::ViewActivityRow& r) {
  Json o = Json::object();
  json_field_i64(o, "id", r.id);
  json_field_string(o, "code", r.code);
  json_field_string(o, "name", r.name);
  json_field_opt_i64(o, "wbsId", r.wbs_id);
  json_field_string(o, "kind", activity_kind_name(r.kind));
  json_field_string(o, "status", activity_status_name(r.status));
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
  json_field_opt_f64(o, "totalFloatDays", r.total_float_days);
  json_field_opt_f64(o, "freeFloatDays", r.free_float_days);
  json_field_f64(o, "percentComplete", r.percent_complete);
  json_field_bool(o, "critical", r.critical);
  json_field_opt_i64(o, "calendarId", r.calendar_id);
  o["constraint"] = r.constraint ? json_string(*r.constraint) : Json(nullptr);
  json_field_opt_datetime(o, "constraintDate", r.constraint_date);
  json_field_u64(o, "predecessorCount", r.predecessor_count);
  json_field_u64(o, "successorCount", r.successor_count);
  return o;
}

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
  for (uint8_t d : c.work_days) days.push_back(static_cast<int64_t>(d));
  json_field_value(o, "workDays", std::move(days));
  json_field_u64(o, "exceptions", c.exceptions);
  return o;
}

Json link_row_to_json(const analytics::DetailLinkRow& r) {
  Json o = Json::object();
  json_field_i64(o, "activityId", r.activity_id);
  json_field_string(o, "code", r.code);
  json_field_string(o, "name", r.name);
  json_field_relationship_kind(o, r.kind);
  json_field_f64(o, "lagDays", r.lag_days);
  json_field_opt_datetime(o, "start", r.start);
  json_field_opt_datetime(o, "finish", r.finish);
  json_field_opt_f64(o, "totalFloatDays", r.total_float_days);
  json_field_bool(o, "external", r.external);
  return o;
}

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



}  // namespace

void json_field_project(Json& obj, const Project& project) { json_field_value(obj, "project", model_record_to_json(project)); }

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
  for (const auto& t : view.code_types) types.push_back(model_record_to_json(t));
  json_field_value(o, "codeTypes", std::move(types));
  return o;
}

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
  json_field_value(o, "codes", text_rows_to_json(detail.codes));
  json_field_value(o, "udfs", text_rows_to_json(detail.udfs));
  return o;
}


}  // namespace norvo::analytics
