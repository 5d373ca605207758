#pragma once
// The loading profile of a project: per resource its remaining demand, capacity, peak and overloads, and
// both per weekly period; with its JSON form (non-finite numbers null).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "norvo/text/datetime.hpp"
#include "norvo/wire/json.hpp"
#include "norvo/wire/reply_out.hpp"

namespace norvo::wire {

struct ResourceProfile {
  int64_t id = 0;
  std::string code, name, kind;
  uint64_t activities = 0;
  double remaining_units = 0.0;
  std::optional<double> p6_limit_per_day;
  std::optional<double> limit_per_day;
  double peak_per_day = 0.0;
  std::optional<LocalDate> peak_date;
  uint64_t overloaded_days = 0;
  double excess_units = 0.0;
  std::vector<double> demand;                   // per weekly period
  std::vector<std::optional<double>> capacity;  // per weekly period; all absent without daily capacity
};

struct ResourceLoading {
  LocalDateTime data_date;
  std::optional<LocalDateTime> finish;
  std::vector<LocalDate> periods;  // the Monday of each week
  std::vector<ResourceProfile> resources;
};

Json resource_loading_to_json(const ResourceLoading& loading);
// The same written as text.
void write_resource_loading(ReplyOut& out, const ResourceLoading& loading);

}  // namespace norvo::wire
