#include "norvo/core/port_stand_ins.hpp"

#include <cstdlib>

namespace norvo::core::stand_in {

Result<Schedule> read_p6xml_schedule(std::string_view, const std::string&) {
  return Error("reading P6 XML exports is not available in this build");
}

Status apply_edits(Schedule&, int64_t, EditList edits) {
  if (!edits.empty()) return Error("applying scenario edits is not available in this build");
  return ok_status();
}

Result<std::vector<BiPublished>> bi_published_list(Service&) { return std::vector<BiPublished>{}; }

Result<nlohmann::json> bi_publish_project(Service&, int64_t, int64_t, const std::vector<int>&) {
  return Error("Power BI publishing is not available yet");
}

Status bi_unpublish_project(Service&, int64_t, int64_t) { return ok_status(); }

Result<nlohmann::json> bi_publish_all(Service&) { return Error("Power BI publishing is not available yet"); }

Result<std::string> bi_project_label(Service&, const std::string&) {
  return Error("Power BI publishing is not available yet");
}

Result<PbipWriteResult> pbip_write_master(const std::filesystem::path&, std::string_view, std::string_view, bool) {
  return Error("writing Power BI projects is not available in this build");
}

Result<PbipWriteResult> pbip_write_module(const std::filesystem::path&, std::string_view,
                                          std::optional<std::string_view>, std::string_view, bool) {
  return Error("writing Power BI projects is not available in this build");
}

std::filesystem::path pbi_default_root() {
  const char* home = std::getenv("HOME");
  std::filesystem::path base = home && *home ? std::filesystem::path(home) : std::filesystem::current_path();
  return base / "Documents" / "Norvo Power BI";
}

Result<P6BaselineDataset> import_p6_baseline(Service&, int64_t, int64_t, int64_t) {
  return Error("P6 baselines can only be read for projects opened live from a P6 database");
}

Ports all_ports() {
  Ports p;
  p.read_p6xml_schedule = read_p6xml_schedule;
  p.apply_edits = apply_edits;
  p.bi_published_list = bi_published_list;
  p.bi_publish_project = bi_publish_project;
  p.bi_unpublish_project = bi_unpublish_project;
  p.bi_publish_all = bi_publish_all;
  p.bi_project_label = bi_project_label;
  p.pbi_default_root = pbi_default_root;
  p.pbip_write_master = pbip_write_master;
  p.pbip_write_module = pbip_write_module;
  p.import_p6_baseline = import_p6_baseline;
  return p;
}

}  // namespace norvo::core::stand_in
