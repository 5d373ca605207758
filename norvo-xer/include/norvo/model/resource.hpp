#pragma once
// Resources, their dated rates, resource assignments and expense items.
// Quantities are units as P6 counts them, rates units per hour, money in the source's currency.
#include <cstdint>
#include <optional>
#include <string>

#include "norvo/text/datetime.hpp"

namespace norvo {

struct Resource {
  int64_t id = 0;
  std::optional<int64_t> parent_id;
  std::optional<int64_t> calendar_id;
  std::string short_name;
  std::string name;
  std::string kind;  // "RT_Labor", "RT_Equip", "RT_Mat", or as it comes
  std::optional<double> default_units_per_hr;
  bool active = true;
  bool operator==(const Resource&) const = default;
};

struct ResourceRate {
  int64_t id = 0;
  int64_t resource_id = 0;
  std::optional<LocalDateTime> start_date;
  std::optional<double> max_units_per_hr;
  std::optional<double> cost_per_qty;
  bool operator==(const ResourceRate&) const = default;
};

struct ResourceAssignment {
  int64_t id = 0;
  int64_t activity_id = 0;
  int64_t project_id = 0;  // 0 when the source names none
  std::optional<int64_t> resource_id;
  std::optional<int64_t> role_id;
  double budgeted_units = 0.0;
  double remaining_units = 0.0;
  double actual_units = 0.0;  // regular and overtime together
  double budgeted_cost = 0.0;
  double actual_cost = 0.0;  // regular and overtime together
  double remaining_cost = 0.0;
  std::optional<std::string>
      resource_kind;  // the assignment's own resource-type code; else the resource's kind applies
  bool operator==(const ResourceAssignment&) const = default;
};

struct Expense {
  int64_t id = 0;
  int64_t activity_id = 0;
  int64_t project_id = 0;  // 0 when the source names none
  std::string name;
  double budgeted_cost = 0.0;
  double actual_cost = 0.0;
  double remaining_cost = 0.0;
  bool operator==(const Expense&) const = default;
};

}  // namespace norvo
