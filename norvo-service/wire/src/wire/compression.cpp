#include "norvo/wire/compression.hpp"

#include "edit_fields.hpp"
#include "norvo/wire/reply_values.hpp"

template <>
struct norvo::records::Record<norvo::wire::CompressionConfig> {
  using T = norvo::wire::CompressionConfig;
  static constexpr std::string_view name = "CompressionConfig";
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

Result<CompressionConfig> deserialize_compression_part(const Json& entries) {
  return read_wire_record<CompressionConfig>(entries, JsonValueView::Copy::Buffered);
}

Result<RecoveryConfig> deserialize_recovery_config(const Json& value) {
  if (!value.is_object()) return invalid_type(value, "struct RecoveryConfig");
  RecoveryConfig config;
  bool has_target = false;
  Json rest = Json::object();
  for (const auto& item : value.items()) {
    // Plain names: the lambda below captures them (clang 14 cannot capture structured bindings).
    const auto& key = item.key();
    const auto& member = item.value();
    Status st = ok_status();
    auto take = [&member, &st](auto& field) {
      auto read = read_wire_value<std::decay_t<decltype(field)>>(member);
      if (!read) st = read.take_error();
      else field = std::move(*read);
    };
    if (key == "target") {
      take(config.target);
      has_target = true;
    } else if (key == "budget") take(config.budget);
    else if (key == "overtimePremiumPct") take(config.overtime_premium_pct);
    else if (key == "sixDay") take(config.six_day);
    else if (key == "tenHour") take(config.ten_hour);
    else if (key == "productivityGainPct") take(config.productivity_gain_pct);
    else rest[key] = member;
    if (!st) return st.take_error();
  }
  if (!has_target) return missing_field("target");
  auto compression = deserialize_compression_part(rest);
  if (!compression) return compression.take_error();
  config.compression = std::move(*compression);
  config.compression.target.reset();
  return config;
}

Json recovery_result_to_json(const RecoveryResult& r) {
  Json o = Json::object();
  json_field_opt_datetime(o, "baseFinish", r.base_finish);
  json_field_f64(o, "daysNeeded", r.days_needed);
  json_field_f64(o, "elapsedMs", r.elapsed_ms);
  json_field_bool(o, "engineMatchesP6", r.engine_matches_p6);
  json_field_opt_datetime(o, "p6Finish", r.p6_finish);
  Json strategies = Json::array();
  for (const auto& s : r.strategies) {
    Json row = Json::object();
    json_field_u64(row, "changes", s.changes);
    json_field_f64(row, "cost", s.cost);
    json_field_bool(row, "costKnown", s.cost_known);
    json_field_u64(row, "critical", s.critical);
    json_field_f64(row, "daysRecovered", s.days_recovered);
    json_field_string(row, "description", s.description);
    json_field_edits(row, s.edits);
    json_field_opt_datetime(row, "finish", s.finish);
    json_field_string(row, "id", s.id);
    json_field_u64(row, "logicChanges", s.logic_changes);
    json_field_bool(row, "met", s.met);
    Json milestones = Json::array();
    for (const auto& m : s.milestones) milestones.push_back(scenario_milestone_to_json(m));
    json_field_value(row, "milestones", std::move(milestones));
    json_field_string(row, "name", s.name);
    json_field_string_list(row, "notes", s.notes);
    json_field_u64(row, "rank", s.rank);
    json_field_opt_bool(row, "withinBudget", s.within_budget);
    strategies.push_back(std::move(row));
  }
  json_field_value(o, "strategies", std::move(strategies));
  json_field_datetime(o, "target", r.target);
  return o;
}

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
  json_field_edits(o, r.edits);
  json_field_f64(o, "elapsedMs", r.elapsed_ms);
  json_field_u64(o, "evaluations", r.evaluations);
  json_field_f64(o, "indirectSaving", r.indirect_saving);
  json_field_bool(o, "met", r.met);
  json_field_f64(o, "netCost", r.net_cost);
  json_field_scenario_result(o, "result", r.result);
  Json steps = Json::array();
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
