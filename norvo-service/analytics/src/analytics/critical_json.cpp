#include "norvo/analytics/critical_json.hpp"

#include "norvo/wire/reply_values.hpp"

namespace norvo::analytics {

using namespace wire;

namespace {

Json target_to_json(const analytics::CriticalTarget& t) {
  Json o = Json::object();
  json_field_opt_i64(o, "activityId", t.activity_id);
  json_field_opt_string(o, "code", t.code);
  json_field_string(o, "name", t.name);
  json_field_opt_datetime(o, "date", t.date);
  return o;
}

Json path_to_json(const analytics::CriticalPath& p) {
  Json o = Json::object();
  json_field_u64(o, "index", p.index);
  json_field_f64(o, "floatDays", p.float_days);
  json_field_i64_list(o, "activityIds", p.activity_ids);
  json_field_opt_datetime(o, "start", p.start);
  json_field_opt_datetime(o, "finish", p.finish);
  return o;
}

Json rows_to_json(const std::vector<analytics::CriticalActivityRow>& rows) {
  Json list = Json::array();
  for (const analytics::CriticalActivityRow& row : rows) list.push_back(critical_activity_row_to_json(row));
  return list;
}

Json links_to_json(const std::vector<cpm::CpmLinkResult>& links) {
  Json list = Json::array();
  for (const cpm::CpmLinkResult& link : links) list.push_back(logic_link_to_json(link));
  return list;
}

}  // namespace

Json critical_activity_row_to_json(const analytics::CriticalActivityRow& r) {
  Json o = Json::object();
  json_field_i64(o, "id", r.id);
  json_field_string(o, "code", r.code);
  json_field_string(o, "name", r.name);
  json_field_string(o, "wbs", r.wbs);
  json_field_string(o, "kind", spelling(r.kind));
  json_field_string(o, "status", spelling(r.status));
  json_field_opt_datetime(o, "start", r.start);
  json_field_opt_datetime(o, "finish", r.finish);
  json_field_opt_datetime(o, "lateStart", r.late_start);
  json_field_opt_datetime(o, "lateFinish", r.late_finish);
  json_field_f64(o, "remainingDays", r.remaining_days);
  json_field_opt_f64(o, "totalFloatDays", r.total_float_days);
  json_field_opt_f64(o, "p6TotalFloatDays", r.p6_total_float_days);
  json_field_opt_f64(o, "floatToTargetDays", r.float_to_target_days);
  json_field_opt_u64(o, "path", r.path);
  json_field_bool(o, "critical", r.critical);
  json_field_bool(o, "p6Critical", r.p6_critical);
  json_field_bool(o, "nearCritical", r.near_critical);
  return o;
}

Json logic_link_to_json(const cpm::CpmLinkResult& l) {
  Json o = Json::object();
  json_field_i64(o, "predecessorId", l.predecessor_id);
  json_field_i64(o, "successorId", l.successor_id);
  json_field_string(o, "kind", spelling(l.kind));
  json_field_f64(o, "lagHrs", l.lag_hrs);
  json_field_f64(o, "slackHrs", l.slack_hrs);
  json_field_bool(o, "driving", l.driving);
  return o;
}

Json critical_path_result_to_json(const analytics::CriticalPathResult& r) {
  Json o = Json::object();
  json_field_value(o, "target", target_to_json(r.target));
  json_field_string(o, "engineVerdict", r.engine_verdict);
  json_field_opt_string(o, "engineNote", r.engine_note);
  json_field_opt_datetime(o, "norvoFinish", r.norvo_finish);
  json_field_opt_datetime(o, "p6Finish", r.p6_finish);
  json_field_datetime(o, "dataDate", r.data_date);
  json_field_f64(o, "nearCriticalDays", r.near_critical_days);
  Json paths = Json::array();
  for (const analytics::CriticalPath& p : r.paths) paths.push_back(path_to_json(p));
  json_field_value(o, "paths", std::move(paths));
  json_field_value(o, "activities", rows_to_json(r.activities));
  json_field_value(o, "relationships", links_to_json(r.relationships));
  json_field_u64(o, "criticalCount", r.critical_count);
  json_field_u64(o, "nearCriticalCount", r.near_critical_count);
  json_field_u64(o, "incompleteCount", r.incomplete_count);
  Json agreement = Json::object();
  json_field_u64(agreement, "both", r.agreement.both);
  json_field_u64(agreement, "norvoOnly", r.agreement.norvo_only);
  json_field_u64(agreement, "p6Only", r.agreement.p6_only);
  json_field_u64(agreement, "neither", r.agreement.neither);
  json_field_value(o, "agreement", std::move(agreement));
  Json targets = Json::array();
  for (const analytics::CriticalTarget& t : r.targets) targets.push_back(target_to_json(t));
  json_field_value(o, "targets", std::move(targets));
  json_field_bool(o, "truncated", r.truncated);
  return o;
}

Json trace_result_to_json(const analytics::TraceResult& r) {
  Json o = Json::object();
  json_field_i64(o, "root", r.root);
  json_field_value(o, "activities", rows_to_json(r.activities));
  json_field_value(o, "relationships", links_to_json(r.relationships));
  json_field_bool(o, "truncated", r.truncated);
  return o;
}

}  // namespace norvo::analytics
