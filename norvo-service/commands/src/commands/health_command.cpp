// schedule_health: the health checks of one project, with the engine-based checks on.
#include "handlers.hpp"
#include "norvo/core/project_analyses.hpp"
#include "norvo/wire/health_json.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::commands::handlers {

Result<wire::Reply> schedule_health(Call& call, const Json& args) {
  auto report = core::project_health(call.service, args);
  if (!report) return report.take_error();
  return wire::written_reply<&wire::write_health_report>(*report, 4096 + report->activities.size() * 300);
}

}  // namespace norvo::commands::handlers
