/*
 * Maps the delay analysis result to its JSON reply. Each record pairs JSON keys with struct
 * fields, and the result's record takes in the event and milestone rows as lists. The two
 * functions at the end hand the same result to the wire layer, one to get a Json value and the
 * other to write to a reply. A key renamed here changes what clients of the reply read.
 */
#include "norvo/planning/delay_analysis_json.hpp"

#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"
#include "norvo/wire/reply_values.hpp"
#include "norvo/wire/scenario_result.hpp"

namespace norvo::planning {
namespace {

// `byEvent` and `byParty` are keyed by the events' ids and parties: objects of numbers, not records.
using DaysByKey = wire::ReplyBy<&wire::json_object_from_f64_map>;

}  // namespace
}  // namespace norvo::planning

namespace norvo::records {

// The optional keys are figures the analysis can leave unset, such as available float when no
// target has one. Input days are required because they are always computed, as 0 when no edit adds
// any.
template <>
struct Record<planning::DelayEventRun> {
  using T = planning::DelayEventRun;
  static constexpr std::string_view name = "DelayEventRun";
  static constexpr auto fields = std::make_tuple(
      wire::required("id", &T::id), wire::required("name", &T::name), wire::required("party", &T::party),
      wire::required("edits", &T::edits), wire::required("failed", &T::failed),
      wire::required("inputDays", &T::input_days), wire::optional("availableFloatDays", &T::available_float_days),
      wire::optional("isolatedDays", &T::isolated_days), wire::optional("incrementalDays", &T::incremental_days),
      wire::optional("cumulativeDays", &T::cumulative_days), wire::optional("absorbedDays", &T::absorbed_days),
      wire::required("milestonesDelayed", &T::milestones_delayed), wire::required("criticalAfter", &T::critical_after));
};

// The combined date and days stay unset when the combined run has no row for the milestone's code.
// The map by event is required but may be empty, as only slips above a small threshold enter it.
template <>
struct Record<planning::DelayMilestone> {
  using T = planning::DelayMilestone;
  static constexpr std::string_view name = "DelayMilestone";
  static constexpr auto fields = std::make_tuple(
      wire::required("code", &T::code), wire::required("name", &T::name), wire::optional("base", &T::base),
      wire::optional("combined", &T::combined), wire::optional("combinedDays", &T::combined_days),
      wire::required<planning::DaysByKey>("byEvent", &T::by_event));
};

// The combined scenario names its own pair of functions, one to convert and one to write, so a
// change to its shape must be made in both. Specializations like these must be declared before any
// use that would instantiate them, hence their place ahead of the functions below.
template <>
struct Record<planning::DelayAnalysisResult> {
  using T = planning::DelayAnalysisResult;
  static constexpr std::string_view name = "DelayAnalysisResult";
  static constexpr auto fields = std::make_tuple(
      wire::optional("baseFinish", &T::base_finish), wire::optional("p6Finish", &T::p6_finish),
      wire::required("engineMatchesP6", &T::engine_matches_p6), wire::optional("combinedFinish", &T::combined_finish),
      wire::optional("combinedDays", &T::combined_days), wire::required("sumIsolatedDays", &T::sum_isolated_days),
      wire::required("interactionDays", &T::interaction_days),
      wire::required<planning::DaysByKey>("byParty", &T::by_party), wire::required("events", &T::events),
      wire::required("milestones", &T::milestones),
      wire::required<wire::ReplyBy<&wire::scenario_result_to_json, &wire::write_scenario_result>>("combined",
                                                                                                  &T::combined),
      wire::required("ungroupedEdits", &T::ungrouped_edits), wire::required("runs", &T::runs),
      wire::required("elapsedMs", &T::elapsed_ms));
};

}  // namespace norvo::records

namespace norvo::planning {

Json delay_analysis_to_json(const DelayAnalysisResult& result) { return wire::wire_json(result); }

void write_delay_analysis(wire::ReplyOut& out, const DelayAnalysisResult& result) { wire::write_reply(out, result); }

}  // namespace norvo::planning
