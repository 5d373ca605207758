/*
 * Maps the resource loading reply to JSON: an outer record with the date range, the periods and
 * the resources, and a profile record for a single resource. Both tables are defined before the
 * two functions that use them, one returning a tree and the other writing into a ReplyOut.
 */
#include "norvo/wire/resource_loading.hpp"

#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::records {

template <>
struct Record<wire::ResourceProfile> {
  using T = wire::ResourceProfile;
  static constexpr std::string_view name = "ResourceProfile";
  // The daily limits and peakDate are declared optional while peakPerDay and overloadedDays are
  // required, so a profile can state its peak figure without a limit or a peak date.
  static constexpr auto fields = std::make_tuple(
      wire::required("activities", &T::activities), wire::required("capacity", &T::capacity),
      wire::required("code", &T::code), wire::required("demand", &T::demand),
      wire::required("excessUnits", &T::excess_units), wire::required("id", &T::id), wire::required("kind", &T::kind),
      wire::optional("limitPerDay", &T::limit_per_day), wire::required("name", &T::name),
      wire::required("overloadedDays", &T::overloaded_days), wire::optional("p6LimitPerDay", &T::p6_limit_per_day),
      wire::optional("peakDate", &T::peak_date), wire::required("peakPerDay", &T::peak_per_day),
      wire::required("remainingUnits", &T::remaining_units));
};

template <>
struct Record<wire::ResourceLoading> {
  using T = wire::ResourceLoading;
  static constexpr std::string_view name = "ResourceLoading";
  // The dataDate is required but finish is optional, so a reader of the reply cannot count on an
  // end date.
  static constexpr auto fields =
      std::make_tuple(wire::required("dataDate", &T::data_date), wire::optional("finish", &T::finish),
                      wire::required("periods", &T::periods), wire::required("resources", &T::resources));
};

}  // namespace norvo::records

namespace norvo::wire {

Json resource_loading_to_json(const ResourceLoading& loading) { return wire_json(loading); }

void write_resource_loading(ReplyOut& out, const ResourceLoading& loading) { write_reply(out, loading); }

}  // namespace norvo::wire
