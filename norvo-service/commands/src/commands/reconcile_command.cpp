// cpm_reconcile: one engine run of the project compared with P6's own dates, always recorded.
#include "norvo/core/dataset_project.hpp"
#include "handlers.hpp"
#include "norvo/commands/args.hpp"
#include "norvo/commands/run_record.hpp"
#include "norvo/cpm/options.hpp"
#include "norvo/cpm/reconcile.hpp"
#include "norvo/wire/reconcile_json.hpp"
#include "norvo/wire/reply_values.hpp"
#include "norvo/wire/schedule_summary_json.hpp"

namespace norvo::commands::handlers {

namespace {

constexpr const char* kNoDataDate = "project has no data date";

Json reconcile_summary(const cpm::ReconcileReport& r) {
  Json s = Json::object();
  wire::json_field_string(s, "verdict", r.verdict);
  wire::json_field_u64(s, "activitiesCompared", r.activities_compared);
  const double exact_pct = r.early_finish.compared == 0
                               ? 100.0
                               : 100.0 * static_cast<double>(r.early_finish.exact) /
                                     static_cast<double>(r.early_finish.compared);
  wire::json_field_f64(s, "earlyFinishExactPct", exact_pct);
  wire::json_field_u64(s, "staleP6Activities", r.stale_p6_activities);
  wire::json_field_opt_datetime(s, "norvoFinish", r.norvo_project_finish);
  wire::json_field_opt_datetime(s, "p6Finish", r.p6_project_finish);
  return s;
}

}  // namespace

Result<Json> cpm_reconcile(Call& call, const Json& args) {
  auto project = core::load_dataset_project(call.service, args);
  if (!project) return project.take_error();
  const int64_t project_id = project->project_id;

  const std::optional<cpm::CpmOptions> options = cpm::cpm_options_for_project(*project->schedule, project_id);
  if (!options) return Error(kNoDataDate);
  auto outcome = cpm::reconcile_project(*project->schedule, project_id);
  if (!outcome) return outcome.take_error();
  if (!*outcome) return Error(kNoDataDate);
  const cpm::ReconcileOutcome& done = **outcome;

  Json params = Json::object();
  wire::json_field_string(params, "options", wire::engine_options_text(*options));
  auto run_id = record_run(call.service, RunToRecord{"cpm-reconciliation", project->dataset_id, project_id,
                                                     done.result.engine, done.result.elapsed_ms, std::move(params),
                                                     reconcile_summary(done.report)});
  if (!run_id) return run_id.take_error();

  Json reply = Json::object();
  wire::json_field_i64(reply, "runId", *run_id);
  wire::json_field_value(reply, "reconciliation", wire::reconcile_report_to_json(done.report));
  wire::json_field_value(reply, "diagnostics", wire::warning_to_json(done.result.warnings));
  wire::json_field_f64(reply, "elapsedMs", done.result.elapsed_ms);
  return reply;
}

}  // namespace norvo::commands::handlers
