/*
 * Adds a relationship kind to an object as its spelled-out text.
 */
#include "norvo/wire/model_json.hpp"

namespace norvo::wire {

void json_field_relationship_kind(Json& obj, RelationshipKind kind) { json_field_string(obj, "kind", spelling(kind)); }

}  // namespace norvo::wire
