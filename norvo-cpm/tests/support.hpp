#pragma once
// Small builders shared by the engine tests.
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "norvo/cpm/calendar.hpp"
#include "norvo/model/schedule.hpp"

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

#include <cmath>
#include <string>

#include "norvo/cpm/lib.hpp"

namespace norvo::cpm::test {

// A one-project schedule built up activity by activity. Project 1, data date Monday 2024-01-01 08:00,
// default calendar 1 (Monday to Friday 08:00-16:00).
struct Plan {
  Schedule s;
  Plan() {
    Project p;
    p.id = 1;
    p.short_name = "P";
    p.default_calendar_id = 1;
    p.data_date = dt(2024, 1, 1, 8);
    s.projects.push_back(p);
    s.calendars.push_back(day8_calendar(1));
  }
  Activity& add(int64_t id, double hours, ActivityKind kind = ActivityKind::Task) {
    Activity a;
    a.id = id;
    a.project_id = 1;
    a.calendar_id = 1;
    // Appended rather than concatenated: g++ 12 at -O3 warns falsely on "A" + std::to_string(...).
    a.code = "A";
    a.code.append(std::to_string(id));
    a.name = "Activity ";
    a.name.append(std::to_string(id));
    a.kind = kind;
    a.remaining_duration_hrs = hours;
    s.activities.push_back(a);
    return s.activities.back();
  }
  Activity& activity(int64_t id) {
    for (Activity& a : s.activities) {
      if (a.id == id) return a;
    }
    throw std::logic_error("no activity " + std::to_string(id));
  }
  Relationship& link(int64_t pred, int64_t succ, RelationshipKind kind = RelationshipKind::FS, double lag = 0) {
    Relationship r;
    r.id = static_cast<int64_t>(s.relationships.size()) + 1;
    r.predecessor_id = pred;
    r.successor_id = succ;
    r.project_id = 1;
    r.predecessor_project_id = 1;
    r.kind = kind;
    r.lag_hrs = lag;
    s.relationships.push_back(r);
    return s.relationships.back();
  }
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
