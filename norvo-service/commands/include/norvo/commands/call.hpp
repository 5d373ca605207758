#pragma once
// What a command handler receives: the service and the shell's context of this call.
//
// Stopping: the shell requests the stop token when the program shuts down. Long work polls
// `call.stop_requested()` between steps and fails with kStoppedMessage (storing nothing more). Work
// with a cancel flag of its own ties the flag to the stop:
//   std::stop_callback on_stop(call.stop_token(), [&] { job.cancel = true; });
// and a background job that outlives its call keeps a copy of `call.stop_token()`.
#include <stop_token>

#include <nlohmann/json.hpp>

#include "norvo/commands/service_call.hpp"
#include "norvo/core/service.hpp"
#include "norvo/text/result.hpp"

namespace norvo::commands {

struct Call {
  core::Service& service;
  const ShellContext& shell;

  std::stop_token stop_token() const { return shell.stop; }
  bool stop_requested() const { return shell.stop.stop_requested(); }
};

// A handler answers with a tree, or with a reply written as text from its records (the large views).
using Handler = Result<Json> (*)(Call& call, const Json& args);
using ReplyHandler = Result<wire::Reply> (*)(Call& call, const Json& args);

}  // namespace norvo::commands
