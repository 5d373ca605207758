#pragma once
// Which report a module project gets: the module's title and its report pages.
//
// Several modules of the user interface share one set of pages; an id the catalogue does not know
// (compared byte for byte, case matters), and no id, give every page under the title "Norvo Master".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "norvo/pbip/report/specs.hpp"

namespace norvo::pbip {

struct ModuleSpec {
  std::string title;
  std::vector<PageSpec> pages;  // in report order
};

ModuleSpec pbip_module_spec(std::optional<std::string_view> module_id);

}  // namespace norvo::pbip
