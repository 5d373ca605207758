#include "norvo/wire/schedule_summary_json.hpp"

#include "norvo/wire/model_json.hpp"
#include "norvo/wire/reply_values.hpp"

namespace norvo::wire {

Json source_info_to_json(const SourceInfo& source) { return model_record_to_json(source); }

Json table_summary_to_json(const TableSummary& table) { return model_record_to_json(table); }

Json table_summary_to_json(const std::vector<TableSummary>& tables) {
  Json out = Json::array();
  for (const auto& t : tables) out.push_back(table_summary_to_json(t));
  return out;
}

Json import_summary_to_json(const Schedule& schedule) {
  Json o = Json::object();
  json_field_value(o, "source", source_info_to_json(schedule.source));
  json_field_value(o, "tables", table_summary_to_json(schedule.tables));
  json_field_string_list(o, "warnings", schedule.warnings);
  return o;
}

Json warning_to_json(const cpm::CpmWarning& w) {
  Json o = Json::object();
  json_field_string(o, "severity", w.severity);
  json_field_string(o, "code", w.code);
  json_field_string(o, "message", w.message);
  json_field_u64(o, "count", w.count);
  json_field_i64_list(o, "sampleActivityIds", w.sample_activity_ids);
  return o;
}

Json warning_to_json(const std::vector<cpm::CpmWarning>& warnings) {
  Json out = Json::array();
  for (const auto& w : warnings) out.push_back(warning_to_json(w));
  return out;
}

void json_field_diagnostics(Json& obj, const std::vector<cpm::CpmWarning>& warnings) {
  json_field_value(obj, "diagnostics", warning_to_json(warnings));
}

}  // namespace norvo::wire
