/*
 * Provides the small conventions used to write a report project: object ids, a filter on the
 * project name, and file output. JSON goes through the same byte writer as other content.
 */
#pragma once
// Stand-ins for the project file conventions until they land beside the report.
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "norvo/core/codec.hpp"
#include "norvo/text/result.hpp"

namespace norvo::pbip {

inline constexpr std::string_view kFabricSchemaBase = "https://developer.microsoft.com/json-schemas/fabric";

// The same key gives the same id on every run, so ids stay stable when a report is written again.
inline std::string pbi_object_id(std::string_view key) { return core::sha256_hex(key).substr(0, 20); }

inline nlohmann::json pbip_project_filter(std::string_view label) {
  using nlohmann::json;
  std::string lit = "'";
  for (char c : label) {
    // A quote inside the literal is doubled: Phase 'A' becomes 'Phase ''A'''.
    if (c == '\'') lit += '\'';
    lit += c;
  }
  lit += '\'';
  json column = {{"Column", {{"Expression", {{"SourceRef", {{"Source", "p"}}}}}, {"Property", "Project"}}}};
  // Values is a list of rows, each with one entry per expression, hence the nested arrays around a
  // single literal.
  json in = {{"Expressions", json::array({column})},
             {"Values", json::array({json::array({json{{"Literal", {{"Value", lit}}}}})})}};
  return {{"filter",
           {{"Version", 2},
            {"From", json::array({json{{"Name", "p"}, {"Entity", "Project"}, {"Type", 0}}})},
            {"Where", json::array({json{{"Condition", {{"In", in}}}}})}}}};
}

inline Status pbip_write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  // The error code is tested, not the return value, which is also false when the directories
  // already exist.
  if (ec) return Error(ec.message());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) return Error("writing " + path.string(), {"write failed"});
  return ok_status();
}

inline Status pbip_write_json(const std::filesystem::path& path, const nlohmann::json& value) {
  return pbip_write_file(path, value.dump(2));
}

}  // namespace norvo::pbip
