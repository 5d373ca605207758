#pragma once
// Stand-ins for the ports of subsystems that are not built yet (see ports.hpp). Each behaves as the
// service does without its subsystem: XML imports fail with a clear message, edit lists must be
// empty, nothing is published (so nothing is withdrawn), and no dataset was opened live from P6.
#include "norvo/core/ports.hpp"

namespace norvo::core::stand_in {

Result<Schedule> read_p6xml_schedule(std::string_view bytes, const std::string& file_name);
Status apply_edits(Schedule& schedule, int64_t project_id, EditList edits);
Result<std::vector<BiPublished>> bi_published_list(Service& service);
Result<nlohmann::json> bi_publish_project(Service& service, int64_t dataset_id, int64_t project_id,
                                          const std::vector<int>& sections);
Status bi_unpublish_project(Service& service, int64_t dataset_id, int64_t project_id);
Result<nlohmann::json> bi_publish_all(Service& service);
Result<std::string> bi_project_label(Service& service, const std::string& pk);
// "Norvo Power BI" under $HOME/Documents (the current folder when HOME is not set).
std::filesystem::path pbi_default_root();
Result<PbipWriteResult> pbip_write_master(const std::filesystem::path& root, std::string_view label,
                                          std::string_view data_folder, bool rebuild);
Result<PbipWriteResult> pbip_write_module(const std::filesystem::path& root, std::string_view label,
                                          std::optional<std::string_view> module_id, std::string_view data_folder,
                                          bool rebuild);
Result<P6BaselineDataset> import_p6_baseline(Service& service, int64_t dataset_id, int64_t project_id,
                                             int64_t baseline_project_id);

// Every port bound to its stand-in.
Ports all_ports();

}  // namespace norvo::core::stand_in
