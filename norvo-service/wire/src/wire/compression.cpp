/*
 * Reads the compression and recovery configurations from JSON and writes their results as replies.
 * Most records are described once by a field table, which the generic reader or writer walks, so
 * the functions around the tables stay thin. The recovery configuration is read by hand instead:
 * it takes its own keys and passes what is left to the compression reader. Each result table
 * stands ahead of the functions that use it, because a template specialisation has to be declared
 * before the first use that would instantiate it.
 */
#include "norvo/wire/compression.hpp"

#include "edit_fields.hpp"
#include "norvo/wire/record_writing.hpp"
#include "norvo/wire/reply_values.hpp"

template <>
struct norvo::records::Record<norvo::wire::CompressionConfig> {
  using T = norvo::wire::CompressionConfig;
  static constexpr std::string_view name = "CompressionConfig";
  // No entry is `required`, and the recovery reader depends on that: it keeps `target` for itself
  // and passes on the other keys, so this table has to read without one. `edits` and `maxSteps`
  // name their codecs because they are not read by the default rule for their member type.
  static constexpr auto fields = std::make_tuple(
      wire::defaulted("target", &T::target), wire::defaulted("daysToSave", &T::days_to_save),
      wire::defaulted("crash", &T::crash), wire::defaulted("crashScope", &T::crash_scope),
      wire::defaulted("maxCrashPct", &T::max_crash_pct), wire::defaulted("crashPremiumPct", &T::crash_premium_pct),
      wire::defaulted("crashCostPerDay", &T::crash_cost_per_day), wire::defaulted("fastTrack", &T::fast_track),
      wire::defaulted("maxOverlapPct", &T::max_overlap_pct),
      wire::defaulted("fastTrackCostPerDay", &T::fast_track_cost_per_day),
      wire::defaulted("protected", &T::protected_codes), wire::defaulted("protectedScope", &T::protected_scope),
      wire::defaulted("indirectCostPerDay", &T::indirect_cost_per_day),
      wire::defaulted<wire::EditListCodec>("edits", &T::edits),
      wire::defaulted<wire::CountCodec>("maxSteps", &T::max_steps));
};

namespace norvo::wire {

Result<CompressionConfig> deserialize_compression_config(const Json& value) {
  return read_wire_record<CompressionConfig>(value);
}

// Uses the same table as the full configuration, but on entries already lifted out of a larger
// object; `Buffered` marks the value as such a set-aside copy, as the edit operations do.
Result<CompressionConfig> deserialize_compression_part(const Json& entries) {
  return read_wire_record<CompressionConfig>(entries, JsonValueView::Copy::Buffered);
}

// Recovery and compression settings share one flat object. From {"target": ..., "budget": 500,
// "crash": true}, `target` and `budget` go into the recovery members, and {"crash": true} is
// collected in `rest` and read as compression settings. A key known to neither also ends up in
// `rest`, so the compression reader decides what happens to it.
Result<RecoveryConfig> deserialize_recovery_config(const Json& value) {
  if (!value.is_object()) return invalid_type(value, "struct RecoveryConfig");
  RecoveryConfig config;
  // Tracks that the key was present, whatever its value, since the member alone cannot tell an
  // absent key from a default.
  bool has_target = false;
  Json rest = Json::object();
  for (const auto& item : value.items()) {
    // Plain names: the lambda below captures them (clang 14 cannot capture structured bindings).
    const auto& key = item.key();
    const auto& member = item.value();
    Status st = ok_status();
    // The type to read is deduced from the field passed in, so one lambda serves members of
    // different types. It cannot return from the outer function, so a failure is left in `st` for
    // the check after the chain, and the field keeps its old value.
    auto take = [&member, &st](auto& field) {
      auto read = read_wire_value<std::decay_t<decltype(field)>>(member);
      if (!read)
        st = read.take_error();
      else
        field = std::move(*read);
    };
    if (key == "target") {
      take(config.target);
      has_target = true;
    } else if (key == "budget")
      take(config.budget);
    else if (key == "overtimePremiumPct")
      take(config.overtime_premium_pct);
    else if (key == "sixDay")
      take(config.six_day);
    else if (key == "tenHour")
      take(config.ten_hour);
    else if (key == "productivityGainPct")
      take(config.productivity_gain_pct);
    else
      rest[key] = member;
    // The first member that fails ends the read, before the missing target or anything in `rest`
    // is considered.
    if (!st) return st.take_error();
  }
  // Placed between the two stages on purpose of error order: a bad recovery member is reported
  // first, then a missing target, then a bad compression entry.
  if (!has_target) return missing_field("target");
  auto compression = deserialize_compression_part(rest);
  if (!compression) return compression.take_error();
  config.compression = std::move(*compression);
  // The key `target` never reaches `rest`, so the nested configuration must not appear to hold
  // one; the value lives in `config.target` alone.
  config.compression.target.reset();
  return config;
}

}  // namespace norvo::wire

