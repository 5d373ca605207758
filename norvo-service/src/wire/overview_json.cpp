/*
 * Turns a finished project overview record into one JSON object for the wire. The public function
 * fills that object from top to bottom, handing nested records and lists to the small converters
 * above it, and the project and health parts to converters declared elsewhere. Nothing is
 * calculated or cross-checked here: figures go out as the record holds them, and lists keep the
 * order of their vectors.
 */
#include "norvo/wire/health_json.hpp"
#include "norvo/wire/model_json.hpp"
#include "norvo/wire/overview_result.hpp"
#include "norvo/wire/reply_values.hpp"

namespace norvo::wire {

namespace {

// Value and note are passed on separately, so a date can go out with or without a note, and a note
// can explain a date that is absent.
Json noted_to_json(const NotedDate& noted) {
  Json o = Json::object();
  json_field_opt_datetime(o, "value", noted.value);
  json_field_opt_string(o, "note", noted.note);
  return o;
}

// Same two keys as the date overload. The type of the member passed in picks between them, so
// changing a member's type also changes the form of its value.
Json noted_to_json(const NotedNumber& noted) {
  Json o = Json::object();
  json_field_opt_f64(o, "value", noted.value);
  json_field_opt_string(o, "note", noted.note);
  return o;
}

// An empty vector gives an empty array, not null; the list converters below do the same.
Json float_buckets_to_json(const std::vector<FloatBucket>& buckets) {
  Json list = Json::array();
  for (const FloatBucket& b : buckets) {
    Json o = Json::object();
    json_field_string(o, "label", b.label);
    json_field_u64(o, "count", b.count);
    // Moving spares a copy of the object; the moved-from one is not used again, since each pass
    // starts a new one.
    list.push_back(std::move(o));
  }
  return list;
}

Json s_curve_to_json(const std::vector<SCurvePoint>& points) {
  Json list = Json::array();
  for (const SCurvePoint& p : points) {
    Json o = Json::object();
    json_field_date(o, "date", p.date);
    json_field_f64(o, "plannedPct", p.planned_pct);
    json_field_f64(o, "forecastPct", p.forecast_pct);
    list.push_back(std::move(o));
  }
  return list;
}

Json milestones_to_json(const std::vector<UpcomingMilestone>& milestones) {
  Json list = Json::array();
  for (const UpcomingMilestone& m : milestones) {
    Json o = Json::object();
    json_field_i64(o, "id", m.id);
    json_field_string(o, "code", m.code);
    json_field_string(o, "name", m.name);
    json_field_opt_datetime(o, "date", m.date);
    json_field_opt_datetime(o, "planned", m.planned);
    // The variance comes from the record and is not worked out from the two dates above, so it
    // need not equal their gap.
    json_field_opt_f64(o, "varianceDays", m.variance_days);
    json_field_opt_f64(o, "totalFloatDays", m.total_float_days);
    json_field_bool(o, "critical", m.critical);
    list.push_back(std::move(o));
  }
  return list;
}

Json wbs_rows_to_json(const std::vector<WbsProgressRow>& rows) {
  Json list = Json::array();
  for (const WbsProgressRow& r : rows) {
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
    // Not derived from the counts above: a row with 3 of 4 activities completed goes out with the
    // percentage the record holds, even if that is not 75.
    json_field_f64(o, "percentComplete", r.percent_complete);
    list.push_back(std::move(o));
  }
  return list;
}

Json risk_indicators_to_json(const std::vector<RiskIndicator>& indicators) {
  Json list = Json::array();
  // Each indicator becomes a bare array, not an object: label "A", count 3 and text "B" give
  // ["A",3,"B"]. Position is the only key, so reordering these changes the meaning with no name to
  // show it.
  for (const RiskIndicator& r : indicators) list.push_back(Json::array({r.label, r.count, r.text}));
  return list;
}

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
  json_field_value(o, "floatDistribution", float_buckets_to_json(v.float_distribution));
  json_field_value(o, "plannedPct", noted_to_json(v.planned_pct));
  json_field_value(o, "actualPct", noted_to_json(v.actual_pct));
  json_field_value(o, "sCurve", s_curve_to_json(v.s_curve));
  json_field_value(o, "upcomingMilestones", milestones_to_json(v.upcoming_milestones));
  json_field_value(o, "wbsBreakdown", wbs_rows_to_json(v.wbs_breakdown));
  json_field_value(o, "health", health_report_to_json(v.health));
  json_field_value(o, "riskIndicators", risk_indicators_to_json(v.risk_indicators));
  json_field_u64(o, "relationshipCount", v.relationship_count);
  json_field_u64(o, "resourceAssignmentCount", v.resource_assignment_count);
  json_field_bool(o, "hasCostData", v.has_cost_data);
  json_field_string_list(o, "importWarnings", v.import_warnings);
  json_field_u64(o, "scheduledActivities", v.scheduled_activities);
  return o;
}

}  // namespace norvo::wire
