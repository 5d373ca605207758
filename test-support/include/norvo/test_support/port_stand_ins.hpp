#pragma once
// Stand-ins for the Power BI ports (see norvo/core/ports.hpp), for the tests and benchmarks that do not
// exercise publishing: nothing is published (so nothing is withdrawn), and publishing fails with a clear
// message. Only tests and benchmarks bind them; the program binds the real ports.
#include <cstdlib>
#include <filesystem>

#include "norvo/core/ports.hpp"

namespace norvo::core::stand_in {

inline Result<std::vector<BiPublished>> bi_published_list(Service&) { return std::vector<BiPublished>{}; }

inline Result<nlohmann::json> bi_publish_project(Service&, int64_t, int64_t, const BiSections&) {
  return Error("Power BI publishing is not available yet");
}

inline Status bi_unpublish_project(Service&, int64_t, int64_t) { return ok_status(); }

inline Result<nlohmann::json> bi_publish_all(Service&) { return Error("Power BI publishing is not available yet"); }

inline Result<std::string> bi_project_label(Service&, const std::string&) {
  return Error("Power BI publishing is not available yet");
}

inline std::filesystem::path pbi_default_root() {
  const char* home = std::getenv("HOME");
  std::filesystem::path base = home && *home ? std::filesystem::path(home) : std::filesystem::current_path();
  return base / "Documents" / "Norvo Power BI";
}

inline Ports all_ports() {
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
