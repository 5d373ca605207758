// eppm_connect, eppm_disconnect, eppm_status, eppm_projects and eppm_open.
#include "handlers.hpp"
#include "norvo/commands/args.hpp"
#include "norvo/connectors/eppm_reads.hpp"
#include "norvo/core/eppm_sessions.hpp"
#include "norvo/core/live_datasets.hpp"
#include "norvo/json/messages.hpp"
#include "norvo/wire/p6_config.hpp"

namespace norvo::commands::handlers {

Result<Json> eppm_connect(Call& call, const Json& args) {
  // The server address has no default: without it there is nothing to sign in to.
  const Json& given = wire::config_argument(args);
  // Catches an object without the url key and an empty array before decoding, so both give the
  // same missing-field message. Any other shape is left to deserialize_eppm_config to accept or
  // refuse.
  if ((given.is_object() && !given.contains("url")) || (given.is_array() && given.empty()))
    return Error(json::missing_field_message("url"));
  auto config = wire::deserialize_eppm_config(given);
  if (!config) return config.take_error();
  // The sign-in wipes its copy of the secret whatever the outcome.
  auto session = connectors::eppm_sign_in(*config, wire::secret_argument(args, "secret"));
  if (!session) return session.take_error();
  // Reached only after a successful sign-in, so a wrong password does not touch the session slot
  // from here.
  if (Status st = core::install_eppm_session(call.service, std::move(session).value(), *config); !st)
    return st.take_error();
  return core::eppm_status_json(call.service);
}

Result<Json> eppm_disconnect(Call& call, const Json&) {
  core::end_eppm_session(call.service);
  // Read after the session has ended, so the caller gets the new state without asking again.
  return core::eppm_status_json(call.service);
}

Result<Json> eppm_status(Call& call, const Json&) { return core::eppm_status_json(call.service); }

Result<Json> eppm_projects(Call& call, const Json&) {
  auto session = core::current_eppm_session(call.service);
  if (!session) return session.take_error();
  // Two separate cases: the result above fails when the session cannot be looked up, while an
  // empty one simply means nobody is signed in.
  if (!*session) return Error("not signed in to P6 EPPM");
  auto projects = connectors::eppm_list_projects(**session, call.stop_token());
  if (!projects) return projects.take_error();
  // The prefix comes from the session, so projects are marked as loaded against the sources of
  // this connection.
  auto loaded = core::mark_loaded_projects(call.service, core::eppm_source_prefix(**session));
  if (!loaded) return loaded.take_error();
  return core::live_project_list(Json(std::move(projects).value()), std::move(loaded).value());
}

Result<Json> eppm_open(Call& call, const Json& args) {
  auto id = arg_int(args, "projectObjectId");
  if (!id) return id.take_error();
  // Only a literal true asks for a refresh; a missing key, the text "true" or the number 1 all
  // count as no.
  const bool refresh = args.is_object() && args.contains("refresh") && args["refresh"] == true;
  return core::open_eppm_project(call.service, *id, refresh, call.stop_token());
}

}  // namespace norvo::commands::handlers
