// project_overview: the one-page dashboard of a project on P6's stored dates; runs no engine.
#include "norvo/core/dataset_project.hpp"
#include "handlers.hpp"
#include "norvo/analytics/overview.hpp"
#include "norvo/commands/args.hpp"
#include "norvo/core/settings.hpp"
#include "norvo/wire/overview_result.hpp"

namespace norvo::commands::handlers {

Result<Json> project_overview(Call& call, const Json& args) {
  auto project = core::load_dataset_project(call.service, args);
  if (!project) return project.take_error();
  auto settings = core::load_settings(call.service);
  if (!settings) return settings.take_error();
  // This default stands when the settings have no "schedule" object or its nearCriticalDays is
  // missing or not a number. A stored 5 gives 5.0, while a stored "5" is text and leaves 10.0.
  double near_critical = 10.0;
  if (const Json* v = &*settings; v->is_object() && v->contains("schedule")) {
    // The lookup goes through a const reference, which cannot add a missing key, so contains has
    // to be checked before each subscript.
    const Json& section = (*v)["schedule"];
    if (section.is_object() && section.contains("nearCriticalDays") && section["nearCriticalDays"].is_number())
      near_critical = section["nearCriticalDays"].get<double>();
  }
  auto thresholds = core::health_thresholds_from_settings(call.service);
  if (!thresholds) return thresholds.take_error();
  auto overview =
      analytics::build_project_overview(*project->schedule, project->project_id, near_critical, *thresholds);
  // An empty overview is reported as an unknown project; loading the dataset does not check the
  // project id.
  if (!overview) return Error("project not found");
  return wire::project_overview_to_json(*overview);
}

}  // namespace norvo::commands::handlers
