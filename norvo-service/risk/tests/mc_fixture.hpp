#pragma once
// Small schedules for the simulation tests: a continuous calendar, so that days of duration are days of finish.
#include <string>

#include "norvo/model/schedule.hpp"
#include "norvo/wire/mc_config.hpp"
#include "norvo/wire/prepared_run.hpp"

namespace norvo::risk::testing {

// A code of a prefix and a number.
inline std::string numbered(std::string prefix, int i) {
  prefix += std::to_string(i);
  return prefix;
}

inline LocalDateTime day(int d) { return LocalDateTime{2024, 1, static_cast<uint8_t>(d), 0, 0, 0, 0}; }

// Project 1 on a 24-hour calendar from 1 Jan 2024: a chain A1 -> A2 -> ... of `count` tasks of `days` each,
// then the finish milestone M1.
inline Schedule chain_schedule(int count, double days = 2) {
  Schedule s;
  Calendar cal;
  cal.id = 1;
  cal.name = "24h";
  cal.hours_per_day = 24;
  for (int d = 0; d < 7; ++d) cal.week[d].push_back(WorkPeriod{0, 1440});
  s.calendars.push_back(cal);
  Project p;
  p.id = 1;
  p.short_name = "P";
  p.default_calendar_id = 1;
  p.data_date = day(1);
  p.plan_start = day(1);
  p.scheduled_end = day(20);
  s.projects.push_back(p);
  for (int i = 0; i <= count; ++i) {
    Activity a;
    a.id = 10 + i;
    a.project_id = 1;
    a.calendar_id = 1;
    a.code = i < count ? numbered("A", i + 1) : "M1";
    a.name = i < count ? numbered("Task ", i + 1) : "Finish";
    a.kind = i < count ? ActivityKind::Task : ActivityKind::FinishMilestone;
    a.remaining_duration_hrs = i < count ? days * 24 : 0;
    a.original_duration_hrs = a.remaining_duration_hrs;
    s.activities.push_back(a);
    if (i > 0) {
      Relationship r;
      r.id = 100 + i;
      r.project_id = 1;
      r.predecessor_project_id = 1;
      r.predecessor_id = 10 + i - 1;
      r.successor_id = 10 + i;
      s.relationships.push_back(r);
    }
  }
  return s;
}

inline wire::PreparedRun prepared(const Schedule& s) {
  wire::PreparedRun run;
  run.stored_schedule = s;
  run.engine_schedule = s;
  return run;
}

inline wire::ActivityEstimate estimate(std::string code, double a, double m, double b,
                                       wire::Distribution d = wire::Distribution::Triangular) {
  return {std::move(code), d, a, m, b};
}

}  // namespace norvo::risk::testing
