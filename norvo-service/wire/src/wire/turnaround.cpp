/*
 * Reads the configuration of a turnaround run from JSON and writes the risk figures and the full
 * result back as JSON. The input side consists of the config with its nested resource and
 * emergent-work records, and it returns a Result so that bad input is reported to the caller. The
 * output side has tables for risk, shifts, phases and milestones ahead of the result table. Edits
 * appear on both sides but by different means: EditListCodec in the config and edits_to_json in
 * the result.
 */
#include "norvo/wire/turnaround.hpp"

#include "edit_fields.hpp"
#include "norvo/wire/record_writing.hpp"
#include "norvo/wire/reply_values.hpp"

namespace norvo::wire {

// The three uncertainty percentages: "an array of length 3"; a longer list names its length.
struct UncertaintyCodec {
  // Adds one check in front of the ordinary optional array codec. An array of 4 numbers fails here
  // with a message that names the length 4, while an array of 2 passes this check and is left to
  // the array codec to judge.
  template <ValueSource S>
  static Status read(S& src, std::optional<std::array<double, 3>>& value) {
    // The check needs peek(), so it is compiled only for JsonValueView; for another source type
    // the branch is discarded and that source need not offer such a call.
    if constexpr (std::is_same_v<S, JsonValueView>) {
      // Looks at the value without taking it, since read_optional still has to read it below. The
      // pointer may be null, hence the test before it is used.
      const Json* pending = src.peek();
      if (pending && pending->is_array() && pending->size() > 3)
        return src.fail(json::invalid_length_message(pending->size(), "fewer elements in array"));
    }
    // Values that are not arrays also arrive here, so an absent or mistyped value is handled as
    // for other optional members.
    return records::read_optional<WireCodec<std::array<double, 3>>>(src, value);
  }
};

}  // namespace norvo::wire

template <>
struct norvo::records::Record<norvo::wire::CriticalResource> {
  using T = norvo::wire::CriticalResource;
  static constexpr std::string_view name = "CriticalResource";
  // Both members are required, so a critical resource cannot be given without its daily limit.
  static constexpr auto fields =
      std::make_tuple(wire::required("resourceId", &T::resource_id), wire::required("limitPerDay", &T::limit_per_day));
};

template <>
struct norvo::records::Record<norvo::wire::Emergent> {
  using T = norvo::wire::Emergent;
  static constexpr std::string_view name = "Emergent";
  // The scope, the probability and the three-point range are all required. The entries do not
  // compare minPct, mlPct and maxPct with one another, so their order is not enforced by this
  // table.
  static constexpr auto fields =
      std::make_tuple(wire::required("scope", &T::scope), wire::required("probabilityPct", &T::probability_pct),
                      wire::required("minPct", &T::min_pct), wire::required("mlPct", &T::ml_pct),
                      wire::required("maxPct", &T::max_pct));
};

template <>
struct norvo::records::Record<norvo::wire::TurnaroundConfig> {
  using T = norvo::wire::TurnaroundConfig;
  static constexpr std::string_view name = "TurnaroundConfig";
  // All entries are defaulted, so the top level of the config has no required key, although the
  // nested records do. Three members name a codec explicitly: uncertainty for its length check,
  // iterations for a count, and edits for the edit list.
  static constexpr auto fields =
      std::make_tuple(wire::defaulted("windowStart", &T::window_start), wire::defaulted("windowEnd", &T::window_end),
                      wire::defaulted("shift", &T::shift), wire::defaulted("emergent", &T::emergent),
                      wire::defaulted<wire::UncertaintyCodec>("uncertainty", &T::uncertainty),
                      wire::defaulted("criticalResource", &T::critical_resource),
                      wire::defaulted("productionLossPerHour", &T::production_loss_per_hour),
                      wire::defaulted<wire::CountCodec>("iterations", &T::iterations),
                      wire::defaulted("seed", &T::seed), wire::defaulted<wire::EditListCodec>("edits", &T::edits));
};

namespace norvo::wire {

// Reports a failed read in the Result, so the caller must check it before using the config; no
// default config is substituted here.
Result<TurnaroundConfig> deserialize_turnaround_config(const Json& value) {
  return read_wire_record<TurnaroundConfig>(value);
}

}  // namespace norvo::wire

