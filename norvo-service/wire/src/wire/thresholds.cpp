/*
 * Reads and writes the health check thresholds through one Record table, and picks them out of the
 * settings document. Reading reports failure through Result, while the settings lookup falls back
 * to a default Thresholds instead, so its caller always gets a usable value.
 */
#include "norvo/wire/thresholds.hpp"

#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"

template <>
struct norvo::records::Record<norvo::wire::Thresholds> {
  using T = norvo::wire::Thresholds;
  static constexpr std::string_view name = "Thresholds";
  // Every entry is declared defaulted, unlike the required entries of reply records; the starting
  // values belong to the Thresholds type and are not repeated here.
  static constexpr auto fields = std::make_tuple(
      wire::defaulted("logicPct", &T::logic_pct), wire::defaulted("leadsMax", &T::leads_max),
      wire::defaulted("lagsPct", &T::lags_pct), wire::defaulted("fsPct", &T::fs_pct),
      wire::defaulted("hardConstraintsPct", &T::hard_constraints_pct),
      wire::defaulted("highFloatDays", &T::high_float_days), wire::defaulted("highFloatPct", &T::high_float_pct),
      wire::defaulted("highDurationDays", &T::high_duration_days),
      wire::defaulted("highDurationPct", &T::high_duration_pct), wire::defaulted("missedPct", &T::missed_pct),
      wire::defaulted("cpliMin", &T::cpli_min), wire::defaulted("beiMin", &T::bei_min),
      wire::defaulted("longLagDays", &T::long_lag_days),
      wire::defaulted("criticalPathTestDelayDays", &T::critical_path_test_delay_days),
      wire::defaulted("resourcesScored", &T::resources_scored));
};

namespace norvo::wire {

Result<Thresholds> deserialize_thresholds(const Json& value) { return read_wire_record<Thresholds>(value); }

Json thresholds_to_json(const Thresholds& thresholds) { return wire_json(thresholds); }

void write_thresholds(ReplyOut& out, const Thresholds& thresholds) { write_reply(out, thresholds); }

// Looks under "health". A document that is not an object, or one without that key, gives the
// defaults.
Thresholds thresholds_from_settings(const Json& settings_document) {
  if (!settings_document.is_object()) return Thresholds{};
  const auto it = settings_document.find("health");
  if (it == settings_document.end()) return Thresholds{};
  auto read = deserialize_thresholds(*it);
  // The fallback is all or nothing: if the read fails on one threshold, the values that were fine
  // are dropped too and a default Thresholds is returned.
  return read.ok() ? *read : Thresholds{};
}

}  // namespace norvo::wire
