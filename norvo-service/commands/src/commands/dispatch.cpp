/*
 * Turns a command name and its JSON arguments into a call of the matching handler. One constant
 * table pairs the names with the handlers, and the public list of names is derived from it, so the
 * two cannot drift apart. Checks at compile time refuse a table with a repeated name or a gap,
 * which lets the dispatcher rely on any entry it finds having a handler. Handlers come in two
 * kinds, one returning Json and one returning a finished reply, and the dispatcher brings both to
 * the same reply type.
 */
#include <algorithm>
#include <string>

#include "handlers.hpp"
#include "norvo/commands/catalogue.hpp"
#include "norvo/commands/service_call.hpp"

namespace norvo::commands {

namespace {

// A command's handler, of either kind.
struct Entry {
  std::string_view name;
  // A listed entry has exactly one of the two pointers set, and dispatch_command chooses by
  // testing which.
  Handler handler = nullptr;
  ReplyHandler reply_handler = nullptr;

  // Needed for the array: places without an initialiser become entries with an empty name, which
  // the check further down detects.
  constexpr Entry() = default;
  // The two overloads differ only in the handler's type, so the table can name a function and the
  // right pointer is filled in from its signature.
  constexpr Entry(std::string_view n, Handler h) : name(n), handler(h) {}
  constexpr Entry(std::string_view n, ReplyHandler h) : name(n), reply_handler(h) {}
};

namespace h = handlers;

// A new command needs a declaration in handlers.hpp, a line here and a matching kCommandCount. One
// line too many does not compile, as the array has a fixed size; one too few leaves an empty entry
// for the assertions to catch.
constexpr std::array<Entry, kCommandCount> kCatalogue{{
    // Datasets, import, settings and information.
    {"list_datasets", h::list_datasets},
    {"import_xer_path", h::import_xer_path},
    {"import_summary", h::import_summary},
    {"delete_dataset", h::delete_dataset},
    {"settings_get", h::settings_get},
    {"settings_set", h::settings_set},
    {"app_info", h::app_info},
    {"launch_context", h::launch_context},
    {"open_path", h::open_path},
    {"write_text_file", h::write_text_file},
    {"connection_status", h::connection_status},
    {"versions", h::versions},
    {"list_runs", h::list_runs},
    // Baselines.
    {"baseline_create", h::baseline_create},
    {"baseline_update", h::baseline_update},
    {"baseline_delete", h::baseline_delete},
    {"baseline_register", h::baseline_register},
    {"baseline_import_p6", h::baseline_import_p6},
    // Analyses.
    {"schedule_health", h::schedule_health},
    {"project_overview", h::project_overview},
    {"critical_paths", h::critical_paths},
    {"critical_trace", h::critical_trace},
    {"compare_versions", h::compare_versions},
    {"progress_forecast", h::progress_forecast},
    {"delay_analysis", h::delay_analysis},
    {"schedule_view", h::schedule_view},
    {"activity_detail", h::activity_detail},
    {"cpm_reconcile", h::cpm_reconcile},
    {"productivity_insights", h::productivity_insights},
    // Scenarios.
    {"scenario_save", h::scenario_save},
    {"scenario_list", h::scenario_list},
    {"scenario_get", h::scenario_get},
    {"scenario_delete", h::scenario_delete},
    {"scenario_duplicate", h::scenario_duplicate},
    {"scenario_restore", h::scenario_restore},
    {"scenario_run", h::scenario_run},
    {"scenario_compare", h::scenario_compare},
    {"scenario_context", h::scenario_context},
    // Risk register.
    {"risk_list", h::risk_list},
    {"risk_save", h::risk_save},
    {"risk_delete", h::risk_delete},
    // Monte Carlo jobs.
    {"mc_start", h::mc_start},
    {"mc_status", h::mc_status},
    {"mc_cancel", h::mc_cancel},
    {"mc_run", h::mc_run},
    {"mc_runs", h::mc_runs},
    {"mc_run_result", h::mc_run_result},
    {"mc_config_get", h::mc_config_get},
    {"mc_config_set", h::mc_config_set},
    // Planners.
    {"productivity_run", h::productivity_run},
    {"compression_run", h::compression_run},
    {"recovery_run", h::recovery_run},
    {"resource_loading", h::resource_loading},
    {"resource_level", h::resource_level},
    {"turnaround_run", h::turnaround_run},
    // Power BI.
    {"powerbi_sync", h::powerbi_sync},
    {"powerbi_export", h::powerbi_export},
    {"powerbi_status", h::powerbi_status},
    {"powerbi_unpublish", h::powerbi_unpublish},
    // P6 registration and environment.
    {"p6_environment", h::p6_environment},
    {"p6_register", h::p6_register},
    {"p6_unregister", h::p6_unregister},
    // P6 EPPM.
    {"eppm_connect", h::eppm_connect},
    {"eppm_disconnect", h::eppm_disconnect},
    {"eppm_status", h::eppm_status},
    {"eppm_projects", h::eppm_projects},
    {"eppm_open", h::eppm_open},
    // P6 Integration API.
    {"java_detect", h::java_detect},
    {"java_connect", h::java_connect},
    {"java_disconnect", h::java_disconnect},
    {"java_status", h::java_status},
    {"java_projects", h::java_projects},
    {"java_open", h::java_open},
    // P6 databases and live sources.
    {"p6_db_projects", h::p6_db_projects},
    {"p6_db_load", h::p6_db_load},
    {"p6_live_source", h::p6_live_source},
    {"p6_live_tree", h::p6_live_tree},
    {"p6_live_open", h::p6_live_open},
    {"source_refresh", h::source_refresh},
}};

constexpr std::array<std::string_view, kCommandCount> names_of(const std::array<Entry, kCommandCount>& entries) {
  std::array<std::string_view, kCommandCount> out{};
  for (std::size_t i = 0; i < kCommandCount; ++i) out[i] = entries[i].name;
  return out;
}

constexpr std::array<std::string_view, kCommandCount> kNames = names_of(kCatalogue);

// Compares each pair once by starting j after i. Two gaps in the table would also fail here, since
// both names are empty; a single gap passes and is left to every_command_is_listed.
constexpr bool names_unique() {
  for (std::size_t i = 0; i < kCommandCount; ++i)
    for (std::size_t j = i + 1; j < kCommandCount; ++j)
      if (kNames[i] == kNames[j]) return false;
  return true;
}
static_assert(names_unique(), "a command name is listed twice");

// An entry the list leaves out is an empty one, with no name and no handler. Asked by its name: a function's
// address compared in a constant expression is refused by some instrumented builds.
constexpr bool every_command_is_listed() {
  for (const Entry& e : kCatalogue)
    if (e.name.empty()) return false;
  return true;
}
static_assert(every_command_is_listed(), "a command has no entry");

// A linear search through the table. The pointer returned refers to constant static data, so it
// stays valid; null means the name is unknown.
const Entry* find_entry(std::string_view name) {
  // Exact comparison: same length, same bytes.
  auto it = std::find_if(kCatalogue.begin(), kCatalogue.end(), [&](const Entry& e) { return e.name == name; });
  return it == kCatalogue.end() ? nullptr : &*it;
}

}  // namespace

// Same order as the table. The array is static, so callers may keep the reference and the views in
// it.
const std::array<std::string_view, kCommandCount>& command_names() { return kNames; }

// An unknown name is an ordinary error carrying the name as it was given. Errors from a handler
// are passed on unchanged.
Result<wire::Reply> dispatch_command(core::Service& service, const ShellContext& shell, std::string_view cmd,
                                     const Json& args) {
  const Entry* entry = find_entry(cmd);
  if (!entry) return Error("unknown command '" + std::string(cmd) + "'");
  Call call{service, shell};
  // Handlers of this kind already return the final type. The others fall through, and their Json
  // is moved into a reply below.
  if (entry->reply_handler) return entry->reply_handler(call, args);
  Result<Json> reply = entry->handler(call, args);
  if (!reply) return reply.take_error();
  return wire::Reply(std::move(*reply));
}

}  // namespace norvo::commands
