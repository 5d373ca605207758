#include "norvo/wire/productivity_result.hpp"

#include "norvo/wire/reply_values.hpp"

namespace norvo::wire {

Json observed_productivity_to_json(const ObservedProductivity& observed) {
  Json o = Json::object();
  json_field_u64(o, "completed", observed.completed);
  json_field_f64(o, "factorPct", observed.factor_pct);
  return o;
}

Json productivity_result_to_json(const ProductivityResult& r) {
  Json o = Json::object();
  json_field_bool(o, "costData", r.cost_data);
  json_field_edits(o, r.edits);
  Json groups = Json::array();
  for (const ProductivityGroup& g : r.groups) {
    Json row = Json::object();
    json_field_u64(row, "activities", g.activities);
    json_field_f64(row, "factorPct", g.factor_pct);
    json_field_string(row, "id", g.id);
    json_field_string(row, "label", g.label);
    json_field_f64(row, "labourCostAfter", g.labour_cost_after);
    json_field_f64(row, "labourCostBefore", g.labour_cost_before);
    json_field_value(row, "observed", g.observed ? observed_productivity_to_json(*g.observed) : Json(nullptr));
    json_field_f64(row, "remainingDaysAfter", g.remaining_days_after);
    json_field_f64(row, "remainingDaysBefore", g.remaining_days_before);
    groups.push_back(std::move(row));
  }
  json_field_value(o, "groups", std::move(groups));
  json_field_f64(o, "labourCostAfter", r.labour_cost_after);
  json_field_f64(o, "labourCostBefore", r.labour_cost_before);
  json_field_scenario_result(o, "result", r.result);
  return o;
}

}  // namespace norvo::wire
