#pragma once
// The report half of a Power BI project (PBIR folder format): "definition.pbir", the "definition"
// folder (version, report, pages, one folder per page and per visual) and the static resources
// (the custom theme, the logo, one icon per module). The base theme "CY24SU06" is Power BI
// Desktop's own shared resource: the report names it and writes no copy.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "norvo/pbip/report/specs.hpp"
#include "norvo/text/result.hpp"

namespace norvo::pbip {

// The object-name key texts of a page and of a visual at `index` of its page's list.
std::string pbip_page_key(const PageSpec& page);
std::string pbip_visual_key(const PageSpec& page, uint64_t index);

// Writes the report into `report_folder` (the project name followed by ".Report"): the old
// "definition" folder is removed first; `model_folder_name` is the semantic model's folder beside
// it ("{name}.SemanticModel"); with `default_project_label` (the master report) the project
// selectors of every page start on that project. The first failure ends the writing; what was
// written before it stays.
Status pbip_write_report(const std::filesystem::path& report_folder, std::string_view model_folder_name,
                         const std::vector<PageSpec>& pages, const std::optional<std::string>& default_project_label);

}  // namespace norvo::pbip
