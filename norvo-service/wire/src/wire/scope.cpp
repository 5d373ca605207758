#include "norvo/wire/scope.hpp"

#include "edit_fields.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::wire {

Result<Scope> deserialize_scope(const Json& value) { return read_wire_record<Scope>(value); }

Json scope_to_json(const Scope& scope) { return wire_json(scope); }

}  // namespace norvo::wire
