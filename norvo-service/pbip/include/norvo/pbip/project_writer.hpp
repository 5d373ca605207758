#pragma once
// The project writers: a Power BI Desktop project (PBIP layout) on disk for data already published
// to the Power BI database and its CSV copies.
//
// A project folder holds "{name}.pbip", ".gitignore", "{name}.SemanticModel" and "{name}.Report",
// each of the two with a ".platform" file. The master project "All Projects - Norvo Master" reads
// the copies of all published projects and has all 13 pages; a module project reads one project's
// copies and has its module's pages. An existing project (its .pbip exists and no rebuild is asked
// for) is kept: only its model is written again when its expressions.tmdl does not hold the current
// data folder, and the master's project selectors are pointed at the requested project. The .pbip
// file marks a whole project: it is removed before any part of the project is written again and written
// last, so a write that fails or is stopped half-way is written whole by the next export. Nothing is
// written through a link below the root (the root's own links are resolved first).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "norvo/text/result.hpp"

namespace norvo::pbip {

// The .pbip path, the project folder, the pages' display names in order, and whether the project's
// files were written in this call (false when an existing project was kept).
struct PbipProject {
  std::filesystem::path pbip_file;
  std::filesystem::path folder;
  std::vector<std::string> pages;
  bool created = false;
};

inline constexpr std::string_view kMasterProjectName = "All Projects - Norvo Master";

Result<PbipProject> pbip_write_master(const std::filesystem::path& root, std::string_view label,
                                      std::string_view data_folder, bool rebuild);
Result<PbipProject> pbip_write_module(const std::filesystem::path& root, std::string_view label,
                                      std::optional<std::string_view> module_id, std::string_view data_folder,
                                      bool rebuild);

// A .platform file: {"$schema", "config": {"logicalId", "version": "2.0"}, "metadata": {"displayName", "type"}}.
nlohmann::json pbip_platform_json(std::string_view type, std::string_view display_name);

// The text of .gitignore: the two local files Power BI Desktop keeps beside a project.
inline constexpr std::string_view kPbipGitignore = "**/.pbi/localSettings.json\n**/.pbi/cache.abf\n";

}  // namespace norvo::pbip
