#pragma once
// Small builders shared by the engine tests.
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "norvo/cpm/calendar.hpp"
#include "norvo/model/schedule.hpp"

namespace norvo::cpm::test {

inline LocalDateTime dt(int64_t y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return LocalDateTime{y, static_cast<uint8_t>(mo), static_cast<uint8_t>(d), static_cast<uint8_t>(h),
                       static_cast<uint8_t>(mi), static_cast<uint8_t>(s), 0};
}
inline int64_t at(int64_t y, int mo, int d, int h = 0, int mi = 0) { return datetime_to_minutes(dt(y, mo, d, h, mi)); }

inline std::vector<WorkPeriod> periods(std::initializer_list<std::pair<int, int>> list) {
  std::vector<WorkPeriod> out;
  for (auto [s, e] : list) out.push_back({static_cast<uint16_t>(s), static_cast<uint16_t>(e)});
  return out;
}

// Monday to Friday 08:00-12:00 and 13:00-17:00.
inline Calendar standard_calendar(int64_t id = 1) {
  Calendar c;
  c.id = id;
  c.name = "Standard";
  for (int w = 1; w <= 5; ++w) c.week[static_cast<size_t>(w)] = periods({{480, 720}, {780, 1020}});
  return c;
}

// Monday to Friday 08:00-16:00.
inline Calendar day8_calendar(int64_t id = 1) {
  Calendar c;
  c.id = id;
  c.name = "Day 8";
  for (int w = 1; w <= 5; ++w) c.week[static_cast<size_t>(w)] = periods({{480, 960}});
  return c;
}

}  // namespace norvo::cpm::test
