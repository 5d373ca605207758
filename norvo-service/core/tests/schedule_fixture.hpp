#pragma once
// Small schedules built in code for the store tests.
#include "norvo/model/schedule.hpp"
#include "norvo/test_support/small_schedule.hpp"

namespace norvo::core::testing {

// One calendar (Mon-Fri 08:00-16:00), project 10 "P1" with three activities in a chain and
// project 20 "P0" without data date or activities. With guid, project 10 carries one.
inline Schedule two_project_schedule(bool guid = false) {
  Schedule s;
  s.source.kind = "xer";
  s.source.file_name = "plan.xer";
  s.source.p6_version = "8.2";
  Calendar cal;
  cal.id = 1;
  cal.name = "Standard";
  for (int d = 1; d <= 5; ++d) cal.week[d].push_back(WorkPeriod{480, 960});
  s.calendars.push_back(cal);

  Project p1;
  p1.id = 10;
  p1.short_name = "P1";
  p1.name = "Plant one";
  p1.default_calendar_id = 1;
  p1.data_date = test_support::at(2024, 3, 4, 8);
  p1.plan_start = test_support::at(2024, 3, 4, 8);
  if (guid) p1.guid = "{GUID-10}";
  Project p0;
  p0.id = 20;
  p0.short_name = "P0";
  s.projects = {p1, p0};

  for (int i = 0; i < 3; ++i) {
    Activity a;
    a.id = 100 + i;
    a.project_id = 10;
    a.calendar_id = 1;
    a.code = "A" + std::to_string(i + 1);
    a.name = "Activity " + std::to_string(i + 1);
    a.original_duration_hrs = 16;
    a.remaining_duration_hrs = 16;
    s.activities.push_back(a);
  }
  for (int i = 0; i < 2; ++i) {
    Relationship r;
    r.id = 500 + i;
    r.predecessor_id = 100 + i;
    r.successor_id = 101 + i;
    r.project_id = 10;
    r.predecessor_project_id = 10;
    s.relationships.push_back(r);
  }
  s.warnings.push_back("decoded as utf-8");
  return s;
}

}  // namespace norvo::core::testing
