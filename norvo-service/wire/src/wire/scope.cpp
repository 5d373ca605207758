/*
 * Turns a Scope into a JSON tree with the shared record writer.
 */
#include "norvo/wire/scope.hpp"

#include "edit_fields.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::wire {

Json scope_to_json(const Scope& scope) { return wire_json(scope); }

}  // namespace norvo::wire
