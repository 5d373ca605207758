#pragma once
// Helpers that many command handlers share: required arguments, project keys and labels.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "norvo/model/schedule.hpp"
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

// "guid:{guid}", "code:{short name in Unicode lower case}" or "pid:{id}". The GUID is that of the
// project's first project node of the WBS where it has one (the GUID every P6 source names the project
// by), else the project's own.
std::string make_project_key(const Schedule& schedule, int64_t project_id);

// "guid:{guid}" of the project's own GUID where its key is a different node GUID: the key a dataset of
// the project that holds no node GUID (an XER stored before node GUIDs were kept) gives it. None
// otherwise.
std::optional<std::string> superseded_project_key(const Schedule& schedule, int64_t project_id);

// The full Unicode lower-case mapping of a UTF-8 text.
std::string unicode_lower(std::string_view text);
// The full Unicode upper-case mapping of a UTF-8 text.
std::string unicode_upper(std::string_view text);

// The elements of a JSON array that are signed 64-bit integers, in order.
std::vector<int64_t> json_int_list(const nlohmann::json& list);
// The error for a P6 database resolution answer that chose no database: its `reason` when that
// is text, else "no P6 database configured".
Error p6_database_missing_error(const nlohmann::json& resolution);

// "Snapshot {local time as %Y-%m-%d %H:%M}".
std::string now_minute_label();

// A JSON value as compact text; text that is not valid UTF-8 is written with replacement characters.
std::string compact_json(const nlohmann::json& value);

}  // namespace norvo::base
