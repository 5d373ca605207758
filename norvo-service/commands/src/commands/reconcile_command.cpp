// cpm_reconcile: one engine run of the project compared with P6's own dates, always recorded.
#include "handlers.hpp"
#include "norvo/commands/args.hpp"
#include "norvo/commands/run_record.hpp"
#include "norvo/core/dataset_project.hpp"
#include "norvo/cpm/options.hpp"
#include "norvo/cpm/reconcile.hpp"
#include "norvo/wire/reconcile_json.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"
#include "norvo/wire/schedule_summary_json.hpp"

namespace norvo::commands::handlers {

namespace {

// What the recorded run keeps of the report for the list of runs.
struct ReconcileSummary {
  std::string verdict;
  uint64_t activities_compared = 0;
  // A percentage from 0 to 100, not a fraction; see `reconcile_summary` for the case where nothing
  // was compared.
  double early_finish_exact_pct = 0;
  uint64_t stale_p6_activities = 0;
  // Both finishes are optional and stored side by side, so one can be present without the other.
  std::optional<LocalDateTime> norvo_finish;
  std::optional<LocalDateTime> p6_finish;
};

// The options are kept as one text value, not as a nested object, so a reader of the recorded run
// gets a string under `options`.
struct ReconcileParams {
  std::string options;
};

// The engine's warnings as a tree, in their own form.
Json warnings_tree(const std::vector<cpm::CpmWarning>& warnings) { return wire::warning_to_json(warnings); }

// Owns copies of the report and the warnings, so it does not depend on the outcome they came from.
// The warnings go out under the name `diagnostics`.
struct ReconcileReply {
  int64_t run_id = 0;
  cpm::ReconcileReport reconciliation;
  std::vector<cpm::CpmWarning> diagnostics;
  double elapsed_ms = 0;
};

}  // namespace
}  // namespace norvo::commands::handlers

namespace norvo::records {

template <>
struct Record<commands::handlers::ReconcileSummary> {
  using T = commands::handlers::ReconcileSummary;
  static constexpr std::string_view name = "ReconcileSummary";
  static constexpr auto fields = std::make_tuple(
      wire::required("verdict", &T::verdict), wire::required("activitiesCompared", &T::activities_compared),
      wire::required("earlyFinishExactPct", &T::early_finish_exact_pct),
      wire::required("staleP6Activities", &T::stale_p6_activities), wire::required("norvoFinish", &T::norvo_finish),
      wire::required("p6Finish", &T::p6_finish));
};

template <>
struct Record<commands::handlers::ReconcileParams> {
  using T = commands::handlers::ReconcileParams;
  static constexpr std::string_view name = "ReconcileParams";
  static constexpr auto fields = std::make_tuple(wire::required("options", &T::options));
};

template <>
struct Record<commands::handlers::ReconcileReply> {
  using T = commands::handlers::ReconcileReply;
  static constexpr std::string_view name = "ReconcileReply";
  // For two of the members `ReplyBy` names a pair of functions, one that returns a JSON tree and
  // one that writes; a change to the form of either member has to be made in both. `warnings_tree`
  // is declared further up because its address is needed here.
  static constexpr auto fields =
      std::make_tuple(wire::required("runId", &T::run_id),
                      wire::required<wire::ReplyBy<&wire::reconcile_report_to_json, &wire::write_reconcile_report>>(
                          "reconciliation", &T::reconciliation),
                      wire::required<wire::ReplyBy<&commands::handlers::warnings_tree, &wire::write_warnings>>(
                          "diagnostics", &T::diagnostics),
                      wire::required("elapsedMs", &T::elapsed_ms));
};

}  // namespace norvo::records

namespace norvo::commands::handlers {

namespace {

// Shared by the two checks in `cpm_reconcile`, so the caller sees the same text whichever of them
// stops the run.
constexpr const char* kNoDataDate = "project has no data date";

// The share is exact matches over compared early finishes: 45 of 60 gives 75.0. With none compared
// it is set to 100, which avoids dividing zero by zero. `activities_compared` is a separate
// counter and not the divisor used here.
Json reconcile_summary(const cpm::ReconcileReport& r) {
  const double exact_pct = r.early_finish.compared == 0 ? 100.0
                                                        : 100.0 * static_cast<double>(r.early_finish.exact) /
                                                              static_cast<double>(r.early_finish.compared);
  return wire::wire_json(ReconcileSummary{.verdict = r.verdict,
                                          .activities_compared = r.activities_compared,
                                          .early_finish_exact_pct = exact_pct,
                                          .stale_p6_activities = r.stale_p6_activities,
                                          .norvo_finish = r.norvo_project_finish,
                                          .p6_finish = r.p6_project_finish});
}

}  // namespace

// Loads the project, runs the reconciliation, records it and then replies. Unlike the planners it
// reads no configuration or scenario, so the stored schedule alone decides the result.
Result<wire::Reply> cpm_reconcile(Call& call, const Json& args) {
  auto project = core::load_dataset_project(call.service, args);
  if (!project) return project.take_error();
  const int64_t project_id = project->project_id;

  // Needed for the recorded parameters, and also an early stop: without options there is no run.
  // `reconcile_project` is not given them, so the recorded text comes from this separate call on
  // the same schedule and project.
  const std::optional<cpm::CpmOptions> options = cpm::cpm_options_for_project(*project->schedule, project_id);
  if (!options) return Error(kNoDataDate);
  // Can end in three ways: an error, which is passed on; a success holding nothing, which is
  // reported as a missing data date; or a real outcome.
  auto outcome = cpm::reconcile_project(*project->schedule, project_id);
  if (!outcome) return outcome.take_error();
  if (!*outcome) return Error(kNoDataDate);
  // A reference into `outcome`, which therefore has to stay alive and unchanged until the reply is
  // built.
  const cpm::ReconcileOutcome& done = **outcome;

  Json params = wire::wire_json(ReconcileParams{.options = wire::engine_options_text(*options)});
  // The engine name is taken from the result itself, where the planners pass `kEngineVersion`. If
  // recording fails, the comparison is not returned either.
  auto run_id =
      record_run(call.service, RunToRecord{"cpm-reconciliation", project->dataset_id, project_id, done.result.engine,
                                           done.result.elapsed_ms, std::move(params), reconcile_summary(done.report)});
  if (!run_id) return run_id.take_error();

  // `done` is const, so the report and the warnings are copied into the reply, not moved.
  return wire::record_reply(ReconcileReply{.run_id = *run_id,
                                           .reconciliation = done.report,
                                           .diagnostics = done.result.warnings,
                                           .elapsed_ms = done.result.elapsed_ms});
}

}  // namespace norvo::commands::handlers
