/*
 * Keeps the signed-in EPPM session in a locked slot on the service and opens projects through it
 * as stored datasets. An open builds a key from the server, the database and the project id,
 * answers from the store when the key is there, and otherwise loads the project, maps it to a
 * schedule and stores it. The open works on a shared pointer copied out of the slot, so it holds
 * no lock during a load, and a session replaced meanwhile stays alive until its last user is done.
 */
#include "norvo/core/eppm_sessions.hpp"

#include <chrono>

#include "norvo/connectors/eppm_reads.hpp"
#include "norvo/connectors/p6_mapper.hpp"
#include "norvo/core/datasets.hpp"
#include "norvo/core/live_datasets.hpp"
#include "norvo/core/service.hpp"
#include "norvo/core/settings.hpp"
#include "norvo/text/ascii.hpp"
#include "norvo/text/number.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::core {

namespace {

struct EppmSessionStatus {
  bool connected = true;
  std::string url;
  std::optional<std::string> database;
  std::optional<std::string> username;
  std::string connected_at;
};

}  // namespace
}  // namespace norvo::core

namespace norvo::records {

// An explicit specialization cannot be declared inside core and has to come before the first
// wire_json call that uses it, so the core namespace is closed and reopened around it.
template <>
struct Record<core::EppmSessionStatus> {
  using T = core::EppmSessionStatus;
  static constexpr std::string_view name = "EppmSessionStatus";
  static constexpr auto fields =
      std::make_tuple(wire::required("connected", &T::connected), wire::required("url", &T::url),
                      wire::required("database", &T::database), wire::required("username", &T::username),
                      wire::required("connectedAt", &T::connected_at));
};

}  // namespace norvo::records

namespace norvo::core {

using connectors::EppmSession;

nlohmann::json eppm_status_json(Service& service) {
  std::shared_ptr<EppmSession> session;
  if (auto slot = service.eppm.lock()) session = **slot;
  if (!session) return disconnected_reply();
  return wire::wire_json(EppmSessionStatus{.connected = true,
                                           .url = session->base_url,
                                           .database = session->database,
                                           .username = session->username,
                                           .connected_at = session->connected_at});
}

// Lower-cases ASCII letters only and treats a missing database as empty: server HOST with database
// PROD gives "eppm:host|prod|", and without a database "eppm:host||". The closing bar keeps
// database prod from matching the keys of prod2.
std::string eppm_source_prefix(const EppmSession& session) {
  return "eppm:" + ascii_lower(session.base_url) + "|" + ascii_lower(session.database.value_or("")) + "|";
}

// Success can still carry a null pointer, which means nobody is signed in; callers have to test
// the result and then the pointer.
Result<std::shared_ptr<EppmSession>> current_eppm_session(Service& service) {
  auto slot = service.eppm.lock();
  if (!slot) return slot.take_error();
  return **slot;
}

// Saves the settings before the swap, so a failed save returns with the earlier session still in
// the slot.
Status install_eppm_session(Service& service, std::shared_ptr<EppmSession> session, const wire::EppmConfig& config) {
  {
    auto store = service.store.lock();
    if (!store) return store.take_error();
    auto saved = store_setting_get(**store, "app");
    if (!saved) return saved.take_error();
    nlohmann::json document = saved->value_or(nlohmann::json::object());
    if (!document.is_object()) document = nlohmann::json::object();
    merge_json(document, wire::eppm_settings_patch(session->base_url, config));
    if (Status st = store_setting_put(**store, "app", document); !st) return st.take_error();
  }
  // Declared outside the locked block so that the logout, which may wait, runs after the slot is
  // free.
  std::shared_ptr<EppmSession> old;
  {
    auto slot = service.eppm.lock();
    if (!slot) return slot.take_error();
    old = std::exchange(**slot, std::move(session));
  }
  if (old) connectors::eppm_logout(*old);  // waits for a request of the old session that is still running
  return ok_status();
}

// Empties the slot first, so later opens find no session, then raises the flag before the logout
// so that a running load is told to stop first. A second call finds null and returns.
void end_eppm_session(Service& service) {
  std::shared_ptr<EppmSession> old;
  if (auto slot = service.eppm.lock()) old = std::exchange(**slot, nullptr);
  if (!old) return;
  old->ended = true;  // stops a load that is still reading through it
  connectors::eppm_logout(*old);
}

Result<nlohmann::json> open_eppm_project(Service& service, int64_t id, bool refresh, std::stop_token stop) {
  auto session = current_eppm_session(service);
  if (!session) return session.take_error();
  if (!*session) return Error("not signed in to P6 EPPM \u2014 sign in on the Primavera P6 Connection page");
  std::string key = eppm_source_prefix(**session);
  append_int(key, id);
  if (!refresh) {
    std::optional<int64_t> found;
    {
      auto store = service.store.lock();
      if (!store) return store.take_error();
      auto got = store_dataset_by_source_key(**store, key);
      if (!got) return got.take_error();
      found = *got;
    }
    if (found) return cached_open_reply(*found, id);
  }
  const auto started = std::chrono::steady_clock::now();
  auto objects = connectors::eppm_load_project(**session, id, stop);
  if (!objects) return objects.take_error();
  auto schedule =
      connectors::p6_objects_to_schedule(*objects, connectors::P6SourceText{"eppm", std::nullopt, "P6 EPPM REST API"});
  if (!schedule) return schedule.take_error();
  if (schedule->projects.empty()) return Error("P6 EPPM returned no project for " + key.substr(key.rfind('|') + 1));
  const double load_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  // Two opens of one project may both get this far; the look-up by key inside then turns the later
  // one into a replacement.
  return store_live_dataset(service, key, "EPPM \u00b7 " + schedule->projects.front().short_name, *schedule, id,
                            load_ms);
}

Result<nlohmann::json> refresh_eppm_source(Service& service, const std::string& source_key, int64_t id,
                                           std::stop_token stop) {
  auto session = current_eppm_session(service);
  if (!session) return session.take_error();
  if (!*session) return Error("sign in to P6 EPPM on the Primavera P6 Connection page to refresh this project");
  // The reopen below builds its key from the current session, so without this check a project from
  // another server would be stored under a key other than source_key.
  if (!source_key.starts_with(eppm_source_prefix(**session)))
    return Error("this project came from a different EPPM server or database than the one you are signed in to");
  return open_eppm_project(service, id, true, stop);
}

}  // namespace norvo::core
