/*
 * Reads a compression configuration from JSON and writes a compression result as JSON. Reading
 * rests on a table that ties each wire key to a struct member, with a separate codec that hands
 * the nested edit list to the shared edit reader. Writing is done key by key, so a new member of
 * either struct reaches the wire only once it is added here.
 */
#include "norvo/wire/compression.hpp"

#include <type_traits>

#include "edit_fields.hpp"
#include "norvo/wire/reply_values.hpp"

namespace norvo::wire {

// An edit list inside a configuration record, read by the edit reader with its own texts.
struct EditListCodec {
  // The target is assigned only after every step has succeeded, so a failed read leaves its old
  // contents in place.
  template <ValueSource S>
  static Status read(S& src, std::vector<Edit>& value) {
    // The branch is chosen at compile time, so a source type without peek or skip_value still
    // compiles and fails only when it is read.
    if constexpr (std::is_same_v<S, JsonValueView>) {
      const Json* pending = src.peek();
      if (!pending) return src.fail("expected a sequence of edits");
      auto edits = deserialize_edit(*pending);
      if (!edits) return edits.take_error();
      // deserialize_edit works on the peeked value and not on the source, so the source has to be
      // moved past that value here.
      if (Status st = src.skip_value(); !st) return st;
      value = std::move(*edits);
      return ok_status();
    } else {
      return src.fail("edits are read from command values only");
    }
  }
};

}  // namespace norvo::wire

// Stands between two blocks of the wire namespace because the specialisation must be declared
// before deserialize_compression_config uses it.
template <>
struct norvo::records::Record<norvo::wire::CompressionConfig> {
  using T = norvo::wire::CompressionConfig;
  static constexpr std::string_view name = "CompressionConfig";
  // Every entry goes through defaulted. Most keys are the member name in camel case, but protected
  // is a C++ keyword, so that key maps to protected_codes. The edits and the step limit name a
  // codec of their own.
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

// Copies the finished result; net costs and totals are not recomputed from the parts.
Json compression_result_to_json(const CompressionResult& r) {
  Json o = Json::object();
  Json actions = Json::array();
  for (const auto& a : r.actions) {
    Json row = Json::object();
    json_field_f64(row, "afterDays", a.after_days);
    json_field_f64(row, "beforeDays", a.before_days);
    json_field_string(row, "code", a.code);
    json_field_f64(row, "cost", a.cost);
    json_field_string(row, "detail", a.detail);
    json_field_string(row, "kind", a.kind);
    json_field_string(row, "name", a.name);
    actions.push_back(std::move(row));
  }
  json_field_value(o, "actions", std::move(actions));
  json_field_opt_datetime(o, "achievedFinish", r.achieved_finish);
  json_field_opt_datetime(o, "baseFinish", r.base_finish);
  json_field_bool(o, "costData", r.cost_data);
  Json curve = Json::array();
  // A curve point uses the same key names as the totals below, but for its own number of days
  // saved.
  for (const auto& p : r.curve) {
    Json row = Json::object();
    json_field_f64(row, "daysSaved", p.days_saved);
    json_field_f64(row, "directCost", p.direct_cost);
    json_field_opt_datetime(row, "finish", p.finish);
    json_field_f64(row, "indirectSaving", p.indirect_saving);
    json_field_f64(row, "netCost", p.net_cost);
    curve.push_back(std::move(row));
  }
  json_field_value(o, "curve", std::move(curve));
  json_field_f64(o, "daysSaved", r.days_saved);
  json_field_f64(o, "directCost", r.direct_cost);
  // No key is passed, so the helper sets the name for the edits.
  json_field_edits(o, r.edits);
  json_field_f64(o, "elapsedMs", r.elapsed_ms);
  json_field_u64(o, "evaluations", r.evaluations);
  json_field_f64(o, "indirectSaving", r.indirect_saving);
  json_field_bool(o, "met", r.met);
  json_field_f64(o, "netCost", r.net_cost);
  json_field_scenario_result(o, "result", r.result);
  Json steps = Json::array();
  // Each step has its own cost and the running total, so a reader need not add up the list.
  for (const auto& s : r.steps) {
    Json row = Json::object();
    json_field_f64(row, "cost", s.cost);
    json_field_f64(row, "cumulativeCost", s.cumulative_cost);
    json_field_string(row, "detail", s.detail);
    json_field_opt_datetime(row, "finish", s.finish);
    json_field_f64(row, "gainDays", s.gain_days);
    json_field_string(row, "kind", s.kind);
    json_field_u64(row, "n", s.n);
    steps.push_back(std::move(row));
  }
  json_field_value(o, "steps", std::move(steps));
  json_field_string(o, "stopReason", r.stop_reason);
  json_field_opt_datetime(o, "target", r.target);
  json_field_string_list(o, "warnings", r.warnings);
  return o;
}

}  // namespace norvo::wire
