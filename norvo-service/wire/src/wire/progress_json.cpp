#include "norvo/wire/progress_result.hpp"
#include "norvo/wire/reply_values.hpp"

namespace norvo::wire {

Json progress_period_to_json(const ProgressPeriod& p) {
  Json o = Json::object();
  json_field_string(o, "label", p.label);
  json_field_datetime(o, "dataDate", p.data_date);
  json_field_opt_datetime(o, "forecastFinish", p.forecast_finish);
  json_field_opt_f64(o, "finishVarianceDays", p.finish_variance_days);
  json_field_f64(o, "pv", p.pv);
  json_field_f64(o, "ev", p.ev);
  json_field_opt_f64(o, "ac", p.ac);
  json_field_f64(o, "percentComplete", p.percent_complete);
  json_field_f64(o, "percentPlanned", p.percent_planned);
  json_field_opt_f64(o, "spi", p.spi);
  json_field_opt_f64(o, "cpi", p.cpi);
  json_field_opt_f64(o, "spiT", p.spi_t);
  json_field_opt_datetime(o, "esForecast", p.es_forecast);
  json_field_u64(o, "completed", p.completed);
  json_field_u64(o, "inProgress", p.in_progress);
  json_field_u64(o, "activities", p.activities);
  json_field_opt_f64(o, "observedProductivityPct", p.observed_productivity_pct);
  json_field_opt_f64(o, "forecastErrorDays", p.forecast_error_days);
  json_field_bool(o, "isCurrent", p.is_current);
  return o;
}

Json progress_forecast_to_json(const ProgressForecast& f) {
  Json o = Json::object();
  json_field_string(o, "measure", f.measure);
  json_field_string(o, "baselineLabel", f.baseline_label);
  json_field_opt_datetime(o, "baselineStart", f.baseline_start);
  json_field_opt_datetime(o, "baselineFinish", f.baseline_finish);
  json_field_f64(o, "bac", f.bac);
  json_field_value(o, "current", progress_period_to_json(f.current));
  json_field_f64(o, "sv", f.sv);
  json_field_opt_f64(o, "cv", f.cv);
  json_field_opt_f64(o, "eacCpi", f.eac_cpi);
  json_field_opt_f64(o, "eacPlannedRate", f.eac_planned_rate);
  json_field_opt_f64(o, "etc", f.etc);
  json_field_opt_f64(o, "vac", f.vac);
  json_field_opt_f64(o, "tcpi", f.tcpi);
  Json updates = Json::array();
  for (const ProgressPeriod& p : f.updates) updates.push_back(progress_period_to_json(p));
  json_field_value(o, "updates", std::move(updates));
  json_field_date_list(o, "months", f.months);
  json_field_f64_list(o, "baselineCurve", f.baseline_curve);
  json_field_f64_list(o, "forecastCurve", f.forecast_curve);
  json_field_u64(o, "matched", f.matched);
  json_field_u64(o, "unmatchedCurrent", f.unmatched_current);
  json_field_string_list(o, "notes", f.notes);
  return o;
}

}  // namespace norvo::wire
