/*
 * Reports which of the service's ports hold no function. check_ports_bound turns the names
 * gathered by unbound_ports into one error, so a single failure shows the whole gap.
 */
#include "norvo/core/ports.hpp"

namespace norvo::core {

std::vector<std::string> unbound_ports(const Ports& ports) {
  std::vector<std::string> names;
  auto check = [&](const auto& port, const char* name) {
    if (!port) names.emplace_back(name);
  };
  // A port added to Ports needs its own line here, or it can stay unbound unnoticed.
  check(ports.bi_published_list, "bi_published_list");
  check(ports.bi_publish_project, "bi_publish_project");
  check(ports.bi_unpublish_project, "bi_unpublish_project");
  check(ports.bi_publish_all, "bi_publish_all");
  check(ports.bi_project_label, "bi_project_label");
  check(ports.pbi_default_root, "pbi_default_root");
  return names;
}

Status check_ports_bound(const Ports& ports) {
  const std::vector<std::string> names = unbound_ports(ports);
  if (names.empty()) return ok_status();
  std::string list;
  for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
  return Error("the service's ports are not all bound", {"unbound: " + list});
}

}  // namespace norvo::core
