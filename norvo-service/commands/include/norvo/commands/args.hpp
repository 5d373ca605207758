#pragma once
// Reading command arguments.
//
// Required readers fail with "missing argument '{key}'" (also when the key is present with a
// value of the wrong form); optional readers never fail: a value of another JSON type than the
// one asked for counts as absent, and the command's default applies. A non-object argument
// value holds no key at all.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "norvo/base/args.hpp"
#include "norvo/text/result.hpp"

namespace norvo::commands {

// A JSON integer in the signed 64-bit range (positive ones arrive as unsigned), or a text of an
// optional single "+" or "-" and one or more decimal digits in that range. Floats are refused.
using base::arg_int;
// A JSON text, unchanged (not trimmed, may be empty).
using base::arg_str;
// A text that names a file or folder: read as arg_str, or as an optional text, and refused when it holds
// a NUL character ("the argument '{key}' holds a NUL character, which no path can hold"), the one
// refusal an optional reader makes.
using base::arg_path;
using base::opt_path;

// The member under the key; nullptr when absent or when the arguments are not an object.
const nlohmann::json* arg_member(const nlohmann::json& args, std::string_view key);

// A JSON integer in the signed 64-bit range; a decimal text does not count.
std::optional<int64_t> opt_int(const nlohmann::json& args, std::string_view key);
// A JSON integer from 0 to the unsigned 64-bit maximum.
std::optional<uint64_t> opt_u64(const nlohmann::json& args, std::string_view key);
// A JSON text.
std::optional<std::string> opt_str(const nlohmann::json& args, std::string_view key);
// True only for the JSON literal true.
bool flag(const nlohmann::json& args, std::string_view key);
// True for every value but the JSON literal false (absence included).
bool flag_unless_false(const nlohmann::json& args, std::string_view key);

// The same rules applied to one value rather than to a member of the arguments.
std::optional<int64_t> json_opt_int(const nlohmann::json& value);
std::optional<uint64_t> json_opt_u64(const nlohmann::json& value);

}  // namespace norvo::commands
