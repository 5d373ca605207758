/*
 * Reads a list of productivity factors from JSON through one Record table.
 */
#include "norvo/wire/productivity_factor.hpp"

#include "edit_fields.hpp"
#include "norvo/wire/record_writing.hpp"

template <>
struct norvo::records::Record<norvo::wire::ProductivityFactor> {
  using T = norvo::wire::ProductivityFactor;
  static constexpr std::string_view name = "ProductivityFactor";
  // Only scope and factorPct must be given; id, label and enabled are defaulted.
  static constexpr auto fields = std::make_tuple(
      wire::defaulted("id", &T::id), wire::defaulted("label", &T::label), wire::required("scope", &T::scope),
      wire::required("factorPct", &T::factor_pct), wire::defaulted("enabled", &T::enabled));
};

namespace norvo::wire {

// The value is read as a list, so a single factor still has to be wrapped in an array.
Result<std::vector<ProductivityFactor>> deserialize_productivity_factor(const Json& value) {
  return read_wire_value<std::vector<ProductivityFactor>>(value);
}

}  // namespace norvo::wire
