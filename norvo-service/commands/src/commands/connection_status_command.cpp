// connection_status: how the program reaches P6 data: the launch, P6 Professional's installations
// and aliases, the standalone database the live features would read, and the sessions.
#include <filesystem>
#include <system_error>

#include "handlers.hpp"
#include "norvo/core/datasets.hpp"
#include "norvo/core/eppm_sessions.hpp"
#include "norvo/core/javaapi_live.hpp"
#include "norvo/core/p6_database.hpp"
#include "norvo/core/settings.hpp"
#include "norvo/p6/environment.hpp"
#include "norvo/text/ascii.hpp"
#include "norvo/text/unicode.hpp"
#include "norvo/wire/launch_json.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::commands::handlers {

namespace {

struct Diagnostic {
  // Set as info or warning in this file: info for tokens P6 left unsubstituted, warning for the
  // other findings.
  std::string level;  // "info" or "warning"
  std::string message;
};

// One way of reaching P6 data and whether it is open here.
struct IntegrationMethod {
  std::string id;
  std::string name;
  // One of available, connected, not-detected, beta or not-supported, as the methods table in
  // connection_status fills it.
  std::string status;
  std::string note;
};

// The projects P6 passed on the command line.
struct LaunchProjects {
  std::vector<std::string> ids;
  std::vector<std::string> codes;
  std::optional<std::string> selected;
};

// The reply of connection_status, filled in one go once everything has been gathered. The Json
// members hold parts that other writers have already rendered. An empty optional means the detail
// was not found or not given, which is not an error.
struct ConnectionStatus {
  std::string state;
  Json launch;
  std::vector<std::string> p6_versions;
  std::optional<std::string> database_alias;
  std::optional<std::string> database_name;
  std::optional<std::string> database_type;
  std::optional<std::string> standalone_db_path;
  std::optional<std::string> current_user;
  LaunchProjects current_projects;
  std::string integration_method;
  std::optional<std::string> last_successful_sync;
  std::vector<IntegrationMethod> methods;
  Json installations;
  std::vector<Diagnostic> diagnostics;
  Json eppm;
  Json java_api;
};

}  // namespace
}  // namespace norvo::commands::handlers

namespace norvo::records {

// The described struct sits in an unnamed namespace of the handlers while the Record template
// belongs to norvo::records, so the namespaces close and reopen around these specialisations. They
// have to stand before the first use that would instantiate them, which is record_reply at the end
// of connection_status.
template <>
struct Record<commands::handlers::Diagnostic> {
  using T = commands::handlers::Diagnostic;
  static constexpr std::string_view name = "Diagnostic";
  static constexpr auto fields =
      std::make_tuple(wire::required("level", &T::level), wire::required("message", &T::message));
};

template <>
struct Record<commands::handlers::IntegrationMethod> {
  using T = commands::handlers::IntegrationMethod;
  static constexpr std::string_view name = "IntegrationMethod";
  static constexpr auto fields =
      std::make_tuple(wire::required("id", &T::id), wire::required("name", &T::name),
                      wire::required("status", &T::status), wire::required("note", &T::note));
};

template <>
struct Record<commands::handlers::LaunchProjects> {
  using T = commands::handlers::LaunchProjects;
  static constexpr std::string_view name = "LaunchProjects";
  static constexpr auto fields = std::make_tuple(wire::required("ids", &T::ids), wire::required("codes", &T::codes),
                                                 wire::required("selected", &T::selected));
};

template <>
struct Record<commands::handlers::ConnectionStatus> {
  using T = commands::handlers::ConnectionStatus;
  static constexpr std::string_view name = "ConnectionStatus";
  // The quoted keys are what the caller reads, so renaming a member is harmless but renaming a key
  // is not. The four Json members go through AsReply; the typed ones are written from their own
  // types.
  static constexpr auto fields = std::make_tuple(
      wire::required("state", &T::state), wire::required<wire::AsReply>("launch", &T::launch),
      wire::required("p6Versions", &T::p6_versions), wire::required("databaseAlias", &T::database_alias),
      wire::required("databaseName", &T::database_name), wire::required("databaseType", &T::database_type),
      wire::required("standaloneDbPath", &T::standalone_db_path), wire::required("currentUser", &T::current_user),
      wire::required("currentProjects", &T::current_projects),
      wire::required("integrationMethod", &T::integration_method),
      wire::required("lastSuccessfulSync", &T::last_successful_sync), wire::required("methods", &T::methods),
      wire::required<wire::AsReply>("installations", &T::installations), wire::required("diagnostics", &T::diagnostics),
      wire::required<wire::AsReply>("eppm", &T::eppm), wire::required<wire::AsReply>("javaApi", &T::java_api));
};

}  // namespace norvo::records

