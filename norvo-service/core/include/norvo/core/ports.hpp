#pragma once
// The service's ports: what the service core and the command entry call of subsystems that are
// built on top of it (the P6 XML reader, the scenario edits, Power BI publishing, the Power BI
// project generator, the P6 database baseline reader).
//
// How a subsystem binds its port:
//   The program fills `Service::ports` once, at start-up, before the first call, in
//   app/src/port_bindings.cpp: one line per port. While a subsystem is not built, its line binds
//   the stand-in of norvo/core/port_stand_ins.hpp; the subsystem lands by replacing that one line,
//   for instance `ports.read_p6xml_schedule = xml::read_p6xml_schedule;`. `check_ports_bound`
//   names every port left empty, and the program refuses to start with one. Tests bind what they
//   need (the test service binds every stand-in; a test replaces a port with a lambda of its own).
//
// Ports are read by any number of calls at once and never changed once the first call has begun.
// A port is called without any of the service's locks held.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "norvo/model/schedule.hpp"
#include "norvo/text/result.hpp"

namespace norvo::wire {
struct Edit;  // one scenario edit
}  // namespace norvo::wire

namespace norvo::core {

struct Service;

// A borrowed list of scenario edits (from a std::vector<wire::Edit>: {v.data(), v.size()}).
struct EditList {
  const wire::Edit* data = nullptr;
  size_t size = 0;
  bool empty() const { return size == 0; }
};

// One published project of the Power BI database.
struct BiPublished {
  std::string pk;
  int64_t dataset_id = 0;
  int64_t project_id = 0;
};

// What a Power BI project writer did: the .pbip file, the project folder, the report pages' display
// names in page order, and whether the files were written in this call (false: an existing project
// was kept).
struct PbipWriteResult {
  std::filesystem::path pbip_file;
  std::filesystem::path folder;
  std::vector<std::string> pages;
  bool created = false;
};

// A P6 baseline project as stored: the dataset it became and its project id there.
struct P6BaselineDataset {
  int64_t dataset_id = 0;
  int64_t project_id = 0;
};

struct Ports {
  // Reads the bytes of a P6 XML export (root element APIBusinessObjects) into a schedule with source
  // kind "p6xml" and the given file name. The error is the failing step's message.
  std::function<Result<Schedule>(std::string_view bytes, const std::string& file_name)> read_p6xml_schedule;

  // Applies the edits in order to the schedule for the project (disabled edits skipped; a failing edit
  // changes nothing and does not stop the list). Fails only when edits cannot be applied at all.
  std::function<Status(Schedule& schedule, int64_t project_id, EditList edits)> apply_edits;

  // The published projects in the order of the Power BI database; empty when it does not exist.
  std::function<Result<std::vector<BiPublished>>(Service& service)> bi_published_list;
  // Rewrites the project's rows of the listed sections (0 to 8; the overview, 8, always).
  std::function<Result<nlohmann::json>(Service& service, int64_t dataset_id, int64_t project_id,
                                       const std::vector<int>& sections)>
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
  // The Power BI project generator: the all-projects master project (root, default project label,
  // data folder, rebuild) and a one-project project (root, label, module id or none, data folder,
  // rebuild).
  std::function<Result<PbipWriteResult>(const std::filesystem::path& root, std::string_view label,
                                        std::string_view data_folder, bool rebuild)>
      pbip_write_master;
  std::function<Result<PbipWriteResult>(const std::filesystem::path& root, std::string_view label,
                                        std::optional<std::string_view> module_id, std::string_view data_folder,
                                        bool rebuild)>
      pbip_write_module;

  // For a dataset opened live from a P6 Professional database: finds or imports the P6 baseline project
  // as a dataset of kind "baseline" registered as a baseline of the project (the "p6b:" version
  // references and baseline_import_p6 use it).
  std::function<Result<P6BaselineDataset>(Service& service, int64_t dataset_id, int64_t project_id,
                                          int64_t baseline_project_id)>
      import_p6_baseline;
};

// The names of the ports left empty, in the order above.
std::vector<std::string> unbound_ports(const Ports& ports);
// Fails with "the service's ports are not all bound" and the cause "unbound: {names, comma-separated}".
Status check_ports_bound(const Ports& ports);

}  // namespace norvo::core
