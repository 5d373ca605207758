// schedule_health: the health checks of one project, with the engine-based checks on.
#include "norvo/core/dataset_project.hpp"
#include "handlers.hpp"
#include "norvo/analytics/health_checks.hpp"
#include "norvo/commands/args.hpp"
#include "norvo/core/settings.hpp"
#include "norvo/wire/health_json.hpp"

namespace norvo::commands::handlers {

Result<Json> schedule_health(Call& call, const Json& args) {
  auto project = core::load_dataset_project(call.service, args);
  if (!project) return project.take_error();

  // Thresholds in the arguments replace the saved ones entirely, and the settings are then not
  // read. An explicit null counts as not given.
  wire::Thresholds thresholds;
  if (const Json* given = arg_member(args, "thresholds"); given && !given->is_null()) {
    auto read = wire::deserialize_thresholds(*given);
    // Unreadable thresholds end the command with their error; they do not fall back to the
    // settings, which would produce a report measured against limits the caller did not ask for.
    if (!read) return read.take_error();
    thresholds = *read;
  } else {
    auto saved = core::health_thresholds_from_settings(call.service);
    if (!saved) return saved.take_error();
    thresholds = *saved;
  }
  return wire::health_report_to_json(
      analytics::run_health_checks(*project->schedule, project->project_id, thresholds, true));
}

}  // namespace norvo::commands::handlers
