#pragma once
// A small project for the edit tests: two calendars (8 and 10 hours a day), six activities of project 1
// in a WBS of three levels, and one activity of project 2 with the same Activity ID as one of project 1.
#include <string>

#include "norvo/model/schedule.hpp"
#include "norvo/wire/edit.hpp"
#include "norvo/wire/json.hpp"

namespace norvo::planning::testing {

inline LocalDateTime at(int64_t y, int mo, int d, int h = 0, int mi = 0) {
  return LocalDateTime{
      y, static_cast<uint8_t>(mo), static_cast<uint8_t>(d), static_cast<uint8_t>(h), static_cast<uint8_t>(mi), 0, 0};
}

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

inline Schedule edit_fixture() {
  Schedule s;
  Calendar eight;
  eight.id = 1;
  eight.name = "Standard";
  eight.hours_per_day = 8;
  for (int d = 1; d <= 5; ++d) eight.week[d] = {WorkPeriod{480, 720}, WorkPeriod{780, 1020}};
  Calendar ten = eight;
  ten.id = 2;
  ten.name = "Ten hour";
  ten.hours_per_day = 10;
  s.calendars = {eight, ten};
  Project p;
  p.id = 1;
  p.short_name = "P1";
  p.default_calendar_id = 1;
  p.data_date = at(2025, 3, 3, 8);
  Project other;
  other.id = 2;
  other.short_name = "P2";
  s.projects = {p, other};
  s.wbs = {WbsNode{10, 1, std::nullopt, "P1", "Project", 0, true}, WbsNode{11, 1, 10, "A", "Area", 0, false},
           WbsNode{12, 1, 11, "A.1", "Unit", 0, false}};
  s.activities = {activity(100, "A1000", 40),
                  activity(101, "A1010", 16),
                  activity(102, "A1020", 24),
                  activity(103, "M1", 0, ActivityKind::FinishMilestone),
                  activity(104, "DONE", 8, ActivityKind::Task, ActivityStatus::Completed),
                  activity(105, "LOE", 8, ActivityKind::LevelOfEffort)};
  s.activities[1].status = ActivityStatus::InProgress;
  s.activities[0].wbs_id = 10;
  s.activities[1].wbs_id = 11;
  s.activities[2].wbs_id = 12;
  s.activities[2].calendar_id = 2;
  s.activities[0].total_float_hrs = 0;
  s.activities[2].total_float_hrs = 16;
  Activity foreign = activity(200, "A1000", 8);
  foreign.project_id = 2;
  s.activities.push_back(foreign);
  auto rel = [](int64_t id, int64_t pred, int64_t succ, RelationshipKind k = RelationshipKind::FS) {
    Relationship r;
    r.id = id;
    r.predecessor_id = pred;
    r.successor_id = succ;
    r.project_id = r.predecessor_project_id = 1;
    r.kind = k;
    return r;
  };
  s.relationships = {rel(500, 100, 101), rel(501, 101, 102), rel(502, 101, 102, RelationshipKind::SS),
                     rel(503, 102, 103)};
  return s;
}

// One edit from its JSON text; the test fails loudly on a text that does not read.
inline wire::Edit edit(const char* text) {
  auto read = wire::deserialize_one_edit(wire::Json::parse(text));
  if (!read) throw std::runtime_error(read.error().text() + " in " + text);
  return *read;
}

}  // namespace norvo::planning::testing
