#pragma once
// Small schedules built in code, the one builder of every library's tests: date-times, calendars,
// activities, links and resources of project 1, and SmallSchedule, which builds that project up activity
// by activity. A test starts from these and sets only the fields it is about.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "norvo/model/schedule.hpp"

namespace norvo::test_support {

inline LocalDateTime at(int64_t y, int mo, int d, int h = 0, int mi = 0, int s = 0, uint32_t ns = 0) {
  return LocalDateTime{y,
                       static_cast<uint8_t>(mo),
                       static_cast<uint8_t>(d),
                       static_cast<uint8_t>(h),
                       static_cast<uint8_t>(mi),
                       static_cast<uint8_t>(s),
                       ns};
}

// Working periods of a day in minutes after midnight: periods({{480, 720}, {780, 1020}}).
inline std::vector<WorkPeriod> periods(std::initializer_list<std::pair<int, int>> list) {
  std::vector<WorkPeriod> out;
  for (auto [s, e] : list) out.push_back({static_cast<uint16_t>(s), static_cast<uint16_t>(e)});
  return out;
}

// A calendar that works `day` from Monday to Friday.
inline Calendar weekday_calendar(int64_t id, std::string name, const std::vector<WorkPeriod>& day,
                                 std::optional<double> hours_per_day) {
  Calendar c;
  c.id = id;
  c.name = std::move(name);
  c.hours_per_day = hours_per_day;
  for (int w = 1; w <= 5; ++w) c.week[static_cast<size_t>(w)] = day;
  return c;
}

// "Standard": Monday to Friday 08:00-12:00 and 13:00-17:00, 8 hours a day.
inline Calendar standard_calendar(int64_t id = 1) {
  return weekday_calendar(id, "Standard", periods({{480, 720}, {780, 1020}}), 8.0);
}

// "Standard <id>": Monday to Friday 08:00-16:00, 8 hours a day unless given (none: the calendar names none).
inline Calendar day_calendar(int64_t id = 1, std::optional<double> hours_per_day = 8.0) {
  std::string name = "Standard ";
  name.append(std::to_string(id));
  return weekday_calendar(id, std::move(name), periods({{480, 960}}), hours_per_day);
}

// A not-started activity of project 1 on calendar 1, named "Task <code>", `hours` long (original and
// remaining duration).
inline Activity activity(int64_t id, std::string code, double hours, ActivityKind kind = ActivityKind::Task,
                         ActivityStatus status = ActivityStatus::NotStarted) {
  Activity a;
  a.id = id;
  a.project_id = 1;
  a.calendar_id = 1;
  a.code = std::move(code);
  a.name = "Task " + a.code;
  a.kind = kind;
  a.status = status;
  a.original_duration_hrs = a.remaining_duration_hrs = hours;
  return a;
}

// A link within project 1; its id is 0 unless given.
inline Relationship link(int64_t pred, int64_t succ, RelationshipKind kind = RelationshipKind::FS, double lag_hrs = 0.0,
                         int64_t id = 0) {
  Relationship r;
  r.id = id;
  r.predecessor_id = pred;
  r.successor_id = succ;
  r.project_id = r.predecessor_project_id = 1;
  r.kind = kind;
  r.lag_hrs = lag_hrs;
  return r;
}

// A resource coded `code`, named "Resource <code>".
inline Resource resource(int64_t id, std::string code, std::string kind = "RT_Labor") {
  Resource r;
  r.id = id;
  r.short_name = std::move(code);
  r.name = "Resource " + r.short_name;
  r.kind = std::move(kind);
  return r;
}

// Project 1 "P" from its data date, on one calendar (id 1, its default), built up activity by activity.
struct SmallSchedule {
  Schedule s;

  explicit SmallSchedule(LocalDateTime data_date = at(2024, 1, 1, 8), Calendar calendar = day_calendar(1)) {
    Project p;
    p.id = 1;
    p.short_name = "P";
    p.default_calendar_id = calendar.id;
    p.data_date = data_date;
    s.projects.push_back(p);
    s.calendars.push_back(std::move(calendar));
  }
  Project& project() { return s.projects.front(); }

  // A not-started activity coded "A<id>" and named "Activity <id>", `hours` long (original and remaining).
  Activity& add(int64_t id, double hours = 8, ActivityKind kind = ActivityKind::Task) {
    // Appended rather than concatenated: g++ 12 at -O3 warns falsely on "A" + std::to_string(...).
    std::string code = "A";
    code.append(std::to_string(id));
    Activity a = test_support::activity(id, std::move(code), hours, kind);
    a.name = "Activity ";
    a.name.append(std::to_string(id));
    s.activities.push_back(std::move(a));
    return s.activities.back();
  }
  Activity& activity(int64_t id) {
    for (Activity& a : s.activities) {
      if (a.id == id) return a;
    }
    throw std::logic_error("no activity " + std::to_string(id));
  }
  // A link numbered after those before it (1, 2, ...).
  Relationship& link(int64_t pred, int64_t succ, RelationshipKind kind = RelationshipKind::FS, double lag_hrs = 0) {
    const auto id = static_cast<int64_t>(s.relationships.size()) + 1;
    s.relationships.push_back(test_support::link(pred, succ, kind, lag_hrs, id));
    return s.relationships.back();
  }
  // A chain 1 -> 2 -> ... -> n of tasks of `hours` each.
  void chain(int64_t n, double hours = 8) {
    for (int64_t i = 1; i <= n; ++i) add(i, hours);
    for (int64_t i = 1; i < n; ++i) link(i, i + 1);
  }
};

}  // namespace norvo::test_support
