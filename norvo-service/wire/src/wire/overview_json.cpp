#include "norvo/wire/health_json.hpp"
#include "norvo/wire/model_json.hpp"
#include "norvo/wire/overview_result.hpp"
#include "norvo/wire/reply_values.hpp"

namespace norvo::wire {

namespace {

// A list of records, each written by `write`.
template <class T, class Write>
Json list_of(const std::vector<T>& items, Write write) {
  Json list = Json::array();
  for (const T& item : items) list.push_back(write(item));
  return list;
}

Json noted_to_json(const NotedDate& noted) {
  Json o = Json::object();
  json_field_opt_datetime(o, "value", noted.value);
  json_field_opt_string(o, "note", noted.note);
  return o;
}

Json noted_to_json(const NotedNumber& noted) {
  Json o = Json::object();
  json_field_opt_f64(o, "value", noted.value);
  json_field_opt_string(o, "note", noted.note);
  return o;
}

Json bucket_to_json(const FloatBucket& b) {
  Json o = Json::object();
  json_field_string(o, "label", b.label);
  json_field_u64(o, "count", b.count);
  return o;
}

Json point_to_json(const SCurvePoint& p) {
  Json o = Json::object();
  json_field_date(o, "date", p.date);
  json_field_f64(o, "plannedPct", p.planned_pct);
  json_field_f64(o, "forecastPct", p.forecast_pct);
  return o;
}

Json milestone_to_json(const UpcomingMilestone& m) {
  Json o = Json::object();
  json_field_i64(o, "id", m.id);
  json_field_string(o, "code", m.code);
  json_field_string(o, "name", m.name);
  json_field_opt_datetime(o, "date", m.date);
  json_field_opt_datetime(o, "planned", m.planned);
  json_field_opt_f64(o, "varianceDays", m.variance_days);
  json_field_opt_f64(o, "totalFloatDays", m.total_float_days);
  json_field_bool(o, "critical", m.critical);
  return o;
}

Json wbs_row_to_json(const WbsProgressRow& r) {
  Json o = Json::object();
  json_field_i64(o, "id", r.id);
  json_field_string(o, "code", r.code);
  json_field_string(o, "name", r.name);
  json_field_u64(o, "activities", r.activities);
  json_field_u64(o, "completed", r.completed);
  json_field_u64(o, "inProgress", r.in_progress);
  json_field_u64(o, "critical", r.critical);
  json_field_opt_datetime(o, "start", r.start);
  json_field_opt_datetime(o, "finish", r.finish);
  json_field_f64(o, "percentComplete", r.percent_complete);
  return o;
}

// Written as [label, count, text], not as an object.
Json risk_to_json(const RiskIndicator& r) { return Json::array({r.label, r.count, r.text}); }

}  // namespace

Json project_overview_to_json(const ProjectOverview& v) {
  Json o = Json::object();
  json_field_value(o, "project", model_record_to_json(v.project));
  json_field_f64(o, "hoursPerDay", v.hours_per_day);
  json_field_value(o, "plannedFinish", noted_to_json(v.planned_finish));
  json_field_value(o, "forecastFinish", noted_to_json(v.forecast_finish));
  json_field_value(o, "baselineFinish", noted_to_json(v.baseline_finish));
  json_field_string(o, "baselineSource", v.baseline_source);
  json_field_value(o, "scheduleVarianceDays", noted_to_json(v.schedule_variance_days));
  json_field_u64(o, "totalActivities", v.total_activities);
  json_field_u64(o, "completed", v.completed);
  json_field_u64(o, "inProgress", v.in_progress);
  json_field_u64(o, "notStarted", v.not_started);
  json_field_u64(o, "milestones", v.milestones);
  json_field_u64(o, "loeAndSummary", v.loe_and_summary);
  json_field_u64(o, "critical", v.critical);
  json_field_u64(o, "nearCritical", v.near_critical);
  json_field_f64(o, "nearCriticalThresholdDays", v.near_critical_threshold_days);
  json_field_value(o, "floatDistribution", list_of(v.float_distribution, bucket_to_json));
  json_field_value(o, "plannedPct", noted_to_json(v.planned_pct));
  json_field_value(o, "actualPct", noted_to_json(v.actual_pct));
  json_field_value(o, "sCurve", list_of(v.s_curve, point_to_json));
  json_field_value(o, "upcomingMilestones", list_of(v.upcoming_milestones, milestone_to_json));
  json_field_value(o, "wbsBreakdown", list_of(v.wbs_breakdown, wbs_row_to_json));
  json_field_value(o, "health", health_report_to_json(v.health));
  json_field_value(o, "riskIndicators", list_of(v.risk_indicators, risk_to_json));
  json_field_u64(o, "relationshipCount", v.relationship_count);
  json_field_u64(o, "resourceAssignmentCount", v.resource_assignment_count);
  json_field_bool(o, "hasCostData", v.has_cost_data);
  json_field_string_list(o, "importWarnings", v.import_warnings);
  json_field_u64(o, "scheduledActivities", v.scheduled_activities);
  return o;
}

}  // namespace norvo::wire
