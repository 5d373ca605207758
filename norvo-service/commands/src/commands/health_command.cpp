// schedule_health: the health checks of one project, with the engine-based checks on.
#include "handlers.hpp"
#include "norvo/core/project_analyses.hpp"
#include "norvo/wire/health_json.hpp"

namespace norvo::commands::handlers {

Result<Json> schedule_health(Call& call, const Json& args) {
  auto report = core::project_health(call.service, args);
  if (!report) return report.take_error();
  return wire::health_report_to_json(*report);
}

}  // namespace norvo::commands::handlers
