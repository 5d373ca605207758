#include "norvo/wire/levelling_result.hpp"

#include "norvo/wire/reply_values.hpp"

namespace norvo::wire {

Json levelling_result_to_json(const LevellingResult& r) {
  Json o = Json::object();
  json_field_value(o, "after", resource_loading_to_json(r.after));
  json_field_value(o, "before", resource_loading_to_json(r.before));
  Json delays = Json::array();
  for (const LevellingDelay& d : r.delays) {
    Json row = Json::object();
    json_field_string(row, "code", d.code);
    json_field_f64(row, "delayDays", d.delay_days);
    json_field_opt_f64(row, "floatBeforeDays", d.float_before_days);
    json_field_opt_datetime(row, "from", d.from);
    json_field_string(row, "name", d.name);
    json_field_string(row, "resource", d.resource);
    json_field_datetime(row, "to", d.to);
    delays.push_back(std::move(row));
  }
  json_field_value(o, "delays", std::move(delays));
  json_field_edits(o, r.edits);
  json_field_f64(o, "elapsedMs", r.elapsed_ms);
  json_field_u64(o, "iterations", r.iterations);
  json_field_scenario_result(o, "result", r.result);
  json_field_string_list(o, "unresolved", r.unresolved);
  json_field_string_list(o, "warnings", r.warnings);
  return o;
}

}  // namespace norvo::wire
