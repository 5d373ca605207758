// progress_forecast: earned value of a project against a baseline version, with the other loaded
// updates of the same project.
#include "handlers.hpp"
#include "norvo/core/project_analyses.hpp"
#include "norvo/wire/progress_result.hpp"

namespace norvo::commands::handlers {

Result<Json> progress_forecast(Call& call, const Json& args) {
  auto forecast = core::project_progress(call.service, args, call.stop_token());
  if (!forecast) return forecast.take_error();
  return wire::progress_forecast_to_json(*forecast);
}

}  // namespace norvo::commands::handlers
