/*
 * Reports on the P6 Integration API session held in the service's bridge slot, and opens and
 * refreshes projects through it. An open looks its key up in the store first and reads through the
 * bridge only on a miss or a refresh, then maps and stores the schedule. The session is used by
 * reference, so the slot stays locked for the whole bridge load and other calls that need it wait;
 * mapping and storing happen after it is released.
 */
#include "norvo/core/javaapi_live.hpp"

#include <chrono>

#include "norvo/base/unicode_case.hpp"
#include "norvo/connectors/javaapi_bridge.hpp"
#include "norvo/connectors/p6_mapper.hpp"
#include "norvo/core/datasets.hpp"
#include "norvo/core/live_datasets.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::core {
namespace {

struct JavaSessionStatus {
  bool connected = true;
  std::string database;
  std::string username;
  std::string connected_at;
};

}  // namespace
}  // namespace norvo::core

namespace norvo::records {

template <>
struct Record<core::JavaSessionStatus> {
  using T = core::JavaSessionStatus;
  static constexpr std::string_view name = "JavaSessionStatus";
  static constexpr auto fields =
      std::make_tuple(wire::required("connected", &T::connected), wire::required("database", &T::database),
                      wire::required("username", &T::username), wire::required("connectedAt", &T::connected_at));
};

}  // namespace norvo::records

namespace norvo::core {

using connectors::BridgeSession;
using nlohmann::json;

namespace {

constexpr const char* kNotSignedInOpen =
    "not signed in through the P6 Integration API \u2014 sign in on the Primavera P6 Connection page";

double elapsed_ms(std::chrono::steady_clock::time_point began) {
  const auto d = std::chrono::steady_clock::now() - began;
  const double ms = std::chrono::duration<double, std::milli>(d).count();
  return ms < 0 ? 0.0 : ms;
}

}  // namespace

// Lower-cased so that the case of a database name does not split its datasets: PMDB and pmdb both
// give "javaapi:pmdb|".
std::string java_source_prefix(std::string_view database) { return "javaapi:" + base::unicode_lower(database) + "|"; }

json java_status_json(Service& service) {
  auto slot = service.bridge.lock();
  if (!slot || !**slot) return disconnected_reply();
  BridgeSession& session = ***slot;
  // A bridge that has exited is dropped here, so the next open answers that nobody is signed in
  // instead of trying a dead session.
  if (connectors::bridge_exited(session)) {
    (*slot)->reset();
    return disconnected_reply();
  }
  return wire::wire_json(JavaSessionStatus{.connected = true,
                                           .database = session.database,
                                           .username = session.username,
                                           .connected_at = session.connected_at});
}

Result<json> open_java_project(Service& service, int64_t project_object_id, bool refresh) {
  const auto began = std::chrono::steady_clock::now();
  std::string key;
  // A placeholder: each path that leaves the block without returning assigns it, so the empty
  // error is never reported.
  Result<connectors::P6ObjectSet> objects = Error("");
  {
    auto slot = service.bridge.lock();
    if (!slot) return slot.take_error();
    if (!**slot) return Error(kNotSignedInOpen);
    BridgeSession& session = ***slot;
    key = java_source_prefix(session.database) + std::to_string(project_object_id);
    if (!refresh) {
      // The store is locked while the bridge slot is held; taking the two in the opposite order
      // elsewhere could deadlock. It is released again before the load starts.
      auto store = service.store.lock();
      if (!store) return store.take_error();
      auto found = store_dataset_by_source_key(**store, key);
      if (!found) return found.take_error();
      if (*found) return cached_open_reply(**found, project_object_id);
    }
    objects = connectors::bridge_load_project(session, project_object_id);
  }
  if (!objects) return objects.take_error();
  auto schedule = connectors::p6_objects_to_schedule(
      *objects, connectors::P6SourceText{"javaapi", std::nullopt, "P6 Integration API"});
  if (!schedule) return schedule.take_error();
  if (schedule->projects.empty()) return Error("the P6 Integration API gave no project to open");
  const std::string name = "P6 API \u00b7 " + schedule->projects.front().short_name;
  // The clock started before the slot was locked, so the time includes any wait for another load.
  return store_live_dataset(service, key, name, *schedule, project_object_id, elapsed_ms(began));
}

Result<json> refresh_java_source(Service& service, std::string_view source_key, int64_t object_id) {
  {
    // Confined to this block because open_java_project locks the slot itself.
    auto slot = service.bridge.lock();
    if (!slot) return slot.take_error();
    if (!**slot)
      return Error(
          "sign in through the P6 Integration API on the Primavera P6 Connection page to refresh "
          "this project");
    if (!source_key.starts_with(java_source_prefix((**slot)->database)))
      return Error("this project came from a different P6 database than the one you are signed in to");
  }
  return open_java_project(service, object_id, true);
}

}  // namespace norvo::core
