#pragma once
// The service's ports: what the service core calls of the Power BI publishing and project
// generator libraries, which are built on top of it (publishing reads the analyses, the store and
// the caches, so it cannot sit below them). Everything else the core needs sits below it and is
// called directly.
//
// How the ports are bound:
//   The program fills `Service::ports` once, at start-up, before the first call, in
//   app/src/port_bindings.cpp: one line per port. `check_ports_bound` names every port left empty,
//   and the program refuses to start with one. Tests bind what the program binds, or the stand-ins
//   of norvo/test_support/port_stand_ins.hpp (nothing published) where publishing is not what they test.
//
// Ports are read by any number of calls at once and never changed once the first call has begun.
// A port is called without any of the service's locks held.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "norvo/core/bi_section.hpp"
#include "norvo/text/result.hpp"

namespace norvo::core {

struct Service;

// One published project of the Power BI database.
struct BiPublished {
  std::string pk;
  int64_t dataset_id = 0;
  int64_t project_id = 0;
};

struct Ports {
  // The published projects in the order of the Power BI database; empty when it does not exist.
  std::function<Result<std::vector<BiPublished>>(Service& service)> bi_published_list;
  // Rewrites the project's rows of the listed sections (the overview always).
  std::function<Result<nlohmann::json>(Service& service, int64_t dataset_id, int64_t project_id,
                                       const BiSections& sections)>
      bi_publish_project;
  // Withdraws one project from the Power BI database and its CSV copies.
  std::function<Status(Service& service, int64_t dataset_id, int64_t project_id)> bi_unpublish_project;

  // Publishes every project of the original datasets not yet published and rebuilds the all-projects
  // copies: {"folder", "newlySynced", "projects", "warnings"}.
  std::function<Result<nlohmann::json>(Service& service)> bi_publish_all;
  // The label under which a project key is published (unique among the published projects).
  std::function<Result<std::string>(Service& service, const std::string& pk)> bi_project_label;

  // The default folder for generated Power BI projects.
  std::function<std::filesystem::path()> pbi_default_root;
};

// The names of the ports left empty, in the order above.
std::vector<std::string> unbound_ports(const Ports& ports);
// Fails with "the service's ports are not all bound" and the cause "unbound: {names, comma-separated}".
Status check_ports_bound(const Ports& ports);

}  // namespace norvo::core
