/*
 * Converts a scope between JSON and its record, reading through the shared record reader and
 * writing field by field.
 */
#include "norvo/wire/scope.hpp"

#include "edit_fields.hpp"
#include "norvo/wire/reply_values.hpp"

namespace norvo::wire {

// A failed read comes back in the Result, so test it before using the scope.
Result<Scope> deserialize_scope(const Json& value) { return read_wire_record<Scope>(value); }

Json scope_to_json(const Scope& scope) {
  Json o = Json::object();
  json_field_string(o, "kind", scope.kind);
  json_field_opt_i64(o, "wbsId", scope.wbs_id);
  json_field_opt_i64(o, "codeId", scope.code_id);
  json_field_string_list(o, "activities", scope.activities);
  json_field_opt_i64(o, "resourceId", scope.resource_id);
  json_field_opt_i64(o, "calendarId", scope.calendar_id);
  return o;
}

}  // namespace norvo::wire
