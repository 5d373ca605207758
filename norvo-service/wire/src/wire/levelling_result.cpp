/*
 * Describes the outcome of a levelling run as reply JSON. Two Record tables name the wire members,
 * and the functions at the end hand a result to the generic writer, either as a Json value or
 * straight into a ReplyOut.
 */
#include "norvo/wire/levelling_result.hpp"

#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::records {

template <>
struct Record<wire::LevellingDelay> {
  using T = wire::LevellingDelay;
  static constexpr std::string_view name = "LevellingDelay";
  // The keys stand in alphabetical order here and in LevellingResult, so a new one has its place
  // by name. floatBeforeDays and from are the two that may have no value.
  static constexpr auto fields = std::make_tuple(
      wire::required("code", &T::code), wire::required("delayDays", &T::delay_days),
      wire::optional("floatBeforeDays", &T::float_before_days), wire::optional("from", &T::from),
      wire::required("name", &T::name), wire::required("resource", &T::resource), wire::required("to", &T::to));
};

// "unresolved" lists the first messages only; "unresolvedCount" counts every resource-day given up on.
template <>
struct Record<wire::LevellingResult> {
  using T = wire::LevellingResult;
  static constexpr std::string_view name = "LevellingResult";
  // The two loadings and the scenario result name both a function that builds Json and one that
  // writes to a ReplyOut, and each pair must produce the same shape. The edits name only the
  // building function.
  static constexpr auto fields = std::make_tuple(
      wire::required<wire::ReplyBy<&wire::resource_loading_to_json, &wire::write_resource_loading>>("after", &T::after),
      wire::required<wire::ReplyBy<&wire::resource_loading_to_json, &wire::write_resource_loading>>("before",
                                                                                                    &T::before),
      wire::required("delays", &T::delays), wire::required<wire::ReplyBy<&wire::edits_to_json>>("edits", &T::edits),
      wire::required("elapsedMs", &T::elapsed_ms), wire::required("iterations", &T::iterations),
      wire::required<wire::ReplyBy<&wire::scenario_result_to_json, &wire::write_scenario_result>>("result", &T::result),
      wire::required("unresolved", &T::unresolved), wire::required("unresolvedCount", &T::unresolved_count),
      wire::required("warnings", &T::warnings));
};

}  // namespace norvo::records

namespace norvo::wire {

Json levelling_result_to_json(const LevellingResult& result) { return wire_json(result); }

// The extra member goes to write_reply together with the result, so it is not part of the Record
// table.
void write_levelling_result_with(ReplyOut& out, const LevellingResult& result, const ReplyMember& member) {
  write_reply(out, result, member);
}

}  // namespace norvo::wire
