#pragma once
// Small schedules for the analysis tests, and the real P6 exports when they are here.
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "norvo/build/schedule_builder.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/xer/reader.hpp"

namespace norvo::analytics::testing {

inline LocalDateTime at(int64_t y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return LocalDateTime{y, static_cast<uint8_t>(mo), static_cast<uint8_t>(d), static_cast<uint8_t>(h),
                       static_cast<uint8_t>(mi), static_cast<uint8_t>(s), 0};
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

}  // namespace norvo::analytics::testing
