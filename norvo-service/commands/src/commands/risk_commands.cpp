// risk_list, risk_save and risk_delete: the project's risk register, filed by project key.
#include "handlers.hpp"
#include "norvo/core/risks.hpp"

namespace norvo::commands::handlers {

Result<Json> risk_list(Call& call, const Json& args) { return core::risk_list(call.service, args); }

Result<Json> risk_save(Call& call, const Json& args) { return core::risk_save(call.service, args); }

Result<Json> risk_delete(Call& call, const Json& args) { return core::risk_delete(call.service, args); }

}  // namespace norvo::commands::handlers
