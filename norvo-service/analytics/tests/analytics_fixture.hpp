#pragma once
// Small schedules for the analysis tests, and the real P6 exports when they are here. The builder
// makes one project (id 1, calendar 1 of Mon-Fri 08:00-16:00, 8 hours a day) and adds activities and links.
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "norvo/builder/schedule_builder.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/xer/reader.hpp"

namespace norvo::analytics::testing {

inline LocalDateTime at(int64_t y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return LocalDateTime{y,
                       static_cast<uint8_t>(mo),
                       static_cast<uint8_t>(d),
                       static_cast<uint8_t>(h),
                       static_cast<uint8_t>(mi),
                       static_cast<uint8_t>(s),
                       0};
}

// A task of project 1 on calendar 1, 16 hours long, with early dates on 5 March 2024 onwards.
inline Activity task(int64_t id, std::string code, std::optional<std::string> guid = std::nullopt) {
  Activity a;
  a.id = id;
  a.project_id = 1;
  a.calendar_id = 1;
  a.code = std::move(code);
  a.name = "Task " + a.code;
  a.guid = std::move(guid);
  a.original_duration_hrs = 16.0;
  a.remaining_duration_hrs = 16.0;
  a.early_start = at(2024, 3, 5, 8);
  a.early_finish = at(2024, 3, 6, 17);
  a.total_float_hrs = 40.0;
  return a;
}

inline Resource resource(int64_t id, std::string short_name) {
  Resource r;
  r.id = id;
  r.short_name = std::move(short_name);
  r.name = "Resource " + r.short_name;
  r.kind = "RT_Labor";
  return r;
}

inline Relationship link(int64_t pred, int64_t succ, RelationshipKind kind = RelationshipKind::FS, double lag = 0.0) {
  Relationship r;
  r.predecessor_id = pred;
  r.successor_id = succ;
  r.project_id = 1;
  r.predecessor_project_id = 1;
  r.kind = kind;
  r.lag_hrs = lag;
  return r;
}

// Project 1 "P1" with an 8-hour calendar 1 and no activities.
inline Schedule base_schedule() {
  Schedule s;
  Project p;
  p.id = 1;
  p.short_name = "P1";
  p.default_calendar_id = 1;
  p.data_date = at(2024, 3, 1, 8);
  s.projects.push_back(p);
  Calendar c;
  c.id = 1;
  c.name = "Standard";
  c.hours_per_day = 8.0;
  s.calendars.push_back(c);
  return s;
}

inline std::filesystem::path fixture_path(const std::string& name) {
  return std::filesystem::path(NORVO_FIXTURES_DIR) / name;
}

// The schedule of a real export; none when the fixtures are not here (the caller skips).
inline std::optional<Schedule> read_fixture(const std::string& name) {
  const std::filesystem::path path = fixture_path(name);
  if (!std::filesystem::exists(path)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  auto tables = read_xer_tables(bytes.str());
  if (!tables) return std::nullopt;
  return build_schedule(*tables, name);
}

inline Calendar work_week_calendar(int64_t id, std::optional<double> hours_per_day = 8.0) {
  Calendar cal;
  cal.id = id;
  cal.name = "Standard ";
  cal.name.append(std::to_string(id));
  cal.hours_per_day = hours_per_day;
  for (int d = 1; d <= 5; ++d) cal.week[d].push_back(WorkPeriod{480, 960});
  return cal;
}

struct ScheduleBuilder {
  Schedule s;
  ScheduleBuilder() {
    s.calendars.push_back(work_week_calendar(1));
    Project p;
    p.id = 1;
    p.short_name = "P";
    p.default_calendar_id = 1;
    p.data_date = at(2024, 3, 4, 8);  // a Monday
    p.plan_start = p.data_date;
    s.projects.push_back(p);
  }
  Project& project() { return s.projects.front(); }

  // A not-started task of `days` working days on calendar 1, with code "A{id}".
  Activity& add(int64_t id, double days = 1, ActivityKind kind = ActivityKind::Task) {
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
    const bool milestone = kind == ActivityKind::StartMilestone || kind == ActivityKind::FinishMilestone;
    a.original_duration_hrs = milestone ? 0 : days * 8;
    a.remaining_duration_hrs = a.original_duration_hrs;
    s.activities.push_back(a);
    return s.activities.back();
  }
  Relationship& link(int64_t pred, int64_t succ, RelationshipKind kind = RelationshipKind::FS, double lag_hrs = 0) {
    Relationship r;
    r.id = static_cast<int64_t>(s.relationships.size()) + 1000;
    r.predecessor_id = pred;
    r.successor_id = succ;
    r.project_id = 1;
    r.predecessor_project_id = 1;
    r.kind = kind;
    r.lag_hrs = lag_hrs;
    s.relationships.push_back(r);
    return s.relationships.back();
  }
  // A chain 1 -> 2 -> ... -> n of one-day tasks.
  void chain(int64_t n) {
    for (int64_t i = 1; i <= n; ++i) add(i);
    for (int64_t i = 1; i < n; ++i) link(i, i + 1);
  }
};

}  // namespace norvo::analytics::testing
