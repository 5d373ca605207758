/*
 * Writes a saved scenario, and an entry describing one of its versions, as JSON objects. Fields
 * are copied without checks, and the time stamps are already text, so they are not reformatted
 * here.
 */
#include "norvo/wire/saved_scenario.hpp"

#include "norvo/wire/reply_values.hpp"

namespace norvo::wire {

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
  // Tested first because an unset value must not be dereferenced. When unset, a default Json,
  // which is null, is passed instead; the payload follows the same rule.
  json_field_value(o, "lastSummary", s.last_summary ? *s.last_summary : Json());
  json_field_value(o, "payload", s.payload ? *s.payload : Json());
  return o;
}

Json scenario_version_to_json(const ScenarioVersion& v) {
  Json o = Json::object();
  json_field_i64(o, "version", v.version);
  json_field_string(o, "savedAt", v.saved_at);
  json_field_opt_string(o, "savedBy", v.saved_by);
  json_field_string(o, "name", v.name);
  json_field_u64(o, "edits", v.edits);
  return o;
}

}  // namespace norvo::wire
