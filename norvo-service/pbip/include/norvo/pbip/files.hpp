#pragma once
// The two writers every file of a generated Power BI project goes through, and the pretty JSON form.
//
// Missing folders are created (mode 0700); each file (mode 0600) is written whole beside its target and
// renamed over it, so a stopped write never leaves a torn file; no byte-order mark is written. Nothing is
// written through a link: a path with a link anywhere along it is refused, and the link and what it
// points at stay as they were. JSON files come out pretty-printed with
// two-space indentation, the members of every object in ascending byte order of their keys (the
// objects of nlohmann::json are sorted maps, so the order a builder inserts in never shows), texts
// as UTF-8 with only JSON's required escapes, and numbers in the text core's payload form (shortest
// round trip, a whole float keeps ".0", not finite is null), escaped and formatted as the payload
// writer does (norvo/json/writer.hpp). The same value always gives the same
// bytes.
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "norvo/text/result.hpp"

namespace norvo::pbip {

using Json = nlohmann::json;

// The public location of the Fabric item JSON schemas; every "$schema" is this followed by a path.
inline constexpr std::string_view kFabricSchemaBase = "https://developer.microsoft.com/json-schemas/fabric";
// kFabricSchemaBase followed by `path` (which begins with "/").
std::string pbip_schema(std::string_view path);

// The pretty text of a JSON value; fails when a text in it is not UTF-8.
Result<std::string> pbip_json_text(const Json& value);

// Whether every existing level of `path` is a plain folder or file, not a link: else "writing {path}" with
// the link's path as cause. The writers take their root with its links resolved.
Status pbip_check_no_links(const std::filesystem::path& path);

// Creates the missing folders above `path`, then writes `bytes` to it. A folder that cannot be
// created gives the system's error; a failed write "writing {path}" with the system's error as cause;
// a link along the path the error of pbip_check_no_links.
Status pbip_write_file(const std::filesystem::path& path, std::string_view bytes);
// pbip_json_text, then pbip_write_file.
Status pbip_write_json(const std::filesystem::path& path, const Json& value);

}  // namespace norvo::pbip
