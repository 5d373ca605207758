#include "norvo/wire/compare_json.hpp"

#include "norvo/wire/model_json.hpp"
#include "norvo/wire/reply_values.hpp"

namespace norvo::wire {

namespace {

void json_field_status(Json& obj, std::string_view key, const std::optional<ActivityStatus>& status) {
  obj[std::string(key)] = status ? json_string(activity_status_name(*status)) : Json(nullptr);
}

Json compare_side_to_json(const CompareSide& s) {
  Json o = Json::object();
  json_field_string(o, "label", s.label);
  json_field_i64(o, "projectId", s.project_id);
  json_field_string(o, "shortName", s.short_name);
  json_field_opt_datetime(o, "dataDate", s.data_date);
  json_field_opt_datetime(o, "finish", s.finish);
  json_field_u64(o, "activities", s.activities);
  return o;
}

Json compare_summary_to_json(const CompareSummary& s) {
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
  json_field_opt_f64(o, "projectFinishVarDays", s.project_finish_var_days);
  json_field_u64(o, "milestonesSlipped", s.milestones_slipped);
  json_field_f64(o, "aCost", s.a_cost);
  json_field_f64(o, "bCost", s.b_cost);
  json_field_f64(o, "aUnits", s.a_units);
  json_field_f64(o, "bUnits", s.b_units);
  Json by_category = Json::object();
  for (const auto& [category, count] : s.changes_by_category) by_category[category] = count;
  json_field_value(o, "changesByCategory", std::move(by_category));
  return o;
}

Json compare_row_to_json(const CompareRow& r) {
  Json o = Json::object();
  json_field_string(o, "key", r.key);
  json_field_string(o, "code", r.code);
  json_field_string(o, "name", r.name);
  json_field_string(o, "wbs", r.wbs);
  json_field_string(o, "state", r.state);
  json_field_string(o, "kind", activity_kind_name(r.kind));
  json_field_bool(o, "milestone", r.milestone);
  json_field_opt_i64(o, "aId", r.a_id);
  json_field_opt_i64(o, "bId", r.b_id);
  json_field_opt_datetime(o, "aStart", r.a_start);
  json_field_opt_datetime(o, "aFinish", r.a_finish);
  json_field_opt_datetime(o, "bStart", r.b_start);
  json_field_opt_datetime(o, "bFinish", r.b_finish);
  json_field_opt_f64(o, "startVarDays", r.start_var_days);
  json_field_opt_f64(o, "finishVarDays", r.finish_var_days);
  json_field_opt_f64(o, "aDurationDays", r.a_duration_days);
  json_field_opt_f64(o, "bDurationDays", r.b_duration_days);
  json_field_opt_f64(o, "durationVarDays", r.duration_var_days);
  json_field_opt_f64(o, "aFloatDays", r.a_float_days);
  json_field_opt_f64(o, "bFloatDays", r.b_float_days);
  json_field_bool(o, "aCritical", r.a_critical);
  json_field_bool(o, "bCritical", r.b_critical);
  json_field_status(o, "aStatus", r.a_status);
  json_field_status(o, "bStatus", r.b_status);
  json_field_f64(o, "aCost", r.a_cost);
  json_field_f64(o, "bCost", r.b_cost);
  json_field_f64(o, "aUnits", r.a_units);
  json_field_f64(o, "bUnits", r.b_units);
  json_field_u64(o, "changes", r.changes);
  return o;
}

Json compare_change_to_json(const CompareChange& c) {
  Json o = Json::object();
  json_field_string(o, "category", c.category);
  json_field_string(o, "activityCode", c.activity_code);
  json_field_string(o, "activityName", c.activity_name);
  json_field_string(o, "field", c.field);
  json_field_string(o, "before", c.before);
  json_field_string(o, "after", c.after);
  json_field_opt_f64(o, "finishImpactDays", c.finish_impact_days);
  json_field_bool(o, "criticalInB", c.critical_in_b);
  json_field_string(o, "impact", c.impact);
  return o;
}
}  // namespace

Json compare_result_to_json(const CompareResult& result) {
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
  json_field_opt_datetime(o, "dataDateB", result.data_date_b);
  return o;
}

}  // namespace norvo::wire
