#include "norvo/commands/service_call.hpp"

#include <exception>
#include <string>

#include "norvo/commands/republish.hpp"

namespace norvo::commands {

namespace {

// Refreshes the published projects that the command touched. Every failure is dropped: the
// next republish or an explicit Power BI sync brings the copies up to date.
void republish(core::Service& service, std::string_view cmd, const Json& args, const Json& reply) {
  if (!republish_sections(cmd, reply)) return;
  auto published = service.ports.bi_published_list(service);
  if (!published) return;
  for (const RepublishTarget& t : plan_republish(cmd, args, reply, *published)) {
    try {
      (void)service.ports.bi_publish_project(service, t.dataset_id, t.project_id, t.sections);
    } catch (const std::exception&) {
      // A publish that breaks down is as silent as one that fails.
    }
  }
}

}  // namespace

Result<wire::Reply> service_reply(core::Service& service, const ShellContext& shell, std::string_view cmd,
                                  const Json& args) {
  Result<wire::Reply> reply = [&]() -> Result<wire::Reply> {
    try {
      return dispatch_command(service, shell, cmd, args);
    } catch (const std::exception& e) {
      return Error("internal error in command '" + std::string(cmd) + "'", {e.what()});
    }
  }();
  if (!reply || !republishes(cmd)) return reply;
  // At shutdown the refresh waits for the next start: an explicit Power BI sync brings it up to date.
  if (shell.stop.stop_requested()) return reply;
  try {
    // Planning reads the reply's values: a written one is read back, but only when something is published.
    if (reply->is_written()) {
      auto published = service.ports.bi_published_list(service);
      if (!published || published->empty()) return reply;
      reply = wire::Reply(std::move(*reply).value());
    }
    republish(service, cmd, args, reply->tree());
  } catch (const std::exception&) {
  }
  return reply;
}

Result<Json> service_call(core::Service& service, const ShellContext& shell, std::string_view cmd, const Json& args) {
  Result<wire::Reply> reply = service_reply(service, shell, cmd, args);
  if (!reply) return reply.take_error();
  return std::move(*reply).value();
}

Result<Json> service_call(core::Service& service, std::string_view cmd, const Json& args) {
  const ShellContext no_shell;
  return service_call(service, no_shell, cmd, args);
}

}  // namespace norvo::commands
