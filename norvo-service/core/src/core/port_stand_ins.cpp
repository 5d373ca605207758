/*
 * Supplies fallback implementations of the service's Power BI ports and bundles them with
 * all_ports, which binds the same six ports that unbound_ports checks. Listing gives an empty
 * result and unpublishing succeeds without touching the service, while the publish calls and the
 * label lookup return an error.
 */
#include "norvo/core/port_stand_ins.hpp"

#include <cstdlib>

namespace norvo::core::stand_in {

Result<std::vector<BiPublished>> bi_published_list(Service&) { return std::vector<BiPublished>{}; }

Result<nlohmann::json> bi_publish_project(Service&, int64_t, int64_t, const std::vector<int>&) {
  return Error("Power BI publishing is not available yet");
}

Status bi_unpublish_project(Service&, int64_t, int64_t) { return ok_status(); }

Result<nlohmann::json> bi_publish_all(Service&) { return Error("Power BI publishing is not available yet"); }

Result<std::string> bi_project_label(Service&, const std::string&) {
  return Error("Power BI publishing is not available yet");
}

std::filesystem::path pbi_default_root() {
  const char* home = std::getenv("HOME");
  // An unset or empty HOME falls back to the current directory; HOME=/home/u gives
  // /home/u/Documents/Norvo Power BI.
  std::filesystem::path base = home && *home ? std::filesystem::path(home) : std::filesystem::current_path();
  return base / "Documents" / "Norvo Power BI";
}

Ports all_ports() {
  Ports p;
  p.bi_published_list = bi_published_list;
  p.bi_publish_project = bi_publish_project;
  p.bi_unpublish_project = bi_unpublish_project;
  p.bi_publish_all = bi_publish_all;
  p.bi_project_label = bi_project_label;
  p.pbi_default_root = pbi_default_root;
  return p;
}

}  // namespace norvo::core::stand_in
