#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "norvo/model/work_period.hpp"

namespace norvo {

// One P6 work calendar.
struct Calendar {
  int64_t id = 0;
  std::string name;
  std::string kind;  // P6 calendar type: "CA_Base", "CA_Project", "CA_Rsrc", or as it comes
  std::optional<int64_t> project_id;
  std::optional<int64_t> base_calendar_id;
  bool is_default = false;
  std::optional<double> hours_per_day;
  std::optional<double> hours_per_week;
  WorkWeek week;  // index 0 is Sunday
  WorkExceptions exceptions;
  std::vector<std::string> parse_warnings;
  bool operator==(const Calendar&) const = default;
};

}  // namespace norvo
