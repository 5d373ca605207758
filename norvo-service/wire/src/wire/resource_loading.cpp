#include "norvo/wire/resource_loading.hpp"

#include "norvo/wire/reply_values.hpp"

namespace norvo::wire {

Json resource_loading_to_json(const ResourceLoading& loading) {
  Json o = Json::object();
  json_field_datetime(o, "dataDate", loading.data_date);
  json_field_opt_datetime(o, "finish", loading.finish);
  json_field_date_list(o, "periods", loading.periods);
  Json rows = Json::array();
  for (const ResourceProfile& r : loading.resources) {
    Json row = Json::object();
    json_field_u64(row, "activities", r.activities);
    Json capacity = Json::array();
    for (const auto& c : r.capacity) capacity.push_back(json_opt_number(c));
    json_field_value(row, "capacity", std::move(capacity));
    json_field_string(row, "code", r.code);
    json_field_f64_list(row, "demand", r.demand);
    json_field_f64(row, "excessUnits", r.excess_units);
    json_field_i64(row, "id", r.id);
    json_field_string(row, "kind", r.kind);
    json_field_opt_f64(row, "limitPerDay", r.limit_per_day);
    json_field_string(row, "name", r.name);
    json_field_u64(row, "overloadedDays", r.overloaded_days);
    json_field_opt_f64(row, "p6LimitPerDay", r.p6_limit_per_day);
    json_field_opt_date(row, "peakDate", r.peak_date);
    json_field_f64(row, "peakPerDay", r.peak_per_day);
    json_field_f64(row, "remainingUnits", r.remaining_units);
    rows.push_back(std::move(row));
  }
  json_field_value(o, "resources", std::move(rows));
  return o;
}

}  // namespace norvo::wire
