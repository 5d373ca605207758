#pragma once
// Small schedules for the analysis tests, made of test_support's pieces, and the real P6 exports when
// they are here.
#include <filesystem>
#include <optional>
#include <string>

#include "norvo/builder/schedule_builder.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/test_support/file_bytes.hpp"
#include "norvo/test_support/small_schedule.hpp"
#include "norvo/xer/reader.hpp"

namespace norvo::analytics::testing {

// A task of project 1 on calendar 1, 16 hours long, with early dates on 5 March 2024 onwards.
inline Activity task(int64_t id, std::string code, std::optional<std::string> guid = std::nullopt) {
  Activity a = test_support::activity(id, std::move(code), 16.0);
  a.guid = std::move(guid);
  a.early_start = test_support::at(2024, 3, 5, 8);
  a.early_finish = test_support::at(2024, 3, 6, 17);
  a.total_float_hrs = 40.0;
  return a;
}

// Project 1 "P1" with an 8-hour calendar 1 (no working week) and no activities.
inline Schedule base_schedule() {
  Schedule s;
  Project p;
  p.id = 1;
  p.short_name = "P1";
  p.default_calendar_id = 1;
  p.data_date = test_support::at(2024, 3, 1, 8);
  s.projects.push_back(p);
  s.calendars.push_back(test_support::weekday_calendar(1, "Standard", {}, 8.0));
  return s;
}

// test_support's one-project builder from Monday 4 March 2024 08:00, planned to start then.
inline test_support::SmallSchedule march_project() {
  test_support::SmallSchedule b(test_support::at(2024, 3, 4, 8));
  b.project().plan_start = b.project().data_date;
  return b;
}

inline std::filesystem::path fixture_path(const std::string& name) {
  return std::filesystem::path(NORVO_FIXTURES_DIR) / name;
}

// The schedule of a real export; none when the fixtures are not here (the caller skips).
inline std::optional<Schedule> read_fixture(const std::string& name) {
  const std::filesystem::path path = fixture_path(name);
  if (!std::filesystem::exists(path)) return std::nullopt;
  auto tables = read_xer_tables(test_support::read_file_bytes(path));
  if (!tables) return std::nullopt;
  return build_schedule(*tables, name);
}

}  // namespace norvo::analytics::testing
