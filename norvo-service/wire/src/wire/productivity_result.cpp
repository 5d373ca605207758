/*
 * Gives the productivity types their JSON form. The Record specialisations pair JSON keys with
 * member pointers, and the short functions at the end pass a whole value either to wire_json,
 * which returns a tree, or to write_reply, which writes into a ReplyOut. The specialisations must
 * stand before those functions, because a template has to be specialised before the first use that
 * would instantiate it.
 */
#include "norvo/wire/productivity_result.hpp"

#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::records {

template <>
struct Record<wire::ObservedProductivity> {
  using T = wire::ObservedProductivity;
  static constexpr std::string_view name = "ObservedProductivity";
  static constexpr auto fields =
      std::make_tuple(wire::required("completed", &T::completed), wire::required("factorPct", &T::factor_pct));
};

template <>
struct Record<wire::ProductivityGroup> {
  using T = wire::ProductivityGroup;
  static constexpr std::string_view name = "ProductivityGroup";
  // Only observed is declared optional; a group without an observation still has to carry its
  // other members.
  static constexpr auto fields = std::make_tuple(
      wire::required("activities", &T::activities), wire::required("factorPct", &T::factor_pct),
      wire::required("id", &T::id), wire::required("label", &T::label),
      wire::required("labourCostAfter", &T::labour_cost_after),
      wire::required("labourCostBefore", &T::labour_cost_before), wire::optional("observed", &T::observed),
      wire::required("remainingDaysAfter", &T::remaining_days_after),
      wire::required("remainingDaysBefore", &T::remaining_days_before));
};

template <>
struct Record<wire::ProductivityResult> {
  using T = wire::ProductivityResult;
  static constexpr std::string_view name = "ProductivityResult";
  // The edits member is given a tree function alone, while result is given a tree function and a
  // ReplyOut writer. The two functions for result have to describe the same JSON, or the reply
  // would depend on the route taken.
  static constexpr auto fields =
      std::make_tuple(wire::required("costData", &T::cost_data),
                      wire::required<wire::ReplyBy<&wire::edits_to_json>>("edits", &T::edits),
                      wire::required("groups", &T::groups), wire::required("labourCostAfter", &T::labour_cost_after),
                      wire::required("labourCostBefore", &T::labour_cost_before),
                      wire::required<wire::ReplyBy<&wire::scenario_result_to_json, &wire::write_scenario_result>>(
                          "result", &T::result));
};

}  // namespace norvo::records

namespace norvo::wire {

Json observed_productivity_to_json(const ObservedProductivity& observed) { return wire_json(observed); }

Json productivity_result_to_json(const ProductivityResult& result) { return wire_json(result); }

void write_productivity_result(ReplyOut& out, const ProductivityResult& result) { write_reply(out, result); }

}  // namespace norvo::wire
