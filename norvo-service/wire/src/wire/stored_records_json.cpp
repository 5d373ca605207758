/*
 * Gives stored datasets, runs, scenarios and scenario versions their JSON form, and counts the
 * edits in a stored scenario payload. Record tables describe the rows, and the functions below
 * apply them to one row or to a list. Two scenario replies start from the plain scenario tree and
 * then add or replace members by hand, so those extra keys are not found in the tables. Values
 * that were stored as JSON are copied through unchanged.
 */
#include "norvo/wire/stored_records_json.hpp"

#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"
#include "norvo/wire/reply_values.hpp"

namespace norvo::wire {
namespace {

// A stored JSON value, passed through as it was read.
Json stored_value(const Json& value) { return value; }

}  // namespace
}  // namespace norvo::wire

namespace norvo::records {

template <>
struct Record<wire::DatasetProjectRow> {
  using T = wire::DatasetProjectRow;
  static constexpr std::string_view name = "DatasetProjectRow";
  // The name and dataDate are declared optional, while shortName is required and so can serve as
  // the label of a project without a name.
  static constexpr auto fields =
      std::make_tuple(wire::required("projectId", &T::project_id), wire::required("shortName", &T::short_name),
                      wire::optional("name", &T::name), wire::required("activityCount", &T::activity_count),
                      wire::optional("dataDate", &T::data_date));
};

template <>
struct Record<wire::DatasetRecord> {
  using T = wire::DatasetRecord;
  static constexpr std::string_view name = "DatasetRecord";
  // Only the origin details are optional here, such as the file name, the hash and the parent
  // dataset; the payload size and the project list are required.
  static constexpr auto fields = std::make_tuple(
      wire::required("id", &T::id), wire::required("kind", &T::kind), wire::required("name", &T::name),
      wire::required("sourceKind", &T::source_kind), wire::optional("fileName", &T::file_name),
      wire::optional("sha256", &T::sha256), wire::required("importedAt", &T::imported_at),
      wire::optional("p6Version", &T::p6_version), wire::optional("parentDatasetId", &T::parent_dataset_id),
      wire::required("payloadBytes", &T::payload_bytes), wire::optional("sourceKey", &T::source_key),
      wire::required("projects", &T::projects));
};

template <>
struct Record<wire::RunRecord> {
  using T = wire::RunRecord;
  static constexpr std::string_view name = "RunRecord";
  // The summary is already JSON, so stored_value hands it over as it stands and its inner keys are
  // not checked against a table. The seed and iterations are optional, which lets one record serve
  // runs that have neither.
  static constexpr auto fields =
      std::make_tuple(wire::required("id", &T::id), wire::required("runType", &T::run_type),
                      wire::required("datasetId", &T::dataset_id), wire::required("projectId", &T::project_id),
                      wire::optional("scenarioId", &T::scenario_id), wire::required("createdAt", &T::created_at),
                      wire::optional("user", &T::user), wire::required("engineVersion", &T::engine_version),
                      wire::optional("seed", &T::seed), wire::optional("iterations", &T::iterations),
                      wire::required("elapsedMs", &T::elapsed_ms),
                      wire::required<wire::ReplyBy<&wire::stored_value>>("summary", &T::summary));
};

template <>
struct Record<wire::SavedScenario> {
  using T = wire::SavedScenario;
  using Stored = wire::ReplyBy<&wire::stored_value>;
  static constexpr std::string_view name = "SavedScenario";
  // The lastSummary and payload members both pass through stored_value. They are required entries,
  // so list replies blank the payload by setting it to null instead of dropping the key.
  static constexpr auto fields = std::make_tuple(
      wire::required("id", &T::id), wire::required("projectKey", &T::project_key),
      wire::required("datasetId", &T::dataset_id), wire::required("projectId", &T::project_id),
      wire::required("kind", &T::kind), wire::required("name", &T::name),
      wire::optional("description", &T::description), wire::required("version", &T::version),
      wire::required("createdAt", &T::created_at), wire::required("updatedAt", &T::updated_at),
      wire::optional("createdBy", &T::created_by), wire::required<Stored>("lastSummary", &T::last_summary),
      wire::required<Stored>("payload", &T::payload));
};

template <>
struct Record<wire::ScenarioVersionRow> {
  using T = wire::ScenarioVersionRow;
  static constexpr std::string_view name = "ScenarioVersionRow";
  // Carries the number, name and edits of a version but no payload.
  static constexpr auto fields = std::make_tuple(
      wire::required("version", &T::version), wire::required("savedAt", &T::saved_at),
      wire::optional("savedBy", &T::saved_by), wire::required("name", &T::name), wire::required("edits", &T::edits));
};

}  // namespace norvo::records

namespace norvo::wire {

Json dataset_record_to_json(const DatasetRecord& record) { return wire_json(record); }

// The overloads for one row and for a list share a name, so the argument type decides whether the
// reply is an object or an array.
Json dataset_record_to_json(const std::vector<DatasetRecord>& records) { return wire_json(records); }

void write_dataset_records(ReplyOut& out, const std::vector<DatasetRecord>& records) { write_reply(out, records); }

Json run_record_to_json(const RunRecord& record) { return wire_json(record); }

Json run_record_to_json(const std::vector<RunRecord>& records) { return wire_json(records); }

void write_run_records(ReplyOut& out, const std::vector<RunRecord>& records) { write_reply(out, records); }

Json saved_scenario_to_json(const SavedScenario& scenario) { return wire_json(scenario); }

Json scenario_version_to_json(const ScenarioVersionRow& row) { return wire_json(row); }

Json scenario_version_to_json(const std::vector<ScenarioVersionRow>& rows) { return wire_json(rows); }

// Puts the version rows next to the members of the scenario itself, under "versions", so a client
// reads them from the same object.
Json scenario_get_to_json(const SavedScenario& scenario, const std::vector<ScenarioVersionRow>& versions) {
  Json o = saved_scenario_to_json(scenario);
  json_field_value(o, "versions", scenario_version_to_json(versions));
  return o;
}

// Builds on the full scenario tree and then adjusts it. The payload key is already there, so
// setting it overwrites the value and the row keeps the same keys as a full scenario, plus
// baseName and sameBase.
Json scenario_list_row_to_json(const SavedScenario& scenario, const std::optional<std::string>& base_name,
                               bool same_base) {
  Json o = saved_scenario_to_json(scenario);
  // scenario_list never reads payloads.
  json_field_value(o, "payload", nullptr);
  // An empty optional becomes null, so the key is present even when there is no base name.
  json_field_opt_string(o, "baseName", base_name);
  json_field_bool(o, "sameBase", same_base);
  return o;
}

// Returns 0 for every unexpected shape instead of failing: a payload that is not an object, one
// without "edits", or one where "edits" is not an array. A payload of {"edits":[{},{},{}]} gives
// 3; the entries themselves are not looked at.
uint64_t scenario_payload_edit_count(const Json& payload) {
  if (!payload.is_object()) return 0;
  const auto it = payload.find("edits");
  if (it == payload.end() || !it->is_array()) return 0;
  return it->size();
}

// Parses the stored text and leaves the counting to the overload above, so the two give the same
// answer for the same payload.
uint64_t scenario_payload_edit_count(std::string_view payload_text) {
  return scenario_payload_edit_count(parse_stored_json(payload_text));
}

}  // namespace norvo::wire
