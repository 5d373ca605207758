#pragma once
// Reading a command's arguments: required integers, texts and paths, and integer lists.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "norvo/text/result.hpp"

namespace norvo::base {

// A required integer argument: a JSON integer in the signed 64-bit range, or a text of an
// optional "+" or "-" and decimal digits in that range. Anything else fails with
// "missing argument '{key}'".
Result<int64_t> arg_int(const nlohmann::json& args, std::string_view key);
// A required text argument, unchanged (may be empty); fails with "missing argument '{key}'".
Result<std::string_view> arg_str(const nlohmann::json& args, std::string_view key);

// Whether a text can name a file or folder as it stands: the system ends a name at its first NUL
// character, so a text holding one would be checked as one path and used as another. Refused with
// "{what} holds a NUL character, which no path can hold".
Status check_path_text(std::string_view text, std::string_view what);
// A required path argument: a text as arg_str reads it that check_path_text accepts, else
// "the argument '{key}' holds a NUL character, which no path can hold".
Result<std::string_view> arg_path(const nlohmann::json& args, std::string_view key);
// An optional path argument: none when absent or not a text; a text holding a NUL character fails as
// arg_path fails.
Result<std::optional<std::string>> opt_path(const nlohmann::json& args, std::string_view key);

// The elements of a JSON array that are signed 64-bit integers, in order.
std::vector<int64_t> json_int_list(const nlohmann::json& list);

}  // namespace norvo::base
