// progress_forecast: earned value of a project against a baseline version, with the other loaded
// updates of the same project.
#include "handlers.hpp"
#include "norvo/core/project_analyses.hpp"
#include "norvo/wire/progress_result.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::commands::handlers {

Result<wire::Reply> progress_forecast(Call& call, const Json& args) {
  auto forecast = core::project_progress(call.service, args, call.stop_token());
  if (!forecast) return forecast.take_error();
  return wire::written_reply<&wire::write_progress_forecast>(*forecast);
}

}  // namespace norvo::commands::handlers
