// The P6 Integration API commands: java_detect, java_connect, java_disconnect, java_status,
// java_projects and java_open.
#include <chrono>

#include "handlers.hpp"
#include "norvo/commands/args.hpp"
#include "norvo/connectors/javaapi_bridge.hpp"
#include "norvo/connectors/javaapi_setup.hpp"
#include "norvo/connectors/p6_mapper.hpp"
#include "norvo/core/datasets.hpp"
#include "norvo/core/javaapi_live.hpp"
#include "norvo/core/live_datasets.hpp"
#include "norvo/core/settings.hpp"
#include "norvo/wire/p6_config.hpp"

namespace norvo::commands {

using connectors::BridgeSession;
using nlohmann::json;

namespace {

// The error java_projects returns when the slot holds no session.
constexpr const char* kNotSignedIn = "not signed in through the P6 Integration API";

// Drops the held session (which signs out and ends the bridge) under the slot's lock.
Status end_held_session(core::Service& service) {
  auto slot = service.bridge.lock();
  if (!slot) return slot.take_error();
  // The pointer is moved into a local declared after the lock, and that local is reset by hand.
  // With an empty slot this is a null pointer and the function still succeeds.
  std::shared_ptr<BridgeSession> old = std::move(**slot);
  (*slot)->reset();
  old.reset();  // the bridge ends here, still under the lock
  return ok_status();
}

// Reads the stored "app" document, merges the Java settings into it and writes the result back
// under the same key, so the patch is applied to what was stored and does not stand in for it.
Status save_java_setup(core::Service& service, const wire::JavaConfig& config) {
  json document;
  {
    auto store = service.store.lock();
    if (!store) return store.take_error();
    auto stored = core::store_setting_get(**store, "app");
    if (!stored) return stored.take_error();
    document = stored->value_or(json::object());
  }
  // A stored value that is not an object, such as null or a list, is replaced by an empty object
  // so that the merge has an object to work on.
  if (!document.is_object()) document = json::object();
  core::merge_json(document, wire::java_settings_patch(config));
  auto store = service.store.lock();
  if (!store) return store.take_error();
  return core::store_setting_put(**store, "app", document);
}

}  // namespace

namespace handlers {

Result<Json> java_detect(Call& call, const Json& args) {
  wire::JavaConfig config;
  // A "config" argument is checked as given and is not saved; without one, the setup is built from
  // the saved settings.
  if (const Json* given = arg_member(args, "config")) {
    auto read = wire::deserialize_java_config(*given);
    if (!read) return read.take_error();
    config = std::move(*read);
  } else {
    auto settings = core::load_settings(call.service);
    if (!settings) return settings.take_error();
    config = wire::java_config_from_settings(*settings);
  }
  return connectors::javaapi_check_setup(config);
}

// The order matters. The setup is read first, so a malformed one leaves the held session alone.
// The old session is then ended before the new bridge starts, so a failed start leaves the slot
// without a session.
Result<Json> java_connect(Call& call, const Json& args) {
  auto config = wire::deserialize_java_config(wire::config_argument(args));
  if (!config) return config.take_error();
  std::string password = wire::secret_argument(args, "password");
  if (auto st = end_held_session(call.service); !st) return st.take_error();

  auto started = connectors::bridge_start(*config, password, call.service.data_dir);
  // Runs ahead of the check on started, so a failed start passes through here as well.
  std::fill(password.begin(), password.end(), '\0');
  password.clear();
  if (!started) return started.take_error();
  std::shared_ptr<BridgeSession> session = std::move(*started);

  // Saved after the bridge has started, so a setup that could not start one does not reach the
  // settings.
  if (auto st = save_java_setup(call.service, *config); !st) return st.take_error();  // the new bridge ends
  {
    auto slot = call.service.bridge.lock();
    if (!slot) return slot.take_error();
    // end_held_session gave up the slot's lock before the bridge was started, so the slot may have
    // been filled in the meantime. The exchange stores this session and hands back what was there,
    // which is null in the ordinary case.
    std::shared_ptr<BridgeSession> other = std::exchange(**slot, std::move(session));
    other.reset();  // a session left by a concurrent connect ends under the lock
  }
  return core::java_status_json(call.service);
}

// Succeeds with no session held too, so a second disconnect gives the same answer as the first.
Result<Json> java_disconnect(Call& call, const Json&) {
  if (auto st = end_held_session(call.service); !st) return st.take_error();
  return core::disconnected_reply();
}

Result<Json> java_status(Call& call, const Json&) { return core::java_status_json(call.service); }

Result<Json> java_projects(Call& call, const Json&) {
  std::vector<json> projects;
  std::string prefix;
  {
    // The lock is held through the listing, because java_connect and java_disconnect need it to
    // end the session being used here. The project list and the prefix are taken out before it is
    // released, and the loaded datasets are looked up afterwards.
    auto slot = call.service.bridge.lock();
    if (!slot) return slot.take_error();
    // Must come before the lines that dereference the session, since the slot holds a null pointer
    // until a connect succeeds.
    if (!**slot) return Error(kNotSignedIn);
    auto listed = connectors::bridge_list_projects(***slot);
    if (!listed) return listed.take_error();
    projects = std::move(*listed);
    prefix = core::java_source_prefix((**slot)->database);
  }
  auto loaded = core::mark_loaded_projects(call.service, prefix);
  if (!loaded) return loaded.take_error();
  return core::live_project_list(json(std::move(projects)), std::move(*loaded));
}

// projectObjectId has to be readable as an integer, or the call ends with that error before
// anything is opened.
Result<Json> java_open(Call& call, const Json& args) {
  auto id = arg_int(args, "projectObjectId");
  if (!id) return id.take_error();
  const bool refresh = flag(args, "refresh");
  return core::open_java_project(call.service, *id, refresh);
}

}  // namespace handlers
}  // namespace norvo::commands
