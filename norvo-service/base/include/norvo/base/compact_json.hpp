#pragma once
// A JSON tree as compact text, for logs, stored settings and texts that must never throw.
#include <string>

#include <nlohmann/json.hpp>

namespace norvo::base {

// A JSON value as compact text; text that is not valid UTF-8 is written with replacement characters.
std::string compact_json(const nlohmann::json& value);

}  // namespace norvo::base
