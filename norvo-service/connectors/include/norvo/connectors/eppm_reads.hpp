#pragma once
// Reads of P6 business objects over a signed-in EPPM session: the read with its fall-back to a core
// field list, the project list and the load of one whole project into a P6ObjectSet.
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "norvo/connectors/eppm_client.hpp"
#include "norvo/connectors/p6_objects.hpp"

namespace norvo::connectors {

// A read of `entity` with `full` fields; a 400 answer, when `core` is shorter, notes a warning and
// reads again with `core`.
Result<std::vector<P6Row>> eppm_read_rows(EppmSession& session, std::string_view entity,
                                          const std::vector<std::string>& full, const std::vector<std::string>& core,
                                          const std::optional<std::string>& filter, std::vector<std::string>& warnings,
                                          std::stop_token stop = {});

// The projects the user can see, one JSON object of texts per project.
Result<std::vector<nlohmann::json>> eppm_list_projects(EppmSession& session, std::stop_token stop = {});

// The whole project with this object id.
Result<P6ObjectSet> eppm_load_project(EppmSession& session, int64_t project_object_id, std::stop_token stop = {});

}  // namespace norvo::connectors
