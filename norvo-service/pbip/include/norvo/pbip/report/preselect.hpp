#pragma once
// Pointing the project selectors of an existing master report at another project, leaving every
// other change the user made to the report as it is.
#include <cstddef>
#include <filesystem>
#include <string_view>

#include "norvo/text/result.hpp"

namespace norvo::pbip {

// The sync group of the project selectors of every page.
inline constexpr std::string_view kProjectSyncGroup = "norvo-project";

// Sets the default selection of every slicer of the sync group "norvo-project" under
// `{report_folder}/definition/pages/*/visuals/*/visual.json` to `project_label`, rewriting those
// files in the project's JSON form; returns how many files were rewritten. Folders that cannot be
// listed and files that cannot be read, do not parse or are outside the group are skipped
// unchanged; a file that cannot be written back ends the walk with that error.
Result<size_t> pbip_preselect_project(const std::filesystem::path& report_folder, std::string_view project_label);

}  // namespace norvo::pbip
