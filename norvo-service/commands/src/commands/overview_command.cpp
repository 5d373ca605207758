// project_overview: the one-page dashboard of a project on P6's stored dates; runs no engine.
#include "handlers.hpp"
#include "norvo/core/project_analyses.hpp"
#include "norvo/wire/overview_result.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::commands::handlers {

Result<wire::Reply> project_overview(Call& call, const Json& args) {
  auto overview = core::project_overview(call.service, args);
  if (!overview) return overview.take_error();
  return wire::written_reply<&wire::write_project_overview>(*overview);
}

}  // namespace norvo::commands::handlers
