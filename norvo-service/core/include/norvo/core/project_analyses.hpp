#pragma once
// The analyses of one project read from a command's arguments ("datasetId", "projectId" and the
// command's own), as the commands answer them: the command handlers write these records into their
// replies, and Power BI publishing reads the same records, so both give the same results.
#include <stop_token>

#include <nlohmann/json.hpp>

#include "norvo/text/result.hpp"
#include "norvo/wire/health_report.hpp"
#include "norvo/wire/level_config.hpp"
#include "norvo/wire/overview_result.hpp"
#include "norvo/wire/progress_result.hpp"
#include "norvo/wire/resource_loading.hpp"

namespace norvo::core {

struct Service;

// The stop of long work at shutdown.
inline constexpr std::string_view kStoppedMessage = "cancelled: Norvo is shutting down";

// schedule_health: the health checks with the engine-based checks on; "thresholds" when given and
// not null, else the saved ones.
Result<wire::HealthReport> project_health(Service& service, const nlohmann::json& args);
// project_overview: the dashboard on P6's stored dates; fails with "project not found".
Result<wire::ProjectOverview> project_overview(Service& service, const nlohmann::json& args);
// progress_forecast: earned value against "baselineRef", with the other loaded updates of the same
// project (every other "original" dataset holding a project of the same key).
Result<wire::ProgressForecast> project_progress(Service& service, const nlohmann::json& args,
                                                const std::stop_token& stop);
// The levelling settings of a planner command's "config", with the edits of the saved scenario it names;
// fails with "invalid levelling settings: {cause}".
Result<wire::LevelConfig> read_level_config(Service& service, const nlohmann::json& config);
// resource_loading: the per-day demand and capacity of the project under "config".
Result<wire::ResourceLoading> project_resource_loading(Service& service, const nlohmann::json& args);

}  // namespace norvo::core
