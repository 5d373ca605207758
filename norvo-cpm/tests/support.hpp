#pragma once
// What the engine tests share: date-times in their two forms, the schedule builder with the engine's run,
// and the results looked up by id. Calendars, activities and links come from test_support.
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <utility>

#include "norvo/cpm/calendar.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/test_support/small_schedule.hpp"

namespace norvo {
// Readable date-times in test failures.
inline void PrintTo(const LocalDateTime& t, std::ostream* os) {
  auto two = [os](unsigned v) { *os << static_cast<char>('0' + v / 10 % 10) << static_cast<char>('0' + v % 10); };
  *os << t.year << '-';
  two(t.month);
  *os << '-';
  two(t.day);
  *os << ' ';
  two(t.hour);
  *os << ':';
  two(t.minute);
  *os << ':';
  two(t.second);
}
}  // namespace norvo

namespace norvo::cpm::test {

inline LocalDateTime dt(int64_t y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return LocalDateTime{y,
                       static_cast<uint8_t>(mo),
                       static_cast<uint8_t>(d),
                       static_cast<uint8_t>(h),
                       static_cast<uint8_t>(mi),
                       static_cast<uint8_t>(s),
                       0};
}
inline int64_t at(int64_t y, int mo, int d, int h = 0, int mi = 0) { return datetime_to_minutes(dt(y, mo, d, h, mi)); }

}  // namespace norvo::cpm::test

#include <cmath>
#include <string>

#include "norvo/cpm/lib.hpp"

namespace norvo::cpm::test {

// A one-project schedule built up activity by activity (test_support's: project 1, data date Monday
// 2024-01-01 08:00, calendar 1 of Monday to Friday 08:00-16:00), scheduled by the engine.
struct Plan : test_support::SmallSchedule {
  CpmOptions options() const { return *cpm_options_for_project(s, 1); }
  CpmResult run(const CpmOptions& o, const DurationOverrides* overrides = nullptr) const {
    auto r = schedule_project(s, 1, o, overrides);
    if (!r) throw std::runtime_error(r.error().text());
    return std::move(r).value();
  }
  CpmResult run() const { return run(options()); }
};

inline const CpmActivityResult& result_of(const CpmResult& r, int64_t id) {
  for (const CpmActivityResult& a : r.activities) {
    if (a.activity_id == id) return a;
  }
  throw std::logic_error("no result for " + std::to_string(id));
}

inline const CpmWarning* warning_of(const CpmResult& r, std::string_view code) {
  for (const CpmWarning& w : r.warnings) {
    if (w.code == code) return &w;
  }
  return nullptr;
}

inline Constraint constraint(ConstraintKind kind, std::optional<LocalDateTime> date) {
  Constraint c;
  c.kind = kind;
  c.date = date;
  return c;
}

// Writes the engine's dates and floats into the schedule as P6 would have stored them.
inline void store_as_p6(Schedule& s, const CpmResult& r) {
  for (Activity& a : s.activities) {
    for (const CpmActivityResult& x : r.activities) {
      if (x.activity_id != a.id || !x.scheduled) continue;
      a.early_start = a.remaining_early_start = x.early_start;
      a.early_finish = a.remaining_early_finish = x.early_finish;
      a.late_start = x.late_start;
      a.late_finish = x.late_finish;
      a.total_float_hrs = x.total_float_hrs;
    }
  }
  for (Project& p : s.projects) {
    if (p.id == r.project_id) p.scheduled_end = r.project_finish;
  }
}

}  // namespace norvo::cpm::test
