/*
 * Reads the configuration of a Monte Carlo run from JSON. Each Record table says which keys a type
 * accepts and whether they are required, defaulted or optional, and the two functions at the end
 * start the generic reader on a Distribution or on a whole McConfig. The nested types are
 * described before McConfig, which holds the lists of rules, estimates and risks and the cost
 * settings.
 */
#include "norvo/wire/mc_config.hpp"

#include "edit_fields.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/value_view.hpp"

namespace norvo::records {

template <>
struct Record<wire::UncertaintyRule> {
  using T = wire::UncertaintyRule;
  static constexpr std::string_view name = "UncertaintyRule";
  // The scope, the distribution and all three percentages have to be given, while id, enabled and
  // correlation are defaulted.
  static constexpr auto fields = std::make_tuple(
      wire::defaulted("id", &T::id), wire::defaulted("enabled", &T::enabled), wire::required("scope", &T::scope),
      wire::required("dist", &T::dist), wire::required("minPct", &T::min_pct), wire::required("mlPct", &T::ml_pct),
      wire::required("maxPct", &T::max_pct), wire::defaulted("correlation", &T::correlation));
};

template <>
struct Record<wire::ActivityEstimate> {
  using T = wire::ActivityEstimate;
  static constexpr std::string_view name = "ActivityEstimate";
  // An estimate names one activity and gives its range in days, where a rule gives percentages for
  // a scope. Nothing here is defaulted, so a partial estimate is an error.
  static constexpr auto fields =
      std::make_tuple(wire::required("activity", &T::activity), wire::required("dist", &T::dist),
                      wire::required("minDays", &T::min_days), wire::required("mlDays", &T::ml_days),
                      wire::required("maxDays", &T::max_days));
};

template <>
struct Record<wire::CostRule> {
  using T = wire::CostRule;
  static constexpr std::string_view name = "CostRule";
  // The range keys match those of UncertaintyRule, but the rule is picked by category, and there
  // is no enabled or correlation key.
  static constexpr auto fields =
      std::make_tuple(wire::defaulted("id", &T::id), wire::required("category", &T::category),
                      wire::required("dist", &T::dist), wire::required("minPct", &T::min_pct),
                      wire::required("mlPct", &T::ml_pct), wire::required("maxPct", &T::max_pct));
};

template <>
struct Record<wire::RiskInput> {
  using T = wire::RiskInput;
  static constexpr std::string_view name = "RiskInput";
  // The range in days is required, but the cost range is defaulted, so a risk can be given with a
  // schedule effect alone. Unlike in the rules and estimates, dist is defaulted too.
  static constexpr auto fields = std::make_tuple(
      wire::required("id", &T::id), wire::defaulted("code", &T::code), wire::required("title", &T::title),
      wire::required("probability", &T::probability), wire::defaulted("dist", &T::dist),
      wire::required("minDays", &T::min_days), wire::required("mlDays", &T::ml_days),
      wire::required("maxDays", &T::max_days), wire::required("activities", &T::activities),
      wire::defaulted("opportunity", &T::opportunity), wire::defaulted("costMin", &T::cost_min),
      wire::defaulted("costMl", &T::cost_ml), wire::defaulted("costMax", &T::cost_max));
};

template <>
struct Record<wire::CostConfig> {
  using T = wire::CostConfig;
  static constexpr std::string_view name = "CostConfig";
  // No key is required, so an empty object is enough to turn up as a cost configuration. Only
  // budget is optional, which keeps "no budget" apart from a budget of 0.
  static constexpr auto fields = std::make_tuple(
      wire::defaulted("rules", &T::rules), wire::defaulted("labourScalesWithDuration", &T::labour_scales_with_duration),
      wire::defaulted("indirectPerDay", &T::indirect_per_day),
      wire::defaulted("escalationPctPerYear", &T::escalation_pct_per_year), wire::optional("budget", &T::budget));
};

template <>
struct Record<wire::McConfig> {
  using T = wire::McConfig;
  static constexpr std::string_view name = "McConfig";
  // The number of iterations is the single required key. The edits go through EditListCodec
  // instead of the plain list reading used for rules, estimates and risks.
  static constexpr auto fields =
      std::make_tuple(wire::required("iterations", &T::iterations), wire::optional("seed", &T::seed),
                      wire::defaulted("threads", &T::threads), wire::defaulted("rules", &T::rules),
                      wire::defaulted("estimates", &T::estimates), wire::defaulted("risks", &T::risks),
                      wire::defaulted<wire::EditListCodec>("edits", &T::edits), wire::optional("target", &T::target),
                      wire::optional("cost", &T::cost));
};

}  // namespace norvo::records

namespace norvo::wire {

Result<Distribution> deserialize_distribution(const Json& value) { return read_wire_value<Distribution>(value); }

Result<McConfig> deserialize_mc_config(const Json& value) { return read_wire_record<McConfig>(value); }

}  // namespace norvo::wire
