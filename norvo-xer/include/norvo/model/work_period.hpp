#pragma once
#include <cstdint>

namespace norvo {

// One working interval of one day, in minutes after midnight; end_min 1440 is the midnight that ends the day.
// The interval covers start_min up to, not including, end_min.
struct WorkPeriod {
  uint16_t start_min = 0;
  uint16_t end_min = 0;
  bool operator==(const WorkPeriod&) const = default;
};

}  // namespace norvo
