// delay_analysis: the delay events of an edit list measured on one project, from the arguments or from
// a saved scenario.
#include "handlers.hpp"
#include "norvo/commands/args.hpp"
#include "norvo/core/labels.hpp"
#include "norvo/core/prepare.hpp"
#include "norvo/core/runs.hpp"
#include "norvo/core/service.hpp"
#include "norvo/core/store.hpp"
#include "norvo/planning/delay_analysis.hpp"
#include "norvo/planning/delay_analysis_json.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"
#include "scenario_input.hpp"

namespace norvo::commands::handlers {

namespace {

// What a delay analysis leaves on its saved scenario and its recorded run.
struct DelaySummary {
  uint64_t events = 0;
  // Optional, as the analysis may have no combined figure. The isolated sum and the interaction
  // beside it are plain numbers and start at 0.
  std::optional<double> combined_days;
  double sum_isolated_days = 0;
  double interaction_days = 0;
  std::map<std::string, double> by_party;
  std::optional<LocalDateTime> finish;
  std::optional<double> delta_days;  // the combined days again, under the name scenario summaries use
  std::string ran_at;
};

}  // namespace
}  // namespace norvo::commands::handlers

namespace norvo::records {

template <>
struct Record<commands::handlers::DelaySummary> {
  using T = commands::handlers::DelaySummary;
  static constexpr std::string_view name = "DelaySummary";
  // combinedDays and deltaDays carry the same figure under two keys, so code that reads scenario
  // summaries in general finds it without knowing about delay analyses. Keep both when changing
  // either.
  static constexpr auto fields = std::make_tuple(
      wire::required("events", &T::events), wire::required("combinedDays", &T::combined_days),
      wire::required("sumIsolatedDays", &T::sum_isolated_days), wire::required("interactionDays", &T::interaction_days),
      wire::required<wire::TextKeyedMap>("byParty", &T::by_party), wire::required("finish", &T::finish),
      wire::required("deltaDays", &T::delta_days), wire::required("ranAt", &T::ran_at));
};

}  // namespace norvo::records

namespace norvo::commands::handlers {

namespace {

// Reduces the full result to totals: the events themselves are left out and only their number is
// kept. The time is taken when the summary is built, which is after the analysis has finished.
Json delay_summary(const planning::DelayAnalysisResult& r) {
  return wire::wire_json(DelaySummary{.events = r.events.size(),
                                      .combined_days = r.combined_days,
                                      .sum_isolated_days = r.sum_isolated_days,
                                      .interaction_days = r.interaction_days,
                                      .by_party = r.by_party,
                                      .finish = r.combined_finish,
                                      .delta_days = r.combined_days,
                                      .ran_at = base::now_text()});
}

}  // namespace

// Takes the edits and events from the input, runs them against the prepared schedule, writes the
// reply and then records the run. The input is read first because it supplies the dataset and
// project ids for everything that follows.
Result<wire::Reply> delay_analysis(Call& call, const Json& args) {
  core::Service& service = call.service;
  auto input = read_scenario_input(service, args, "Delay analysis");
  if (!input) return input.take_error();
  // A reference into input, which is also handed to finish_scenario_run below, so input must
  // outlive both uses and must not be moved from.
  const wire::EditsAndEvents& lists = input->lists;
  auto prepared = core::prepare_run_schedule(service, input->dataset_id, input->project_id);
  if (!prepared) return prepared.take_error();
  const std::string base_label = core::run_label(service, input->dataset_id, input->project_id);
  auto result = planning::run_delay_analysis(**prepared, input->project_id, lists.edits, lists.events, base_label);
  if (!result) return result.take_error();
  // Built before the run is recorded because finish_scenario_run takes the reply along with the
  // summary and the edit list.
  wire::Reply reply = wire::written_reply<&planning::write_delay_analysis>(*result);
  // A run that cannot be recorded fails the whole command: the caller gets that error even though
  // the analysis itself succeeded.
  if (Status st =
          finish_scenario_run(service, args, *input, "delay-impact", result->elapsed_ms,
                              wire::edits_and_events_to_json(lists.edits, lists.events), delay_summary(*result), reply);
      !st)
    return st.take_error();
  return reply;
}

}  // namespace norvo::commands::handlers
