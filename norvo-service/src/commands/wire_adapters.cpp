/*
 * Builds the JSON replies for source details, table summaries, launch context, reconciliation and
 * engine warnings, and the one-line text of the engine options. Each writer copies fields from its
 * record through the shared json_field helpers, whose suffix names the value type and whether it
 * may be absent. Nested parts are built first and then attached: the reconciliation report uses
 * one helper for its measures and another for its mismatches. The writers keep no state and leave
 * their input unchanged, so they can be called in any order.
 */
#include "wire_adapters.hpp"

#include "norvo/text/number.hpp"
#include "norvo/wire/date_text.hpp"
#include "norvo/wire/reply_values.hpp"

namespace norvo::commands::adapters {

using wire::Json;

// kind is the one field written as a plain string; the rest are optional in the record and go
// through the optional writer.
Json source_info_json(const SourceInfo& source) {
  Json o = Json::object();
  wire::json_field_string(o, "kind", source.kind);
  wire::json_field_opt_string(o, "fileName", source.file_name);
  wire::json_field_opt_string(o, "p6Version", source.p6_version);
  wire::json_field_opt_string(o, "exportDate", source.export_date);
  wire::json_field_opt_string(o, "exportUser", source.export_user);
  wire::json_field_opt_string(o, "databaseName", source.database_name);
  wire::json_field_opt_string(o, "currency", source.currency);
  wire::json_field_opt_string(o, "sha256", source.sha256);
  return o;
}

// Keeps the order of the input; no tables give an empty array, not null.
Json table_summaries_json(const std::vector<TableSummary>& tables) {
  Json out = Json::array();
  for (const TableSummary& t : tables) {
    Json o = Json::object();
    wire::json_field_string(o, "name", t.name);
    wire::json_field_u64(o, "rows", t.rows);
    wire::json_field_u64(o, "fields", t.fields);
    wire::json_field_bool(o, "modelled", t.modelled);
    out.push_back(std::move(o));
  }
  return out;
}

// The key spellings are the reply's contract with its readers, so renaming a member of the record
// must not change the quoted names. Lists use the list writer and are not optional, unlike most of
// the single strings.
Json launch_context_json(const p6::LaunchContext& c) {
  Json o = Json::object();
  wire::json_field_bool(o, "launchedFromP6", c.launchedFromP6);
  wire::json_field_opt_string(o, "module", c.module);
  wire::json_field_string_list(o, "projectIds", c.projectIds);
  wire::json_field_string_list(o, "projectCodes", c.projectCodes);
  wire::json_field_opt_string(o, "selectedProjectId", c.selectedProjectId);
  wire::json_field_opt_string(o, "selectedBaselineId", c.selectedBaselineId);
  wire::json_field_opt_string(o, "databaseName", c.databaseName);
  wire::json_field_opt_string(o, "aliasName", c.aliasName);
  wire::json_field_opt_string(o, "user", c.user);
  wire::json_field_opt_string(o, "language", c.language);
  wire::json_field_opt_string(o, "country", c.country);
  wire::json_field_opt_string(o, "callingApp", c.callingApp);
  wire::json_field_opt_string(o, "runDir", c.runDir);
  wire::json_field_opt_string(o, "tempDir", c.tempDir);
  wire::json_field_opt_string(o, "openFile", c.openFile);
  wire::json_field_string_list(o, "unresolvedTokens", c.unresolvedTokens);
  wire::json_field_string_list(o, "unknownArgs", c.unknownArgs);
  // A flag alone: the reply tells that a parameter was discarded, without carrying its value.
  wire::json_field_bool(o, "discardedSecretParameter", c.discardedSecretParameter);
  return o;
}

}  // namespace norvo::commands::adapters

