#include "norvo/wire/scenario_result.hpp"

#include "norvo/wire/compare_json.hpp"
#include "norvo/wire/reply_values.hpp"
#include "norvo/wire/schedule_summary_json.hpp"

namespace norvo::wire {

Json scenario_milestone_to_json(const ScenarioMilestone& m) {
  Json o = Json::object();
  json_field_string(o, "code", m.code);
  json_field_string(o, "name", m.name);
  json_field_opt_datetime(o, "base", m.base);
  json_field_opt_datetime(o, "scenario", m.scenario);
  json_field_opt_f64(o, "deltaDays", m.delta_days);
  json_field_opt_f64(o, "baseFloatDays", m.base_float_days);
  json_field_opt_f64(o, "scenarioFloatDays", m.scenario_float_days);
  return o;
}

Json scenario_result_to_json(const ScenarioResult& r) {
  Json o = Json::object();
  json_field_opt_datetime(o, "dataDate", r.data_date);
  json_field_opt_datetime(o, "p6Finish", r.p6_finish);
  json_field_opt_datetime(o, "baseFinish", r.base_finish);
  json_field_opt_datetime(o, "scenarioFinish", r.scenario_finish);
  json_field_opt_f64(o, "finishDeltaDays", r.finish_delta_days);
  json_field_bool(o, "engineMatchesP6", r.engine_matches_p6);
  json_field_u64(o, "baseCritical", r.base_critical);
  json_field_u64(o, "scenarioCritical", r.scenario_critical);
  json_field_value(o, "outcomes", edit_outcomes_to_json(r.outcomes));
  json_field_u64(o, "editsApplied", r.edits_applied);
  json_field_u64(o, "editsFailed", r.edits_failed);
  Json milestones = Json::array();
  for (const ScenarioMilestone& m : r.milestones) milestones.push_back(scenario_milestone_to_json(m));
  json_field_value(o, "milestones", std::move(milestones));
  json_field_value(o, "comparison", compare_result_to_json(r.comparison));
  json_field_diagnostics(o, r.diagnostics);
  json_field_f64(o, "elapsedMs", r.elapsed_ms);
  return o;
}

void json_field_scenario_result(Json& obj, std::string_view key, const ScenarioResult& result) {
  json_field_value(obj, key, scenario_result_to_json(result));
}

}  // namespace norvo::wire
