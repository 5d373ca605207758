// Stand-ins until the P6 XML reader and the Power BI subsystems provide these functions.
#include "norvo/core/extension_points.hpp"

#include <cstdlib>

namespace norvo::core {

Result<Schedule> read_p6xml_schedule(std::string_view, const std::string&) {
  return Error("reading P6 XML exports is not available in this build");
}

Result<std::vector<BiPublished>> bi_published_list(Service&) { return std::vector<BiPublished>{}; }

Status bi_unpublish_project(Service&, int64_t, int64_t) { return ok_status(); }

std::filesystem::path pbi_default_root() {
  const char* home = std::getenv("HOME");
  std::filesystem::path base = home && *home ? std::filesystem::path(home) : std::filesystem::current_path();
  return base / "Documents" / "Norvo Power BI";
}

}  // namespace norvo::core