namespace norvo::records {

template <>
struct Record<wire::TurnaroundRisk> {
  using T = wire::TurnaroundRisk;
  static constexpr std::string_view name = "TurnaroundRisk";
  // Only onTimePct is optional. The p50 and p80 points appear both on their own and as hours,
  // under p50Hours and p80Hours, whereas p10 and p90 have no such second entry.
  static constexpr auto fields = std::make_tuple(
      wire::required("converged", &T::converged), wire::required("emergentActivities", &T::emergent_activities),
      wire::required("expectedLoss", &T::expected_loss),
      wire::required("expectedOverrunHours", &T::expected_overrun_hours), wire::required("iterations", &T::iterations),
      wire::optional("onTimePct", &T::on_time_pct), wire::required("p10", &T::p10), wire::required("p50", &T::p50),
      wire::required("p50Hours", &T::p50_hours), wire::required("p80", &T::p80),
      wire::required("p80Hours", &T::p80_hours), wire::required("p80Loss", &T::p80_loss),
      wire::required("p90", &T::p90), wire::required("percentiles", &T::percentiles));
};

template <>
struct Record<wire::ShiftRow> {
  using T = wire::ShiftRow;
  static constexpr std::string_view name = "ShiftRow";
  // The start of a shift is required, so a row can be placed in time even when its counts are
  // zero.
  static constexpr auto fields =
      std::make_tuple(wire::required("critical", &T::critical), wire::required("finishing", &T::finishing),
                      wire::required("milestones", &T::milestones), wire::required("start", &T::start),
                      wire::required("working", &T::working));
};

template <>
struct Record<wire::PhaseRow> {
  using T = wire::PhaseRow;
  static constexpr std::string_view name = "PhaseRow";
  // The start and finish are optional but hours is required, so a phase without dates still has to
  // supply a figure for its length.
  static constexpr auto fields =
      std::make_tuple(wire::required("activities", &T::activities), wire::required("critical", &T::critical),
                      wire::optional("finish", &T::finish), wire::required("hours", &T::hours),
                      wire::optional("start", &T::start), wire::required("wbs", &T::wbs));
};

template <>
struct Record<wire::TurnaroundMilestone> {
  using T = wire::TurnaroundMilestone;
  static constexpr std::string_view name = "TurnaroundMilestone";
  // The date, the offset from the start and the p80 value are optional separately; a client must
  // test them one by one.
  static constexpr auto fields = std::make_tuple(wire::required("code", &T::code), wire::optional("date", &T::date),
                                                 wire::optional("hoursFromStart", &T::hours_from_start),
                                                 wire::required("name", &T::name), wire::optional("p80", &T::p80));
};

template <>
struct Record<wire::TurnaroundResult> {
  using T = wire::TurnaroundResult;
  static constexpr std::string_view name = "TurnaroundResult";
  // The windowStart is required while windowEnd, windowHours and overrunHours are optional, yet
  // overrunCost is required and has to hold a number without them. The embedded scenario result
  // names both its tree function and its ReplyOut writer, whereas edits names a tree function
  // alone.
  static constexpr auto fields = std::make_tuple(
      wire::optional("currentFinish", &T::current_finish), wire::required("currentHours", &T::current_hours),
      wire::required("downtimeCost", &T::downtime_cost),
      wire::required<wire::ReplyBy<&wire::edits_to_json>>("edits", &T::edits),
      wire::required("elapsedMs", &T::elapsed_ms), wire::optional("levelling", &T::levelling),
      wire::required("milestones", &T::milestones), wire::required("overrunCost", &T::overrun_cost),
      wire::optional("overrunHours", &T::overrun_hours), wire::required("phases", &T::phases),
      wire::optional("planFinish", &T::plan_finish), wire::required("planHours", &T::plan_hours),
      wire::required<wire::ReplyBy<&wire::scenario_result_to_json, &wire::write_scenario_result>>("result", &T::result),
      wire::optional("risked", &T::risked), wire::required("shiftLabel", &T::shift_label),
      wire::required("shifts", &T::shifts), wire::required("warnings", &T::warnings),
      wire::optional("windowEnd", &T::window_end), wire::optional("windowHours", &T::window_hours),
      wire::required("windowStart", &T::window_start));
};

}  // namespace norvo::records

namespace norvo::wire {

// Gives the risk record on its own as a tree; unlike the full result, it has no direct writer
// here.
Json turnaround_risk_to_json(const TurnaroundRisk& risk) { return wire_json(risk); }

Json turnaround_result_to_json(const TurnaroundResult& result) { return wire_json(result); }

// Uses the same table as turnaround_result_to_json, so a member added there shows up in both forms
// without further work here.
void write_turnaround_result(ReplyOut& out, const TurnaroundResult& result) { write_reply(out, result); }

}  // namespace norvo::wire