namespace norvo::records {

template <>
struct Record<wire::RecoveryStrategy> {
  using T = wire::RecoveryStrategy;
  static constexpr std::string_view name = "RecoveryStrategy";
  // `edits` goes through `edits_to_json` because an edit is a flat object whose keys depend on its
  // operation, which a fixed table cannot express. `milestones` names two functions, one that
  // builds a Json value and one that writes directly, so both reply forms are covered.
  static constexpr auto fields = std::make_tuple(
      wire::required("changes", &T::changes), wire::required("cost", &T::cost),
      wire::required("costKnown", &T::cost_known), wire::required("critical", &T::critical),
      wire::required("daysRecovered", &T::days_recovered), wire::required("description", &T::description),
      wire::required<wire::ReplyBy<&wire::edits_to_json>>("edits", &T::edits), wire::optional("finish", &T::finish),
      wire::required("id", &T::id), wire::required("logicChanges", &T::logic_changes), wire::required("met", &T::met),
      wire::required<wire::ListReplyBy<&wire::scenario_milestone_to_json, &wire::write_scenario_milestone>>(
          "milestones", &T::milestones),
      wire::required("name", &T::name), wire::required("notes", &T::notes), wire::required("rank", &T::rank),
      wire::optional("withinBudget", &T::within_budget));
};

template <>
struct Record<wire::RecoveryResult> {
  using T = wire::RecoveryResult;
  static constexpr std::string_view name = "RecoveryResult";
  // Follows the RecoveryStrategy table, which the elements of `strategies` are written with.
  // `target` is required here, matching the reader above, which refuses a recovery configuration
  // without one.
  static constexpr auto fields = std::make_tuple(
      wire::optional("baseFinish", &T::base_finish), wire::required("daysNeeded", &T::days_needed),
      wire::required("elapsedMs", &T::elapsed_ms), wire::required("engineMatchesP6", &T::engine_matches_p6),
      wire::optional("p6Finish", &T::p6_finish), wire::required("strategies", &T::strategies),
      wire::required("target", &T::target));
};

template <>
struct Record<wire::CompressionAction> {
  using T = wire::CompressionAction;
  static constexpr std::string_view name = "CompressionAction";
  static constexpr auto fields = std::make_tuple(
      wire::required("afterDays", &T::after_days), wire::required("beforeDays", &T::before_days),
      wire::required("code", &T::code), wire::required("cost", &T::cost), wire::required("detail", &T::detail),
      wire::required("kind", &T::kind), wire::required("name", &T::name));
};

template <>
struct Record<wire::CompressionCurvePoint> {
  using T = wire::CompressionCurvePoint;
  static constexpr std::string_view name = "CompressionCurvePoint";
  static constexpr auto fields =
      std::make_tuple(wire::required("daysSaved", &T::days_saved), wire::required("directCost", &T::direct_cost),
                      wire::optional("finish", &T::finish), wire::required("indirectSaving", &T::indirect_saving),
                      wire::required("netCost", &T::net_cost));
};

template <>
struct Record<wire::CompressionStep> {
  using T = wire::CompressionStep;
  static constexpr std::string_view name = "CompressionStep";
  static constexpr auto fields = std::make_tuple(
      wire::required("cost", &T::cost), wire::required("cumulativeCost", &T::cumulative_cost),
      wire::required("detail", &T::detail), wire::optional("finish", &T::finish),
      wire::required("gainDays", &T::gain_days), wire::required("kind", &T::kind), wire::required("n", &T::n));
};

template <>
struct Record<wire::CompressionResult> {
  using T = wire::CompressionResult;
  static constexpr std::string_view name = "CompressionResult";
  // The action, curve point and step tables come first because the lists here are written through
  // them. `target` is optional, unlike in RecoveryResult, since a compression configuration may be
  // given without one.
  static constexpr auto fields = std::make_tuple(
      wire::required("actions", &T::actions), wire::optional("achievedFinish", &T::achieved_finish),
      wire::optional("baseFinish", &T::base_finish), wire::required("costData", &T::cost_data),
      wire::required("curve", &T::curve), wire::required("daysSaved", &T::days_saved),
      wire::required("directCost", &T::direct_cost),
      wire::required<wire::ReplyBy<&wire::edits_to_json>>("edits", &T::edits),
      wire::required("elapsedMs", &T::elapsed_ms), wire::required("evaluations", &T::evaluations),
      wire::required("indirectSaving", &T::indirect_saving), wire::required("met", &T::met),
      wire::required("netCost", &T::net_cost),
      wire::required<wire::ReplyBy<&wire::scenario_result_to_json, &wire::write_scenario_result>>("result", &T::result),
      wire::required("steps", &T::steps), wire::required("stopReason", &T::stop_reason),
      wire::optional("target", &T::target), wire::required("warnings", &T::warnings));
};

}  // namespace norvo::records

namespace norvo::wire {

// The tree form and the direct form below walk the same field table, so a key added or renamed
// there changes in both.
Json recovery_result_to_json(const RecoveryResult& result) { return wire_json(result); }

void write_recovery_result(ReplyOut& out, const RecoveryResult& result) { write_reply(out, result); }

Json compression_result_to_json(const CompressionResult& result) { return wire_json(result); }

void write_compression_result(ReplyOut& out, const CompressionResult& result) { write_reply(out, result); }

}  // namespace norvo::wire
