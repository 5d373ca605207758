#pragma once
// Stand-ins for the Power BI ports (see ports.hpp), for tests of the core that do not exercise
// publishing: nothing is published (so nothing is withdrawn), and publishing fails with a clear
// message.
#include "norvo/core/ports.hpp"

namespace norvo::core::stand_in {

Result<std::vector<BiPublished>> bi_published_list(Service& service);
Result<nlohmann::json> bi_publish_project(Service& service, int64_t dataset_id, int64_t project_id,
                                          const std::vector<int>& sections);
Status bi_unpublish_project(Service& service, int64_t dataset_id, int64_t project_id);
Result<nlohmann::json> bi_publish_all(Service& service);
Result<std::string> bi_project_label(Service& service, const std::string& pk);
// "Norvo Power BI" under $HOME/Documents (the current folder when HOME is not set).
std::filesystem::path pbi_default_root();

// Every port bound to its stand-in.
Ports all_ports();

}  // namespace norvo::core::stand_in
