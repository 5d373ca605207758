#include "norvo/wire/health_json.hpp"

#include "norvo/text/number.hpp"
#include "norvo/wire/reply_values.hpp"

namespace norvo::wire {

namespace {

Json check_to_json(const wire::HealthCheck& c) {
  Json o = Json::object();
  json_field_string(o, "id", c.id);
  json_field_opt_i64(o, "dcma", c.dcma);
  json_field_string(o, "category", c.category);
  json_field_string(o, "name", c.name);
  json_field_string(o, "description", c.description);
  json_field_opt_f64(o, "value", c.value);
  json_field_string(o, "unit", c.unit);
  json_field_string(o, "threshold", c.threshold);
  json_field_opt_bool(o, "passed", c.passed);
  json_field_u64(o, "flagged", c.flagged);
  json_field_u64(o, "population", c.population);
  json_field_i64_list(o, "activityIds", c.activity_ids);
  Json details = Json::object();
  for (const auto& [id, reason] : c.details) details[int_text(id)] = reason;
  json_field_value(o, "details", std::move(details));
  json_field_opt_string(o, "note", c.note);
  return o;
}

Json test_to_json(const wire::CriticalPathTest& t) {
  Json o = Json::object();
  json_field_opt_i64(o, "activityId", t.activity_id);
  json_field_opt_string(o, "activityCode", t.activity_code);
  json_field_f64(o, "delayDays", t.delay_days);
  json_field_opt_datetime(o, "finishBefore", t.finish_before);
  json_field_opt_datetime(o, "finishAfter", t.finish_after);
  json_field_opt_f64(o, "slipDays", t.slip_days);
  json_field_opt_bool(o, "passed", t.passed);
  json_field_string(o, "engineVerdict", t.engine_verdict);
  json_field_opt_string(o, "engineNote", t.engine_note);
  return o;
}

Json activity_to_json(const wire::HealthActivity& a) {
  Json o = Json::object();
  json_field_i64(o, "id", a.id);
  json_field_string(o, "code", a.code);
  json_field_string(o, "name", a.name);
  json_field_string(o, "kind", spelling(a.kind));
  json_field_string(o, "status", spelling(a.status));
  json_field_string(o, "wbs", a.wbs);
  json_field_opt_datetime(o, "start", a.start);
  json_field_opt_datetime(o, "finish", a.finish);
  json_field_f64(o, "originalDurationDays", a.original_duration_days);
  json_field_opt_f64(o, "totalFloatDays", a.total_float_days);
  return o;
}

}  // namespace

Json health_report_to_json(const wire::HealthReport& report) {
  Json o = Json::object();
  json_field_opt_f64(o, "score", report.score);
  json_field_u64(o, "checksPassed", report.checks_passed);
  json_field_u64(o, "checksApplicable", report.checks_applicable);
  Json checks = Json::array();
  for (const wire::HealthCheck& c : report.checks) checks.push_back(check_to_json(c));
  json_field_value(o, "checks", std::move(checks));
  json_field_string(o, "basis", report.basis);
  json_field_value(o, "thresholds", thresholds_to_json(report.thresholds));
  Json activities = Json::object();
  for (const wire::HealthActivity& a : report.activities) activities[int_text(a.id)] = activity_to_json(a);
  json_field_value(o, "activities", std::move(activities));
  json_field_value(o, "criticalPathTest", report.critical_path_test ? test_to_json(*report.critical_path_test) : Json());
  json_field_opt_datetime(o, "dataDate", report.data_date);
  json_field_u64(o, "population", report.population);
  return o;
}

}  // namespace norvo::wire
