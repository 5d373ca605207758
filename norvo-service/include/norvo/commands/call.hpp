#pragma once
// What a command handler receives: the service and the shell's context of this call.
#include <nlohmann/json.hpp>

#include "norvo/commands/service_call.hpp"
#include "norvo/core/service.hpp"
#include "norvo/text/result.hpp"

namespace norvo::commands {

struct Call {
  core::Service& service;
  const ShellContext& shell;
};

using Handler = Result<Json> (*)(Call& call, const Json& args);

}  // namespace norvo::commands
