#include "norvo/planning/delay_analysis_json.hpp"

#include "norvo/wire/reply_values.hpp"
#include "norvo/wire/scenario_result.hpp"

namespace norvo::planning {

using namespace wire;

namespace {

Json event_run_to_json(const planning::DelayEventRun& r) {
  Json o = Json::object();
  json_field_string(o, "id", r.id);
  json_field_string(o, "name", r.name);
  json_field_string(o, "party", r.party);
  json_field_u64(o, "edits", r.edits);
  json_field_string_list(o, "failed", r.failed);
  json_field_f64(o, "inputDays", r.input_days);
  json_field_opt_f64(o, "availableFloatDays", r.available_float_days);
  json_field_opt_f64(o, "isolatedDays", r.isolated_days);
  json_field_opt_f64(o, "incrementalDays", r.incremental_days);
  json_field_opt_f64(o, "cumulativeDays", r.cumulative_days);
  json_field_opt_f64(o, "absorbedDays", r.absorbed_days);
  json_field_u64(o, "milestonesDelayed", r.milestones_delayed);
  json_field_bool(o, "criticalAfter", r.critical_after);
  return o;
}

Json milestone_to_json(const planning::DelayMilestone& m) {
  Json o = Json::object();
  json_field_string(o, "code", m.code);
  json_field_string(o, "name", m.name);
  json_field_opt_datetime(o, "base", m.base);
  json_field_opt_datetime(o, "combined", m.combined);
  json_field_opt_f64(o, "combinedDays", m.combined_days);
  json_field_value(o, "byEvent", json_object_from_f64_map(m.by_event));
  return o;
}

}  // namespace

Json delay_analysis_to_json(const planning::DelayAnalysisResult& r) {
  Json o = Json::object();
  json_field_opt_datetime(o, "baseFinish", r.base_finish);
  json_field_opt_datetime(o, "p6Finish", r.p6_finish);
  json_field_bool(o, "engineMatchesP6", r.engine_matches_p6);
  json_field_opt_datetime(o, "combinedFinish", r.combined_finish);
  json_field_opt_f64(o, "combinedDays", r.combined_days);
  json_field_f64(o, "sumIsolatedDays", r.sum_isolated_days);
  json_field_f64(o, "interactionDays", r.interaction_days);
  json_field_value(o, "byParty", json_object_from_f64_map(r.by_party));
  Json events = Json::array();
  for (const auto& e : r.events) events.push_back(event_run_to_json(e));
  json_field_value(o, "events", std::move(events));
  Json milestones = Json::array();
  for (const auto& m : r.milestones) milestones.push_back(milestone_to_json(m));
  json_field_value(o, "milestones", std::move(milestones));
  json_field_scenario_result(o, "combined", r.combined);
  json_field_u64(o, "ungroupedEdits", r.ungrouped_edits);
  json_field_u64(o, "runs", r.runs);
  json_field_f64(o, "elapsedMs", r.elapsed_ms);
  return o;
}

}  // namespace norvo::planning
