/*
 * Declares the functions that the command table in dispatch.cpp points to. They share one shape, a
 * Call with the service and the shell plus the JSON arguments, so that the table can hold them as
 * plain pointers. The return type is the one difference and decides how a command is dispatched: a
 * Result of wire::Reply is passed through, while a Result of Json is wrapped first. Changing a
 * return type here therefore has to go together with the definition, but the table line stays as
 * it is.
 */
#pragma once
// The command handlers of this build, one per command name.
#include "norvo/commands/call.hpp"

namespace norvo::commands::handlers {

// Datasets, import, settings and information.
Result<wire::Reply> list_datasets(Call& call, const Json& args);
Result<Json> import_xer_path(Call& call, const Json& args);
// Needs datasetId, and fails if that dataset cannot be loaded.
Result<wire::Reply> import_summary(Call& call, const Json& args);
// The reply and the reading of the arguments both belong to the core function of the same name.
Result<Json> delete_dataset(Call& call, const Json& args);
Result<Json> settings_get(Call& call, const Json& args);
Result<Json> settings_set(Call& call, const Json& args);
Result<wire::Reply> app_info(Call& call, const Json& args);
Result<wire::Reply> launch_context(Call& call, const Json& args);
// Opens only the data folder, project folders that exports wrote and what lies inside them, plus
// the projects folder itself. The shell's own opener is used if there is one, otherwise the
// desktop's.
Result<wire::Reply> open_path(Call& call, const Json& args);
// Writes only to a path the save dialog has allowed. A shell that supplies no such list has every
// write refused.
Result<wire::Reply> write_text_file(Call& call, const Json& args);
// Ignores its arguments, and answers even where no P6 installation is found.
Result<wire::Reply> connection_status(Call& call, const Json& args);
Result<wire::Reply> versions(Call& call, const Json& args);
Result<wire::Reply> list_runs(Call& call, const Json& args);

// P6 Integration API.
Result<Json> java_detect(Call& call, const Json& args);
Result<Json> java_connect(Call& call, const Json& args);
Result<Json> java_disconnect(Call& call, const Json& args);
Result<Json> java_status(Call& call, const Json& args);
Result<Json> java_projects(Call& call, const Json& args);
Result<Json> java_open(Call& call, const Json& args);

// P6 registration and environment.
Result<Json> p6_environment(Call& call, const Json& args);
Result<wire::Reply> p6_register(Call& call, const Json& args);
Result<wire::Reply> p6_unregister(Call& call, const Json& args);

// The P6 standalone database and live datasets.
Result<wire::Reply> p6_db_projects(Call& call, const Json& args);
Result<wire::Reply> p6_db_load(Call& call, const Json& args);
Result<Json> p6_live_source(Call& call, const Json& args);
Result<wire::Reply> p6_live_tree(Call& call, const Json& args);
Result<Json> p6_live_open(Call& call, const Json& args);
Result<Json> source_refresh(Call& call, const Json& args);

// Baselines.
Result<wire::Reply> baseline_create(Call& call, const Json& args);
Result<wire::Reply> baseline_update(Call& call, const Json& args);
Result<wire::Reply> baseline_delete(Call& call, const Json& args);
Result<wire::Reply> baseline_register(Call& call, const Json& args);
Result<wire::Reply> baseline_import_p6(Call& call, const Json& args);

// Analyses.
Result<wire::Reply> schedule_health(Call& call, const Json& args);
Result<wire::Reply> project_overview(Call& call, const Json& args);
Result<wire::Reply> progress_forecast(Call& call, const Json& args);
Result<wire::Reply> critical_paths(Call& call, const Json& args);
// Needs activityId as the root of the trace; direction, drivingOnly and maxNodes may be left out.
Result<wire::Reply> critical_trace(Call& call, const Json& args);
Result<wire::Reply> cpm_reconcile(Call& call, const Json& args);
// Unlike the two critical commands it also records its run, so it changes stored data and is not a
// pure read.
Result<wire::Reply> delay_analysis(Call& call, const Json& args);

// Scenarios.
Result<wire::Reply> scenario_save(Call& call, const Json& args);
Result<Json> scenario_list(Call& call, const Json& args);
Result<Json> scenario_get(Call& call, const Json& args);
Result<wire::Reply> scenario_delete(Call& call, const Json& args);
Result<wire::Reply> scenario_duplicate(Call& call, const Json& args);
Result<wire::Reply> scenario_restore(Call& call, const Json& args);
Result<wire::Reply> scenario_run(Call& call, const Json& args);
Result<wire::Reply> scenario_compare(Call& call, const Json& args);
Result<wire::Reply> scenario_context(Call& call, const Json& args);
Result<wire::Reply> compare_versions(Call& call, const Json& args);
Result<wire::Reply> schedule_view(Call& call, const Json& args);
Result<wire::Reply> activity_detail(Call& call, const Json& args);

// Planners.
Result<wire::Reply> resource_loading(Call& call, const Json& args);
Result<wire::Reply> resource_level(Call& call, const Json& args);
Result<wire::Reply> productivity_run(Call& call, const Json& args);
Result<wire::Reply> compression_run(Call& call, const Json& args);
Result<wire::Reply> recovery_run(Call& call, const Json& args);
Result<wire::Reply> turnaround_run(Call& call, const Json& args);
Result<wire::Reply> productivity_insights(Call& call, const Json& args);

// Monte Carlo jobs, runs and the saved setup.
Result<wire::Reply> mc_start(Call& call, const Json& args);
Result<wire::Reply> mc_status(Call& call, const Json& args);
Result<wire::Reply> mc_cancel(Call& call, const Json& args);
Result<wire::Reply> mc_run(Call& call, const Json& args);
Result<Json> mc_config_get(Call& call, const Json& args);
Result<wire::Reply> mc_config_set(Call& call, const Json& args);
Result<wire::Reply> mc_runs(Call& call, const Json& args);
Result<Json> mc_run_result(Call& call, const Json& args);

// P6 EPPM.
Result<Json> eppm_connect(Call& call, const Json& args);
// Replies with the connection status, in the same form as eppm_connect and eppm_status.
Result<Json> eppm_disconnect(Call& call, const Json& args);
Result<Json> eppm_status(Call& call, const Json& args);
// Needs an open session and returns an error without one, so eppm_connect has to come first.
Result<Json> eppm_projects(Call& call, const Json& args);
// Needs projectObjectId, the project's id in EPPM and not a dataset id; refresh is optional.
Result<Json> eppm_open(Call& call, const Json& args);

// Risk register.
Result<Json> risk_list(Call& call, const Json& args);
Result<Json> risk_save(Call& call, const Json& args);
Result<Json> risk_delete(Call& call, const Json& args);

// Power BI publishing.
Result<Json> powerbi_sync(Call& call, const Json& args);
Result<Json> powerbi_export(Call& call, const Json& args);
Result<wire::Reply> powerbi_status(Call& call, const Json& args);
Result<wire::Reply> powerbi_unpublish(Call& call, const Json& args);

}  // namespace norvo::commands::handlers
