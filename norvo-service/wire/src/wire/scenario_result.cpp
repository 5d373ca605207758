/*
 * Turns the outcome of a scenario run into JSON, as a tree or as directly written text. Milestones
 * and the result have Record tables, while the outcomes, comparison and diagnostics are delegated
 * to functions that belong to those types. The result functions are also named in other records
 * that embed a ScenarioResult, so a change to its table reaches those replies too.
 */
#include "norvo/wire/scenario_result.hpp"

#include "norvo/wire/compare_json.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"
#include "norvo/wire/reply_values.hpp"
#include "norvo/wire/schedule_summary_json.hpp"

namespace norvo::wire {
namespace {

// Gives the tree form of a warning list a name with a single signature, which can then be passed
// as a template argument in the table below.
Json diagnostics_to_json(const std::vector<cpm::CpmWarning>& warnings) { return warning_to_json(warnings); }

}  // namespace
}  // namespace norvo::wire

namespace norvo::records {

template <>
struct Record<wire::ScenarioMilestone> {
  using T = wire::ScenarioMilestone;
  static constexpr std::string_view name = "ScenarioMilestone";
  // Both sides of the comparison are optional, as are the delta and the floats, so a milestone may
  // appear with only its code and name certain.
  static constexpr auto fields =
      std::make_tuple(wire::required("code", &T::code), wire::required("name", &T::name),
                      wire::optional("base", &T::base), wire::optional("scenario", &T::scenario),
                      wire::optional("deltaDays", &T::delta_days), wire::optional("baseFloatDays", &T::base_float_days),
                      wire::optional("scenarioFloatDays", &T::scenario_float_days));
};

template <>
struct Record<wire::ScenarioResult> {
  using T = wire::ScenarioResult;
  static constexpr std::string_view name = "ScenarioResult";
  // The three ReplyBy entries name a tree function first and a ReplyOut writer second. The two
  // members of such a pair must agree on the JSON they produce, since scenario_result_to_json and
  // write_scenario_result are both served by this table.
  static constexpr auto fields = std::make_tuple(
      wire::optional("dataDate", &T::data_date), wire::optional("p6Finish", &T::p6_finish),
      wire::optional("baseFinish", &T::base_finish), wire::optional("scenarioFinish", &T::scenario_finish),
      wire::optional("finishDeltaDays", &T::finish_delta_days),
      wire::required("engineMatchesP6", &T::engine_matches_p6), wire::required("baseCritical", &T::base_critical),
      wire::required("scenarioCritical", &T::scenario_critical),
      wire::required<wire::ReplyBy<&wire::edit_outcomes_to_json, &wire::write_edit_outcomes>>("outcomes", &T::outcomes),
      wire::required("editsApplied", &T::edits_applied), wire::required("editsFailed", &T::edits_failed),
      wire::required("milestones", &T::milestones),
      wire::required<wire::ReplyBy<&wire::compare_result_to_json, &wire::write_compare_result>>("comparison",
                                                                                                &T::comparison),
      wire::required<wire::ReplyBy<&wire::diagnostics_to_json, &wire::write_warnings>>("diagnostics", &T::diagnostics),
      wire::required("elapsedMs", &T::elapsed_ms));
};

}  // namespace norvo::records

namespace norvo::wire {

Json scenario_milestone_to_json(const ScenarioMilestone& m) { return wire_json(m); }

void write_scenario_milestone(ReplyOut& out, const ScenarioMilestone& m) { write_reply(out, m); }

Json scenario_result_to_json(const ScenarioResult& r) { return wire_json(r); }

void write_scenario_result(ReplyOut& out, const ScenarioResult& r) { write_reply(out, r); }

}  // namespace norvo::wire
