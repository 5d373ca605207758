#pragma once
// The frame drawn beneath every report page: the dark side panel (logo, caption, page navigator or
// the page's module entry, live-status and maker lines), the top bar (caption, project selector or
// project chip, data-source badge, sync time) and the page header (module icon, group, title with
// its "Live" mark, description, project name and detail line).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "norvo/pbip/report/specs.hpp"

namespace norvo::pbip {

// The header texts of a module id; any other id gives "Workspace", "Norvo" and no description.
struct ModuleHeader {
  std::string_view group;
  std::string_view title;
  std::string_view description;
};
ModuleHeader pbip_module_header(std::string_view module);

// The frame's visuals for one page: 19 with `many_pages` (a report of three or more pages: the
// page navigator), 22 without (the page's own module entry). With a project label the top bar holds
// a project selector preset to that project (the master report), else a project chip.
std::vector<PageVisual> pbip_page_frame(const PageSpec& page, bool many_pages,
                                        const std::optional<std::string>& project_label);

}  // namespace norvo::pbip
