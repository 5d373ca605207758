#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "norvo/text/datetime.hpp"

namespace norvo {

// One working interval of one day, in minutes after midnight; end_min 1440 is the midnight that ends the day.
// The interval covers start_min up to, not including, end_min.
struct WorkPeriod {
  uint16_t start_min = 0;
  uint16_t end_min = 0;
  bool operator==(const WorkPeriod&) const = default;
};

// Seven weekday lists of working periods; index 0 is Sunday, 6 Saturday. An empty list is a day without work.
using WorkWeek = std::array<std::vector<WorkPeriod>, 7>;

// Dated exceptions: for a date in the map its list replaces the weekday's list (empty: no work that day).
using WorkExceptions = std::map<LocalDate, std::vector<WorkPeriod>>;

}  // namespace norvo
