#include "norvo/wire/stored_records_json.hpp"

#include "norvo/wire/reply_values.hpp"

namespace norvo::wire {

Json dataset_project_row_to_json(const DatasetProjectRow& row) {
  Json o = Json::object();
  json_field_i64(o, "projectId", row.project_id);
  json_field_string(o, "shortName", row.short_name);
  json_field_opt_string(o, "name", row.name);
  json_field_i64(o, "activityCount", row.activity_count);
  json_field_opt_string(o, "dataDate", row.data_date);
  return o;
}

Json dataset_record_to_json(const DatasetRecord& r) {
  Json o = Json::object();
  json_field_i64(o, "id", r.id);
  json_field_string(o, "kind", r.kind);
  json_field_string(o, "name", r.name);
  json_field_string(o, "sourceKind", r.source_kind);
  json_field_opt_string(o, "fileName", r.file_name);
  json_field_opt_string(o, "sha256", r.sha256);
  json_field_string(o, "importedAt", r.imported_at);
  json_field_opt_string(o, "p6Version", r.p6_version);
  json_field_opt_i64(o, "parentDatasetId", r.parent_dataset_id);
  json_field_i64(o, "payloadBytes", r.payload_bytes);
  json_field_opt_string(o, "sourceKey", r.source_key);
  Json projects = Json::array();
  for (const auto& p : r.projects) projects.push_back(dataset_project_row_to_json(p));
  json_field_value(o, "projects", std::move(projects));
  return o;
}

Json dataset_record_to_json(const std::vector<DatasetRecord>& records) {
  Json out = Json::array();
  for (const auto& r : records) out.push_back(dataset_record_to_json(r));
  return out;
}

Json run_record_to_json(const RunRecord& r) {
  Json o = Json::object();
  json_field_i64(o, "id", r.id);
  json_field_string(o, "runType", r.run_type);
  json_field_i64(o, "datasetId", r.dataset_id);
  json_field_i64(o, "projectId", r.project_id);
  json_field_opt_i64(o, "scenarioId", r.scenario_id);
  json_field_string(o, "createdAt", r.created_at);
  json_field_opt_string(o, "user", r.user);
  json_field_string(o, "engineVersion", r.engine_version);
  json_field_opt_u64(o, "seed", r.seed);
  json_field_opt_u64(o, "iterations", r.iterations);
  json_field_f64(o, "elapsedMs", r.elapsed_ms);
  json_field_value(o, "summary", r.summary);
  return o;
}

Json run_record_to_json(const std::vector<RunRecord>& records) {
  Json out = Json::array();
  for (const auto& r : records) out.push_back(run_record_to_json(r));
  return out;
}

Json saved_scenario_to_json(const SavedScenario& s) {
  Json o = Json::object();
  json_field_i64(o, "id", s.id);
  json_field_string(o, "projectKey", s.project_key);
  json_field_i64(o, "datasetId", s.dataset_id);
  json_field_i64(o, "projectId", s.project_id);
  json_field_string(o, "kind", s.kind);
  json_field_string(o, "name", s.name);
  json_field_opt_string(o, "description", s.description);
  json_field_i64(o, "version", s.version);
  json_field_string(o, "createdAt", s.created_at);
  json_field_string(o, "updatedAt", s.updated_at);
  json_field_opt_string(o, "createdBy", s.created_by);
  json_field_value(o, "lastSummary", s.last_summary);
  json_field_value(o, "payload", s.payload);
  return o;
}

Json scenario_version_to_json(const ScenarioVersionRow& row) {
  Json o = Json::object();
  json_field_i64(o, "version", row.version);
  json_field_string(o, "savedAt", row.saved_at);
  json_field_opt_string(o, "savedBy", row.saved_by);
  json_field_string(o, "name", row.name);
  json_field_u64(o, "edits", row.edits);
  return o;
}

Json scenario_version_to_json(const std::vector<ScenarioVersionRow>& rows) {
  Json out = Json::array();
  for (const auto& r : rows) out.push_back(scenario_version_to_json(r));
  return out;
}

Json scenario_get_to_json(const SavedScenario& scenario, const std::vector<ScenarioVersionRow>& versions) {
  Json o = saved_scenario_to_json(scenario);
  json_field_value(o, "versions", scenario_version_to_json(versions));
  return o;
}

Json scenario_list_row_to_json(const SavedScenario& scenario, const std::optional<std::string>& base_name,
                               bool same_base) {
  Json o = saved_scenario_to_json(scenario);
  // scenario_list never reads payloads.
  json_field_value(o, "payload", nullptr);
  json_field_opt_string(o, "baseName", base_name);
  json_field_bool(o, "sameBase", same_base);
  return o;
}

uint64_t scenario_payload_edit_count(const Json& payload) {
  if (!payload.is_object()) return 0;
  const auto it = payload.find("edits");
  if (it == payload.end() || !it->is_array()) return 0;
  return it->size();
}

uint64_t scenario_payload_edit_count(std::string_view payload_text) {
  return scenario_payload_edit_count(parse_stored_json(payload_text));
}

}  // namespace norvo::wire
