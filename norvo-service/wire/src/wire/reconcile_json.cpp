#include "norvo/wire/reconcile_json.hpp"

#include "norvo/text/number.hpp"
#include "norvo/wire/reply_values.hpp"
#include "norvo/wire/wire_error.hpp"

namespace norvo::wire {

Json match_counts_to_json(const cpm::ReconcileMeasure& c) {
  Json o = Json::object();
  json_field_u64(o, "compared", c.compared);
  json_field_u64(o, "exact", c.exact);
  json_field_u64(o, "within1h", c.within1h);
  json_field_u64(o, "within1d", c.within1d);
  return o;
}

Json reconcile_mismatch_to_json(const cpm::ReconcileMismatch& r) {
  Json o = Json::object();
  json_field_i64(o, "activityId", r.activity_id);
  json_field_string(o, "code", r.code);
  json_field_string(o, "name", r.name);
  json_field_string(o, "field", r.field);
  json_field_opt_datetime(o, "p6", r.p6);
  json_field_opt_datetime(o, "norvo", r.norvo);
  json_field_opt_f64(o, "p6Value", r.p6_value);
  json_field_opt_f64(o, "norvoValue", r.norvo_value);
  json_field_f64(o, "diffHrs", r.diff_hrs);
  return o;
}

Json reconcile_report_to_json(const cpm::ReconcileReport& r) {
  Json o = Json::object();
  json_field_string(o, "engineVersion", r.engine_version);
  json_field_i64(o, "projectId", r.project_id);
  json_field_u64(o, "activitiesCompared", r.activities_compared);
  json_field_value(o, "earlyStart", match_counts_to_json(r.early_start));
  json_field_value(o, "earlyFinish", match_counts_to_json(r.early_finish));
  json_field_value(o, "lateFinish", match_counts_to_json(r.late_finish));
  json_field_value(o, "totalFloat", match_counts_to_json(r.total_float));
  json_field_value(o, "criticalAgreement", match_counts_to_json(r.critical_agreement));
  json_field_opt_datetime(o, "p6ProjectFinish", r.p6_project_finish);
  json_field_opt_datetime(o, "norvoProjectFinish", r.norvo_project_finish);
  Json worst = Json::array();
  for (const auto& m : r.worst) worst.push_back(reconcile_mismatch_to_json(m));
  json_field_value(o, "worst", std::move(worst));
  json_field_u64(o, "staleP6Activities", r.stale_p6_activities);
  json_field_string(o, "verdict", r.verdict);
  json_field_opt_string(o, "note", r.note);
  Json criteria = Json::array();
  for (const auto& c : r.criteria) criteria.push_back(Json::array({c.text, c.passed}));
  json_field_value(o, "criteria", std::move(criteria));
  return o;
}

namespace {
void append_minutes(std::string& out, const std::optional<int64_t>& v) {
  if (!v) {
    out += "None";
    return;
  }
  out += "Some(";
  append_int(out, *v);
  out += ')';
}
const char* yes_no(bool b) { return b ? "true" : "false"; }
}  // namespace

std::string engine_options_text(const cpm::CpmOptions& o) {
  std::string out = "CpmOptions { data_date: ";
  append_int(out, o.data_date);
  out += ", project_start: ";
  append_minutes(out, o.project_start);
  out += ", retained_logic: ";
  out += yes_no(o.retained_logic);
  out += ", progress_override: ";
  out += yes_no(o.progress_override);
  out += ", lag_calendar: ";
  out += cpm::spelling(o.lag_calendar);
  out += ", float_type: ";
  out += cpm::spelling(o.float_type);
  out += ", critical_float_hrs: ";
  out += float_text(o.critical_float_hrs);
  out += ", must_finish_by: ";
  append_minutes(out, o.must_finish_by);
  out += ", ignore_calendar_exceptions: ";
  out += yes_no(o.ignore_calendar_exceptions);
  out += " }";
  return out;
}

}  // namespace norvo::wire
