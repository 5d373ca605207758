/*
 * Forwards the listing and removal of published Power BI projects to the core functions unchanged;
 * a publish request ignores its arguments and gets a fixed error.
 */
#include "norvo/bi/publish_port.hpp"

namespace norvo::bi {

Result<std::vector<BiPublished>> bi_published_list(core::Service& service) { return core::bi_published_list(service); }

Result<nlohmann::json> bi_publish_project(core::Service&, int64_t, int64_t, const std::vector<int>&) {
  return Error("Power BI publishing is not available yet");
}

Status bi_unpublish_project(core::Service& service, int64_t dataset_id, int64_t project_id) {
  return core::bi_unpublish_project(service, dataset_id, project_id);
}

}  // namespace norvo::bi
