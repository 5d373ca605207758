/*
 * Serialises JSON on one line, replacing invalid UTF-8 instead of throwing.
 */
#include "norvo/base/compact_json.hpp"

namespace norvo::base {

using nlohmann::json;

std::string compact_json(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace norvo::base
