#pragma once
// A small project for the edit tests: two calendars (8 and 10 hours a day), six activities of project 1
// in a WBS of three levels, and one activity of project 2 with the same Activity ID as one of project 1.
#include <string>

#include "norvo/model/schedule.hpp"
#include "norvo/test_support/small_schedule.hpp"
#include "norvo/wire/edit.hpp"
#include "norvo/wire/json.hpp"

namespace norvo::planning::testing {

// The planning tests name test_support's date-times and activities as their own.
using test_support::activity;
using test_support::at;

inline Schedule edit_fixture() {
  Schedule s;
  const Calendar eight = test_support::standard_calendar(1);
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
  using test_support::link;
  s.relationships = {link(100, 101, RelationshipKind::FS, 0, 500), link(101, 102, RelationshipKind::FS, 0, 501),
                     link(101, 102, RelationshipKind::SS, 0, 502), link(102, 103, RelationshipKind::FS, 0, 503)};
  return s;
}

// One edit from its JSON text; the test fails loudly on a text that does not read.
inline wire::Edit edit(const char* text) {
  auto read = wire::deserialize_one_edit(wire::Json::parse(text));
  if (!read) throw std::runtime_error(read.error().text() + " in " + text);
  return *read;
}

}  // namespace norvo::planning::testing
