// The program's service: norvo.db in the data folder and the command entry over it.
#include <memory>
#include <stop_token>

#include "norvo/commands/service_call.hpp"
#include "norvo/core/service.hpp"
#include "port_bindings.hpp"
#include "service_port.hpp"

namespace norvo::app {

namespace {

// Shared by the closures in ServicePort: each holds a shared_ptr to it, so the service outlives
// open_service_port and lasts while any copy of them does.
struct PortState {
  std::shared_ptr<core::Service> service;
  std::shared_ptr<commands::SaveDialogPaths> saved_paths;
  // Requested at shutdown; every call's shell context carries its token.
  std::stop_source stop;
  PortCommands own_commands;
};

}  // namespace

Result<ServicePort> open_service_port(const std::filesystem::path& data_folder, const p6::LaunchContext& launch,
                                      PortCommands own_commands) {
  auto opened = core::service_open(data_folder, p6::clone_launch_context(launch));
  if (!opened.ok()) return opened.take_error();

  auto state = std::make_shared<PortState>();
  state->service = std::move(opened).value();
  state->service->ports = program_ports();
  // Checked before any closure exists, so an unbound port fails the opening rather than a later
  // command.
  if (Status bound = core::check_ports_bound(state->service->ports); !bound) return bound.take_error();
  state->saved_paths = std::make_shared<commands::SaveDialogPaths>();
  state->own_commands = std::move(own_commands);

  ServicePort port;
  port.saved_paths = state->saved_paths;
  port.reply = [state](const std::string& cmd, const nlohmann::json& args) -> Result<wire::Reply> {
    if (state->own_commands) {
      // The program's own commands come first; an empty answer means the command is not one of
      // them and falls through to the service, while an error ends the call here.
      if (auto own = state->own_commands(cmd, args, state->stop.get_token())) {
        if (!*own) return own->take_error();
        return wire::Reply(std::move(**own));
      }
    }
    commands::ShellContext shell;
    // A plain pointer is enough: the closure's state keeps the paths alive during the call.
    shell.save_dialog_paths = state->saved_paths.get();
    shell.stop = state->stop.get_token();
    return commands::service_reply(*state->service, shell, cmd, args);
  };
  // Captures a copy of reply, not a reference to port, which is a local of this function.
  port.call = [reply = port.reply](const std::string& cmd, const nlohmann::json& args) -> Result<nlohmann::json> {
    Result<wire::Reply> r = reply(cmd, args);
    if (!r) return r.take_error();
    return std::move(*r).value();
  };
  port.set_launch_context = [state](const p6::LaunchContext& ctx) {
    (void)core::set_launch_context(*state->service, p6::clone_launch_context(ctx));
  };
  // Running calls and the background jobs they started see the stop through their tokens.
  port.shutdown = [state] { state->stop.request_stop(); };
  return port;
}

}  // namespace norvo::app
