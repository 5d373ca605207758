// connection_status: how the program reaches P6 data: the launch, P6 Professional's installations
// and aliases, the standalone database the live features would read, and the sessions.
#include <filesystem>
#include <system_error>

#include "handlers.hpp"
#include "norvo/core/datasets.hpp"
#include "norvo/core/eppm_sessions.hpp"
#include "norvo/core/javaapi_live.hpp"
#include "norvo/core/p6_database.hpp"
#include "norvo/p6/environment.hpp"
#include "norvo/core/settings.hpp"
#include "norvo/text/unicode.hpp"
#include "norvo/text/ascii.hpp"
#include "norvo/wire/launch_json.hpp"
#include "norvo/wire/reply_values.hpp"

namespace norvo::commands::handlers {

namespace {

Json diagnostic(std::string_view level, std::string message) {
  Json d = Json::object();
  wire::json_field_string(d, "level", level);
  wire::json_field_string(d, "message", message);
  return d;
}

Json method(std::string_view id, std::string_view name, std::string_view status, std::string_view note) {
  Json m = Json::object();
  wire::json_field_string(m, "id", id);
  wire::json_field_string(m, "name", name);
  wire::json_field_string(m, "status", status);
  wire::json_field_string(m, "note", note);
  return m;
}

// Whether a session slot holds a session; an unusable slot holds none.
template <class Slot>
bool slot_filled(Slot& slot) {
  auto held = slot.lock();
  return held && static_cast<bool>(**held);
}

}  // namespace

Result<Json> connection_status(Call& call, const Json&) {
  p6::LaunchContext launch;
  {
    auto held = call.service.launch.lock();
    if (!held) return held.take_error();
    launch = p6::clone_launch_context(**held);
  }

  std::optional<std::string> last_sync;
  {
    auto store = call.service.store.lock();
    if (!store) return store.take_error();
    auto datasets = core::store_list_datasets(**store);
    if (!datasets) return datasets.take_error();
    if (!datasets->empty()) last_sync = datasets->front().imported_at;
  }

  std::vector<p6::P6EnvironmentReport> installations;
  if (auto folders = p6::p6_settings_folders())
    installations = p6::find_p6_installations(folders->appdata, folders->localappdata);
  std::optional<p6::DatabaseAlias> matched;
  if (launch.aliasName)
    for (const auto& inst : installations) {
      for (const auto& a : inst.aliases)
        if (ascii_iequals(a.alias, *launch.aliasName)) {
          matched = a;
          break;
        }
      if (matched) break;
    }

  Json diagnostics = Json::array();
  if (installations.empty())
    diagnostics.push_back(diagnostic(
        "warning", "No P6 Professional settings folders found under %APPDATA%\\Oracle\\Primavera P6\\P6 Professional."));
  if (!launch.unresolvedTokens.empty()) {
    std::string joined;
    for (const std::string& t : launch.unresolvedTokens) joined += (joined.empty() ? "" : ", ") + t;
    diagnostics.push_back(diagnostic("info", "P6 did not substitute: " + joined));
  }
  if (launch.discardedSecretParameter)
    diagnostics.push_back(diagnostic("warning",
                                     "A password parameter was passed on the command line and was discarded. "
                                     "Remove it from the Tools-menu registration."));
  if (launch.aliasName && !matched && launch.launchedFromP6)
    diagnostics.push_back(diagnostic("warning",
                                     "The database alias passed by P6 was not found in PrmBootStrapV2.xml; live "
                                     "loading is unavailable for this alias."));
  for (const auto& inst : installations)
    for (const auto& problem : inst.problems) diagnostics.push_back(diagnostic("warning", "P6 " + inst.version + ": " + problem));

  std::optional<std::string> db_path;
  if (matched && matched->sqlite_path) {
    db_path = matched->sqlite_path;
  } else if (auto source = core::resolve_p6_database(call.service, std::nullopt)) {
    if ((*source)["path"].is_string() && (*source)["exists"].is_boolean() && (*source)["exists"].get<bool>())
      db_path = (*source)["path"].get<std::string>();
  }
  const bool eppm_connected = slot_filled(call.service.eppm);
  const Json java_status = core::java_status_json(call.service);
  const bool java_connected = java_status.value("connected", false);

  std::string integration = "XER / XML file import";
  if (eppm_connected)
    integration = "P6 EPPM REST API (read-only)";
  else if (java_connected)
    integration = "P6 Integration API (read-only)";
  else if (db_path)
    integration = "P6 Standalone database (live, read-only)";

  Json methods = Json::array();
  methods.push_back(method("xer", "XER file import", "available",
                           "Works for every deployment; export from P6 (File \u2192 Export) or open any .xer."));
  methods.push_back(method("p6-sqlite", "P6 Professional Standalone (SQLite)", db_path ? "available" : "not-detected",
                           "Read-only direct read of the local standalone database. Experimental: verify against a "
                           "P6 export first."));
  methods.push_back(method("eppm-rest", "P6 EPPM REST API", eppm_connected ? "connected" : "available",
                           "Sign in to the P6 web tier (user name + password, or an OAuth token). Respects P6 "
                           "security; read-only GETs. The password is used once and never stored."));
  methods.push_back(method("p6xml", "P6 XML import", "available",
                           "Import a P6 XML export (File \u2192 Export \u2192 Primavera PM XML) with Import XER / XML "
                           "or drag and drop."));
  methods.push_back(method("integration-api", "P6 Integration API (Java)", java_connected ? "connected" : "beta",
                           "For sites with the P6 Integration API installed (local or remote mode). Norvo runs its "
                           "own read-only bridge with Java; no compiling needed."));
  methods.push_back(method("enterprise-db", "Direct enterprise database read", "not-supported",
                           "Bypasses P6 application security; not used by design."));

  Json projects = Json::object();
  wire::json_field_string_list(projects, "ids", launch.projectIds);
  wire::json_field_string_list(projects, "codes", launch.projectCodes);
  wire::json_field_opt_string(projects, "selected", launch.selectedProjectId);

  Json out = Json::object();
  wire::json_field_string(out, "state", launch.launchedFromP6 ? "launched-from-p6" : "standalone");
  wire::json_field_value(out, "launch", wire::launch_context_to_json(launch));
  Json versions = Json::array();
  for (const auto& inst : installations) versions.push_back(inst.version);
  wire::json_field_value(out, "p6Versions", std::move(versions));
  wire::json_field_opt_string(out, "databaseAlias", launch.aliasName);
  wire::json_field_opt_string(out, "databaseName", launch.databaseName);
  wire::json_field_opt_string(out, "databaseType", matched ? std::optional(matched->kind) : std::nullopt);
  wire::json_field_opt_string(out, "standaloneDbPath", db_path);
  wire::json_field_opt_string(out, "currentUser", core::current_user(call.service));
  wire::json_field_value(out, "currentProjects", std::move(projects));
  wire::json_field_string(out, "integrationMethod", integration);
  wire::json_field_opt_string(out, "lastSuccessfulSync", last_sync);
  wire::json_field_value(out, "methods", std::move(methods));
  auto installations_json = wire::p6_environment_to_json(installations);
  if (!installations_json) return installations_json.take_error();
  wire::json_field_value(out, "installations", std::move(installations_json).value());
  wire::json_field_value(out, "diagnostics", std::move(diagnostics));
  wire::json_field_value(out, "eppm", core::eppm_status_json(call.service));
  wire::json_field_value(out, "javaApi", java_status);
  return out;
}

}  // namespace norvo::commands::handlers
