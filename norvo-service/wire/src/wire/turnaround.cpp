#include "norvo/wire/turnaround.hpp"

#include "edit_fields.hpp"
#include "norvo/wire/reply_values.hpp"

namespace norvo::wire {

// The three uncertainty percentages: "an array of length 3"; a longer list names its length.
struct UncertaintyCodec {
  template <ValueSource S>
  static Status read(S& src, std::optional<std::array<double, 3>>& value) {
    if constexpr (std::is_same_v<S, JsonValueView>) {
      const Json* pending = src.peek();
      if (pending && pending->is_array() && pending->size() > 3)
        return src.fail(json::invalid_length_message(pending->size(), "fewer elements in array"));
    }
    return records::read_optional<WireCodec<std::array<double, 3>>>(src, value);
  }
};

}  // namespace norvo::wire

template <>
struct norvo::records::Record<norvo::wire::CriticalResource> {
  using T = norvo::wire::CriticalResource;
  static constexpr std::string_view name = "CriticalResource";
  static constexpr auto fields =
      std::make_tuple(wire::required("resourceId", &T::resource_id), wire::required("limitPerDay", &T::limit_per_day));
};

template <>
struct norvo::records::Record<norvo::wire::Emergent> {
  using T = norvo::wire::Emergent;
  static constexpr std::string_view name = "Emergent";
  static constexpr auto fields =
      std::make_tuple(wire::required("scope", &T::scope), wire::required("probabilityPct", &T::probability_pct),
                      wire::required("minPct", &T::min_pct), wire::required("mlPct", &T::ml_pct),
                      wire::required("maxPct", &T::max_pct));
};

template <>
struct norvo::records::Record<norvo::wire::TurnaroundConfig> {
  using T = norvo::wire::TurnaroundConfig;
  static constexpr std::string_view name = "TurnaroundConfig";
  static constexpr auto fields = std::make_tuple(
      wire::defaulted("windowStart", &T::window_start), wire::defaulted("windowEnd", &T::window_end),
      wire::defaulted("shift", &T::shift), wire::defaulted("emergent", &T::emergent),
      wire::defaulted<wire::UncertaintyCodec>("uncertainty", &T::uncertainty), wire::defaulted("criticalResource", &T::critical_resource),
      wire::defaulted("productionLossPerHour", &T::production_loss_per_hour),
      wire::defaulted<wire::CountCodec>("iterations", &T::iterations), wire::defaulted("seed", &T::seed),
      wire::defaulted<wire::EditListCodec>("edits", &T::edits));
};

namespace norvo::wire {

Result<TurnaroundConfig> deserialize_turnaround_config(const Json& value) {
  return read_wire_record<TurnaroundConfig>(value);
}

Json turnaround_risk_to_json(const TurnaroundRisk& r) {
  Json o = Json::object();
  json_field_bool(o, "converged", r.converged);
  json_field_u64(o, "emergentActivities", r.emergent_activities);
  json_field_f64(o, "expectedLoss", r.expected_loss);
  json_field_f64(o, "expectedOverrunHours", r.expected_overrun_hours);
  json_field_u64(o, "iterations", r.iterations);
  json_field_opt_f64(o, "onTimePct", r.on_time_pct);
  json_field_datetime(o, "p10", r.p10);
  json_field_datetime(o, "p50", r.p50);
  json_field_f64(o, "p50Hours", r.p50_hours);
  json_field_datetime(o, "p80", r.p80);
  json_field_f64(o, "p80Hours", r.p80_hours);
  json_field_f64(o, "p80Loss", r.p80_loss);
  json_field_datetime(o, "p90", r.p90);
  json_field_datetime_list(o, "percentiles", r.percentiles);
  return o;
}

namespace {

Json shift_row_to_json(const ShiftRow& row) {
  Json o = Json::object();
  json_field_u64(o, "critical", row.critical);
  json_field_u64(o, "finishing", row.finishing);
  json_field_string_list(o, "milestones", row.milestones);
  json_field_datetime(o, "start", row.start);
  json_field_u64(o, "working", row.working);
  return o;
}

Json phase_row_to_json(const PhaseRow& row) {
  Json o = Json::object();
  json_field_u64(o, "activities", row.activities);
  json_field_u64(o, "critical", row.critical);
  json_field_opt_datetime(o, "finish", row.finish);
  json_field_f64(o, "hours", row.hours);
  json_field_opt_datetime(o, "start", row.start);
  json_field_string(o, "wbs", row.wbs);
  return o;
}

Json milestone_to_json(const TurnaroundMilestone& m) {
  Json o = Json::object();
  json_field_string(o, "code", m.code);
  json_field_opt_datetime(o, "date", m.date);
  json_field_opt_f64(o, "hoursFromStart", m.hours_from_start);
  json_field_string(o, "name", m.name);
  json_field_opt_datetime(o, "p80", m.p80);
  return o;
}

template <class T, class F>
Json rows_to_json(const std::vector<T>& rows, F&& write) {
  Json list = Json::array();
  for (const auto& row : rows) list.push_back(write(row));
  return list;
}

}  // namespace

Json turnaround_result_to_json(const TurnaroundResult& r) {
  Json o = Json::object();
  json_field_opt_datetime(o, "currentFinish", r.current_finish);
  json_field_f64(o, "currentHours", r.current_hours);
  json_field_f64(o, "downtimeCost", r.downtime_cost);
  json_field_edits(o, r.edits);
  json_field_f64(o, "elapsedMs", r.elapsed_ms);
  json_field_opt_string(o, "levelling", r.levelling);
  json_field_value(o, "milestones", rows_to_json(r.milestones, milestone_to_json));
  json_field_f64(o, "overrunCost", r.overrun_cost);
  json_field_opt_f64(o, "overrunHours", r.overrun_hours);
  json_field_value(o, "phases", rows_to_json(r.phases, phase_row_to_json));
  json_field_opt_datetime(o, "planFinish", r.plan_finish);
  json_field_f64(o, "planHours", r.plan_hours);
  json_field_scenario_result(o, "result", r.result);
  json_field_value(o, "risked", r.risked ? turnaround_risk_to_json(*r.risked) : Json());
  json_field_string(o, "shiftLabel", r.shift_label);
  json_field_value(o, "shifts", rows_to_json(r.shifts, shift_row_to_json));
  json_field_string_list(o, "warnings", r.warnings);
  json_field_opt_datetime(o, "windowEnd", r.window_end);
  json_field_opt_f64(o, "windowHours", r.window_hours);
  json_field_datetime(o, "windowStart", r.window_start);
  return o;
}

}  // namespace norvo::wire
