#pragma once
// Which published Power BI projects a finished command refreshes, and which of their sections.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "norvo/core/ports.hpp"

namespace norvo::commands {

// Whether the command may refresh published projects at all (whatever its reply).
bool republishes(std::string_view cmd);

// The sections a successful command refreshes; none when the command, with this reply, changes
// nothing that Power BI shows.
std::optional<core::BiSections> republish_sections(std::string_view cmd, const nlohmann::json& reply);

struct RepublishTarget {
  int64_t dataset_id = 0;
  int64_t project_id = 0;
  core::BiSections sections;
  bool operator==(const RepublishTarget&) const = default;
};

// The publishes that follow a successful command, in the order of the published entries.
// The dataset id comes from the reply's "datasetId" (a JSON integer in the signed 64-bit range),
// else from the arguments'; the project id likewise from "projectId", on its own. baseline_create
// takes both from its arguments. With a dataset id, only the entries of that dataset (and of that
// project, when one was found) are refreshed; without one, every entry is.
std::vector<RepublishTarget> plan_republish(std::string_view cmd, const nlohmann::json& args,
                                            const nlohmann::json& reply,
                                            const std::vector<core::BiPublished>& published);

}  // namespace norvo::commands