namespace norvo::commands::adapters {

namespace {

// Shared by all five measures of the report, so a key added here appears in each of them.
Json measure_json(const cpm::ReconcileMeasure& m) {
  Json o = Json::object();
  wire::json_field_u64(o, "compared", m.compared);
  wire::json_field_u64(o, "exact", m.exact);
  wire::json_field_u64(o, "within1h", m.within1h);
  wire::json_field_u64(o, "within1d", m.within1d);
  return o;
}

// Holds two pairs of optional values, one of date-times (p6, norvo) and one of numbers (p6Value,
// norvoValue), while field names the quantity that differs. diffHrs is a plain number and is
// written for either kind.
Json mismatch_json(const cpm::ReconcileMismatch& m) {
  Json o = Json::object();
  wire::json_field_i64(o, "activityId", m.activity_id);
  wire::json_field_string(o, "code", m.code);
  wire::json_field_string(o, "name", m.name);
  wire::json_field_string(o, "field", m.field);
  wire::json_field_opt_datetime(o, "p6", m.p6);
  wire::json_field_opt_datetime(o, "norvo", m.norvo);
  wire::json_field_opt_f64(o, "p6Value", m.p6_value);
  wire::json_field_opt_f64(o, "norvoValue", m.norvo_value);
  wire::json_field_f64(o, "diffHrs", m.diff_hrs);
  return o;
}

// Engine times are whole minutes counted from an epoch, so they are turned into a local date-time
// before the shared date writer formats them.
std::string stamp_text(int64_t minutes) { return wire::datetime_text(from_epoch_minutes(minutes)); }

// Marks presence in the text itself: a set value reads Some(...) around its date, an unset one
// reads None, so the field never disappears from the line.
std::string opt_stamp_text(const std::optional<int64_t>& minutes) {
  return minutes ? "Some(" + stamp_text(*minutes) + ")" : std::string("None");
}

}  // namespace

Json reconcile_report_json(const cpm::ReconcileReport& r) {
  Json o = Json::object();
  wire::json_field_string(o, "engineVersion", r.engine_version);
  wire::json_field_i64(o, "projectId", r.project_id);
  wire::json_field_u64(o, "activitiesCompared", r.activities_compared);
  wire::json_field_value(o, "earlyStart", measure_json(r.early_start));
  wire::json_field_value(o, "earlyFinish", measure_json(r.early_finish));
  wire::json_field_value(o, "lateFinish", measure_json(r.late_finish));
  wire::json_field_value(o, "totalFloat", measure_json(r.total_float));
  // Agreement on criticality uses the same four counters as the date and float comparisons.
  wire::json_field_value(o, "criticalAgreement", measure_json(r.critical_agreement));
  wire::json_field_opt_datetime(o, "p6ProjectFinish", r.p6_project_finish);
  wire::json_field_opt_datetime(o, "norvoProjectFinish", r.norvo_project_finish);
  // The mismatches keep the report's order; nothing is sorted or cut here.
  Json worst = Json::array();
  for (const auto& m : r.worst) worst.push_back(mismatch_json(m));
  wire::json_field_value(o, "worst", std::move(worst));
  wire::json_field_u64(o, "staleP6Activities", r.stale_p6_activities);
  wire::json_field_string(o, "verdict", r.verdict);
  wire::json_field_opt_string(o, "note", r.note);
  Json criteria = Json::array();
  // Each criterion becomes a two-element array, text first and result second, such as ["some
  // text", true]. Readers depend on the position, as there are no keys.
  for (const auto& c : r.criteria) criteria.push_back(Json::array({c.text, c.passed}));
  wire::json_field_value(o, "criteria", std::move(criteria));
  return o;
}

// One object per warning, in input order. count is copied from the warning and not derived from
// the sample ids, so the two need not agree.
Json warnings_json(const std::vector<cpm::CpmWarning>& warnings) {
  Json out = Json::array();
  for (const auto& w : warnings) {
    Json o = Json::object();
    wire::json_field_string(o, "severity", w.severity);
    wire::json_field_string(o, "code", w.code);
    wire::json_field_string(o, "message", w.message);
    wire::json_field_u64(o, "count", w.count);
    wire::json_field_i64_list(o, "sampleActivityIds", w.sample_activity_ids);
    out.push_back(std::move(o));
  }
  return out;
}

// Every option is written, defaults included, so two texts can be compared field by field. Order
// and punctuation are part of the format: a new option belongs before the closing brace, with its
// own leading comma.
std::string cpm_options_text(const cpm::CpmOptions& o) {
  std::string s = "CpmOptions { data_date: " + stamp_text(o.data_date);
  s += ", project_start: " + opt_stamp_text(o.project_start);
  // The flag is spelled out because appending a bool to a string would add a character with code 0
  // or 1. The std::string wrapper is needed too, as two character pointers cannot be added.
  s += std::string(", retained_logic: ") + (o.retained_logic ? "true" : "false");
  s += std::string(", progress_override: ") + (o.progress_override ? "true" : "false");
  s += ", lag_calendar: " + std::string(cpm::spelling(o.lag_calendar));
  s += ", float_type: " + std::string(cpm::spelling(o.float_type));
  // Uses the project's number writer instead of std::to_string, which would print 8 hours as
  // 8.000000.
  s += ", critical_float_hrs: " + payload_number_text(o.critical_float_hrs);
  s += ", must_finish_by: " + opt_stamp_text(o.must_finish_by);
  s += std::string(", ignore_calendar_exceptions: ") + (o.ignore_calendar_exceptions ? "true" : "false");
  s += " }";
  return s;
}

}  // namespace norvo::commands::adapters