namespace norvo::commands::handlers {

namespace {

// Whether a session slot holds a session; an unusable slot holds none.
template <class Slot>
bool slot_filled(Slot& slot) {
  // The first test covers a slot that could not be locked, the second reaches through the result
  // and the guard to the session itself. The guard lives until the return, so the answer describes
  // that moment only and the session may end right after.
  auto held = slot.lock();
  return held && static_cast<bool>(**held);
}

}  // namespace

// Gathers the launch, the datasets, the installations and the session states, then derives the
// diagnostics and the integration method from them. Only three things make the command fail: the
// launch lock, the dataset list and the rendering of the installations. A missing P6 folder or
// database merely leaves a field empty or adds a diagnostic, so the caller still gets a status on
// a machine without P6.
Result<wire::Reply> connection_status(Call& call, const Json&) {
  p6::LaunchContext launch;
  {
    // The launch is cloned inside its own block so that the lock is released before the dataset
    // and folder lookups below, which may take longer.
    auto held = call.service.launch.lock();
    if (!held) return held.take_error();
    launch = p6::clone_launch_context(**held);
  }

  auto datasets = core::stored_datasets(call.service);
  if (!datasets) return datasets.take_error();
  std::optional<std::string> last_sync;
  // Taken from the first record alone, so the value depends on the order stored_datasets returns.
  // With no datasets it stays empty.
  if (!datasets->empty()) last_sync = datasets->front().imported_at;

  std::vector<p6::P6EnvironmentReport> installations;
  // When the settings folders cannot be determined the list stays empty, which leads to the same
  // warning below as a search that found nothing.
  if (auto folders = p6::p6_settings_folders())
    installations = p6::find_p6_installations(folders->appdata, folders->localappdata);
  std::optional<p6::DatabaseAlias> matched;
  if (launch.aliasName)
    for (const auto& inst : installations) {
      // The first match wins and letter case is ignored: a launch alias "pmdb" matches "PMDB" in
      // the first installation that lists it, and the same alias in a later installation is not
      // looked at. The inner break leaves only the alias loop, hence the second test of matched
      // that ends the outer one.
      for (const auto& a : inst.aliases)
        if (ascii_iequals(a.alias, *launch.aliasName)) {
          matched = a;
          break;
        }
      if (matched) break;
    }

  std::vector<Diagnostic> diagnostics;
  if (installations.empty())
    diagnostics.push_back(Diagnostic{
        "warning",
        "No P6 Professional settings folders found under %APPDATA%\\Oracle\\Primavera P6\\P6 Professional."});
  if (!launch.unresolvedTokens.empty()) {
    std::string joined;
    // The separator is added only once something is there, so the tokens A and B become "A, B" and
    // a single token stands alone.
    for (const std::string& t : launch.unresolvedTokens) joined += (joined.empty() ? "" : ", ") + t;
    diagnostics.push_back(Diagnostic{"info", "P6 did not substitute: " + joined});
  }
  if (launch.discardedSecretParameter)
    diagnostics.push_back(Diagnostic{"warning",
                                     "A password parameter was passed on the command line and was discarded. "
                                     "Remove it from the Tools-menu registration."});
  // Only a launch from P6 earns this warning. In any other launch an unmatched alias passes
  // without a diagnostic.
  if (launch.aliasName && !matched && launch.launchedFromP6)
    diagnostics.push_back(Diagnostic{"warning",
                                     "The database alias passed by P6 was not found in PrmBootStrapV2.xml; live "
                                     "loading is unavailable for this alias."});
  // Problems found while reading an installation do not stop the command; each becomes its own
  // warning, prefixed with the version it belongs to.
  for (const auto& inst : installations)
    for (const auto& problem : inst.problems)
      diagnostics.push_back(Diagnostic{"warning", "P6 " + inst.version + ": " + problem});

  std::optional<std::string> db_path;
  // The database behind the launch alias goes before the configured one, and its path is taken as
  // the installation gave it. The fallback also runs when an alias matched but has no SQLite path.
  // It counts only if the file is reported to exist, and the type tests come first so that get is
  // reached only on a string and a boolean.
  if (matched && matched->sqlite_path) {
    db_path = matched->sqlite_path;
  } else if (auto source = core::resolve_p6_database(call.service, std::nullopt)) {
    if ((*source)["path"].is_string() && (*source)["exists"].is_boolean() && (*source)["exists"].get<bool>())
      db_path = (*source)["path"].get<std::string>();
  }
  const bool eppm_connected = slot_filled(call.service.eppm);
  const Json java_status = core::java_status_json(call.service);
  // The status is read once and used for both this flag and the reply, so the two agree. A status
  // without the key counts as not connected.
  const bool java_connected = java_status.value("connected", false);

  std::string integration = "XER / XML file import";
  // The order is the precedence: an open EPPM session hides a Java session, which hides a local
  // database. With an EPPM session and a detected database, for example, the REST API is named,
  // while the methods list below still shows the database as available.
  if (eppm_connected)
    integration = "P6 EPPM REST API (read-only)";
  else if (java_connected)
    integration = "P6 Integration API (read-only)";
  else if (db_path)
    integration = "P6 Standalone database (live, read-only)";

  // The three file and enterprise entries have fixed states; the other three follow the checks
  // above. Without a session EPPM reads available and the Java bridge reads beta, so neither is
  // reported as missing.
  std::vector<IntegrationMethod> methods{
      {"xer", "XER file import", "available",
       "Works for every deployment; export from P6 (File \u2192 Export) or open any .xer."},
      {"p6-sqlite", "P6 Professional Standalone (SQLite)", db_path ? "available" : "not-detected",
       "Read-only direct read of the local standalone database. Experimental: verify against a P6 export first."},
      {"eppm-rest", "P6 EPPM REST API", eppm_connected ? "connected" : "available",
       "Sign in to the P6 web tier (user name + password, or an OAuth token). Respects P6 security; read-only "
       "GETs. The password is used once and never stored."},
      {"p6xml", "P6 XML import", "available",
       "Import a P6 XML export (File \u2192 Export \u2192 Primavera PM XML) with Import XER / XML or drag and "
       "drop."},
      {"integration-api", "P6 Integration API (Java)", java_connected ? "connected" : "beta",
       "For sites with the P6 Integration API installed (local or remote mode). Norvo runs its own read-only "
       "bridge with Java; no compiling needed."},
      {"enterprise-db", "Direct enterprise database read", "not-supported",
       "Bypasses P6 application security; not used by design."},
  };

  // Rendered before the reply is put together because it can fail, and the error is then returned
  // in place of a status. The list itself is still needed for the versions at the end.
  auto installations_json = wire::p6_environment_to_json(installations);
  if (!installations_json) return installations_json.take_error();
  // The alias and name come from the launch even when no installation knows the alias, whereas the
  // type is known only from a matched one. The methods and diagnostics are moved in here and must
  // not be used afterwards.
  ConnectionStatus out{.state = launch.launchedFromP6 ? "launched-from-p6" : "standalone",
                       .launch = wire::launch_context_to_json(launch),
                       .p6_versions = {},
                       .database_alias = launch.aliasName,
                       .database_name = launch.databaseName,
                       .database_type = matched ? std::optional(matched->kind) : std::nullopt,
                       .standalone_db_path = db_path,
                       .current_user = core::current_user(call.service),
                       .current_projects = {.ids = launch.projectIds,
                                            .codes = launch.projectCodes,
                                            .selected = launch.selectedProjectId},
                       .integration_method = integration,
                       .last_successful_sync = last_sync,
                       .methods = std::move(methods),
                       .installations = std::move(installations_json).value(),
                       .diagnostics = std::move(diagnostics),
                       .eppm = core::eppm_status_json(call.service),
                       .java_api = java_status};
  // One version per installation in the order found, so two installations of the same version
  // appear twice.
  for (const auto& inst : installations) out.p6_versions.push_back(inst.version);
  return wire::record_reply(out);
}

}  // namespace norvo::commands::handlers
