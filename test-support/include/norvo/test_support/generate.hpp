#pragma once
// Generated projects for the randomised engine tests and the benchmarks.
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "norvo/model/schedule.hpp"

namespace norvo::cpm::test {

struct GenerateSpec {
  size_t activities = 200;
  size_t links = 300;
  bool progress = true;       // completed and started work before the data date
  bool constraints = true;    // constraints of every kind on a few activities
  bool loops = false;         // a few relationships that point backwards
  size_t link_window = 40;    // predecessors lie at most this far before their successor
  size_t calendar_run = 400;  // consecutive activities that mostly share a calendar
};

// Project 1 on three calendars with holidays (a five-day week with a lunch break, a six-day week and a
// seven-day two-shift week), data date Monday 2024-01-08 08:00.
inline Schedule generate_schedule(uint64_t seed, const GenerateSpec& spec) {
  std::mt19937_64 rng(seed);
  auto pick = [&rng](uint64_t n) { return n == 0 ? 0 : rng() % n; };
  auto wp = [](int s, int e) { return WorkPeriod{static_cast<uint16_t>(s), static_cast<uint16_t>(e)}; };
  Schedule s;
  Project p;
  p.id = 1;
  p.short_name = "GEN";
  p.default_calendar_id = 10;
  p.data_date = LocalDateTime{2024, 1, 8, 8, 0, 0, 0};
  p.critical_float_hrs = static_cast<double>(pick(3) * 4);
  s.projects.push_back(p);

  Calendar five, six, seven;
  five.id = 10;
  five.name = "Five day";
  six.id = 11;
  six.name = "Six day";
  seven.id = 12;
  seven.name = "Seven day two shifts";
  for (size_t w = 1; w <= 5; ++w) five.week[w] = {wp(480, 720), wp(780, 1020)};
  for (size_t w = 1; w <= 6; ++w) six.week[w] = {wp(420, 900)};
  for (size_t w = 0; w < 7; ++w) seven.week[w] = {wp(360, 840), wp(840, 1320)};
  const int64_t base = days_from_civil(2023, 6, 1);
  for (int k = 0; k < 60; ++k) {
    const int64_t d = base + static_cast<int64_t>(pick(1500));
    five.exceptions[civil_from_days(d)] = {};
    six.exceptions[civil_from_days(d + 1)] =
        k % 3 == 0 ? std::vector<WorkPeriod>{wp(480, 720)} : std::vector<WorkPeriod>{};
    if (k % 4 == 0) seven.exceptions[civil_from_days(d + 2)] = {};
  }
  five.exceptions[civil_from_days(base + 40)] = {wp(480, 720)};  // a Saturday half day, now and then
  s.calendars = {five, six, seven};

  const int64_t dd = days_from_civil(2024, 1, 8);
  for (size_t i = 0; i < spec.activities; ++i) {
    Activity a;
    a.id = 1000 + static_cast<int64_t>(i);
    a.project_id = 1;
    a.code = "A" + std::to_string(i);
    a.name = "Generated " + std::to_string(i);
    // Calendars go by area of work: runs of activities share one, with a few exceptions.
    a.calendar_id = 10 + static_cast<int64_t>(pick(10) == 0 ? pick(3) : (i / spec.calendar_run) % 3);
    const uint64_t kind = pick(40);
    a.kind = kind == 0 ? ActivityKind::StartMilestone : kind == 1 ? ActivityKind::FinishMilestone : ActivityKind::Task;
    a.remaining_duration_hrs = static_cast<double>(pick(12) * 8 + pick(3) * 4);
    if (spec.progress && i < spec.activities / 10) {
      const uint64_t state = pick(3);
      auto day = [&](int64_t back, int hour) {
        LocalDate d = civil_from_days(dd - back);
        return LocalDateTime{d.year, d.month, d.day, static_cast<uint8_t>(hour), 0, 0, 0};
      };
      if (state == 0) {
        a.status = ActivityStatus::Completed;
        a.actual_start = day(20 + static_cast<int64_t>(pick(10)), 8);
        a.actual_finish = day(static_cast<int64_t>(pick(10)) + 1, 15);
      } else if (state == 1) {
        a.status = ActivityStatus::InProgress;
        a.actual_start = day(static_cast<int64_t>(pick(10)) + 1, 9);
      }
    }
    if (spec.constraints && pick(12) == 0) {
      Constraint c;
      c.kind = static_cast<ConstraintKind>(pick(9));
      // Near where the activity falls in a project that advances about a day per three activities.
      const int64_t around = static_cast<int64_t>(i) / 3 + static_cast<int64_t>(pick(90)) - 30;
      LocalDate d = civil_from_days(dd + around);
      c.date = LocalDateTime{d.year, d.month, d.day, static_cast<uint8_t>(8 + pick(8)), 0, 0, 0};
      a.primary_constraint = c;
    }
    s.activities.push_back(a);
  }

  for (size_t k = 0; k < spec.links && spec.activities > 1; ++k) {
    const size_t succ = 1 + static_cast<size_t>(pick(spec.activities - 1));
    const size_t reach = std::min(succ, spec.link_window);
    size_t pred = succ - 1 - static_cast<size_t>(pick(reach));
    size_t to = succ;
    if (spec.loops && pick(150) == 0) std::swap(pred, to);
    Relationship r;
    r.id = static_cast<int64_t>(k) + 1;
    r.predecessor_id = 1000 + static_cast<int64_t>(pred);
    r.successor_id = 1000 + static_cast<int64_t>(to);
    r.project_id = r.predecessor_project_id = 1;
    const uint64_t kind = pick(10);
    r.kind = kind < 7    ? RelationshipKind::FS
             : kind == 7 ? RelationshipKind::SS
             : kind == 8 ? RelationshipKind::FF
                         : RelationshipKind::SF;
    const uint64_t lag = pick(8);
    r.lag_hrs = lag < 5 ? 0.0 : lag == 5 ? -4.0 : lag == 6 ? 8.0 : 24.0;
    s.relationships.push_back(r);
  }
  return s;
}

// A project shaped like a real P6 export: about 4,000 activities and 6,000 relationships, mostly
// finish-to-start without lag, over six calendars (three five-day, three seven-day, with public holidays,
// shutdowns and short days), a data date at midnight before the working day, progress on the first tenth,
// a few constraints and milestones.
// area: how many activities in a row share a calendar; shorter areas put more links across calendars.
inline Schedule generate_export_shaped(uint64_t seed, size_t activities = 4'000, size_t links = 6'000,
                                       size_t area = 50) {
  std::mt19937_64 rng(seed);
  auto pick = [&rng](uint64_t n) { return n == 0 ? 0 : rng() % n; };
  auto wp = [](int s, int e) { return WorkPeriod{static_cast<uint16_t>(s), static_cast<uint16_t>(e)}; };
  Schedule s;
  Project p;
  p.id = 1;
  p.short_name = "EXP";
  p.default_calendar_id = 20;
  p.data_date = LocalDateTime{2024, 1, 8, 0, 0, 0, 0};
  p.critical_float_hrs = 0.0;
  s.projects.push_back(p);

  const std::vector<std::vector<WorkPeriod>> shapes = {
      {wp(480, 960)}, {wp(420, 720), wp(780, 1080)}, {wp(360, 840), wp(840, 1320)}, {wp(420, 1140)},
      {wp(0, 1440)},  {wp(480, 720), wp(780, 1140)}};
  const int64_t first = days_from_civil(2023, 1, 1);
  for (size_t c = 0; c < shapes.size(); ++c) {
    Calendar cal;
    cal.id = 20 + static_cast<int64_t>(c);
    cal.name = c < 3 ? "Five day " + std::to_string(c) : "Seven day " + std::to_string(c);
    for (size_t w = c < 3 ? 1 : 0; w <= (c < 3 ? 5u : 6u); ++w) cal.week[w] = shapes[c];
    for (int64_t year = 0; year < 4; ++year) {
      const int64_t y = first + year * 365;
      for (int64_t holiday : {0, 85, 120, 145, 185, 245, 330, 358, 359, 364}) {
        if (c < 3 || holiday >= 358) cal.exceptions[civil_from_days(y + holiday)] = {};
      }
      if (c < 3) cal.exceptions[civil_from_days(y + 150 + static_cast<int64_t>(c))] = {wp(480, 720)};  // a short day
    }
    if (c >= 3) {  // a shutdown week
      for (int64_t d = 0; d < 7; ++d) cal.exceptions[civil_from_days(first + 600 + d)] = {};
    }
    s.calendars.push_back(cal);
  }

  const int64_t dd = days_from_civil(2024, 1, 8);
  const uint64_t calendar_share[] = {60, 10, 5, 15, 5, 5};  // percent of activities on each calendar
  int64_t run_calendar = 20;
  for (size_t i = 0; i < activities; ++i) {
    Activity a;
    a.id = 5000 + static_cast<int64_t>(i);
    a.project_id = 1;
    a.code = "E" + std::to_string(i);
    a.name = "Export " + std::to_string(i);
    if (i % area == 0) {  // areas of work share a calendar
      uint64_t v = pick(100), c = 0;
      while (v >= calendar_share[c]) v -= calendar_share[c++];
      run_calendar = 20 + static_cast<int64_t>(c);
    }
    a.calendar_id = pick(20) == 0 ? 20 + static_cast<int64_t>(pick(6)) : run_calendar;
    const uint64_t kind = pick(25);
    a.kind = kind == 0 ? ActivityKind::StartMilestone : kind == 1 ? ActivityKind::FinishMilestone : ActivityKind::Task;
    a.remaining_duration_hrs = static_cast<double>(8 * (1 + pick(10)) + (pick(4) == 0 ? 4 : 0));
    if (i < activities / 10) {
      const uint64_t state = pick(3);
      auto day = [&](int64_t back, int hour) {
        LocalDate d = civil_from_days(dd - back);
        return LocalDateTime{d.year, d.month, d.day, static_cast<uint8_t>(hour), 0, 0, 0};
      };
      if (state < 2) {
        a.status = ActivityStatus::Completed;
        a.actual_start = day(30 + static_cast<int64_t>(pick(20)), 8);
        a.actual_finish = day(static_cast<int64_t>(pick(20)) + 3, 16);
      } else {
        a.status = ActivityStatus::InProgress;
        a.actual_start = day(static_cast<int64_t>(pick(20)) + 3, 8);
        if (pick(4) == 0) a.remaining_duration_hrs = 0.0;
      }
    }
    if (pick(30) == 0) {
      const ConstraintKind kinds[] = {ConstraintKind::StartOnOrAfter,   ConstraintKind::StartOnOrAfter,
                                      ConstraintKind::FinishOnOrBefore, ConstraintKind::StartOnOrBefore,
                                      ConstraintKind::FinishOnOrAfter,  ConstraintKind::MandatoryStart};
      Constraint c;
      c.kind = kinds[pick(6)];
      LocalDate d = civil_from_days(dd + static_cast<int64_t>(i) / 8 + static_cast<int64_t>(pick(60)));
      c.date = LocalDateTime{d.year, d.month, d.day, static_cast<uint8_t>(pick(4) == 0 ? 17 : 8), 0, 0, 0};
      a.primary_constraint = c;
    }
    s.activities.push_back(a);
  }
  for (size_t k = 0; k < links && activities > 1; ++k) {
    // Each activity after the first has one predecessor close before it; the rest reach further back.
    const size_t succ = k < activities - 1 ? k + 1 : 1 + static_cast<size_t>(pick(activities - 1));
    const size_t reach = std::min<size_t>(succ, k < activities - 1 ? 60 : 150);
    const size_t pred = succ - 1 - static_cast<size_t>(pick(reach));
    Relationship r;
    r.id = static_cast<int64_t>(k) + 1;
    r.predecessor_id = 5000 + static_cast<int64_t>(pred);
    r.successor_id = 5000 + static_cast<int64_t>(succ);
    r.project_id = r.predecessor_project_id = 1;
    const uint64_t kind = pick(50);
    r.kind = kind < 40   ? RelationshipKind::FS
             : kind < 45 ? RelationshipKind::SS
             : kind < 49 ? RelationshipKind::FF
                         : RelationshipKind::SF;
    const uint64_t lag = pick(20);
    r.lag_hrs = lag < 16 ? 0.0 : lag == 16 ? 8.0 : lag == 17 ? -8.0 : lag == 18 ? 40.0 : 4.0;
    s.relationships.push_back(r);
  }
  return s;
}

// The export shape as a constraint-heavy real export has it: a third of the activities constrained (start
// no earlier, finish no later, on, before, after and mandatory dates, one in ten of them with a second
// constraint), 13 % complete and 10 % in progress at the front of the network (mostly in sequence), and
// areas of work long enough that about a third of the links join two of the six calendars.
inline Schedule generate_constrained_export(uint64_t seed, size_t activities = 4'000, size_t links = 6'000) {
  Schedule s = generate_export_shaped(seed, activities, links, 75);
  std::mt19937_64 rng(seed ^ 0x5eed);
  auto pick = [&rng](uint64_t n) { return n == 0 ? 0 : rng() % n; };
  const int64_t dd = days_from_civil(2024, 1, 8);
  auto day = [](int64_t d, int hour) {
    const LocalDate c = civil_from_days(d);
    return LocalDateTime{c.year, c.month, c.day, static_cast<uint8_t>(hour), 0, 0, 0};
  };
  // Per hundred constraints: the kinds in the shares such an export shows.
  const std::pair<ConstraintKind, uint64_t> kinds[] = {
      {ConstraintKind::StartOnOrAfter, 35},  {ConstraintKind::FinishOnOrBefore, 20},
      {ConstraintKind::StartOnOrBefore, 10}, {ConstraintKind::FinishOnOrAfter, 10},
      {ConstraintKind::StartOn, 5},          {ConstraintKind::FinishOn, 5},
      {ConstraintKind::MandatoryStart, 8},   {ConstraintKind::MandatoryFinish, 7}};
  auto constraint = [&](size_t i) {
    uint64_t v = pick(100);
    size_t k = 0;
    while (v >= kinds[k].second) v -= kinds[k++].second;
    Constraint c;
    c.kind = kinds[k].first;
    const bool finish = c.kind == ConstraintKind::FinishOnOrBefore || c.kind == ConstraintKind::FinishOnOrAfter ||
                        c.kind == ConstraintKind::FinishOn || c.kind == ConstraintKind::MandatoryFinish;
    const int64_t d = dd + static_cast<int64_t>(i) / 8 + static_cast<int64_t>(pick(60)) - 20;
    c.date = day(d, finish ? (pick(4) == 0 ? 12 : 17) : (pick(4) == 0 ? 0 : 8));
    return c;
  };
  const size_t completed = activities * 13 / 100, started = activities * 23 / 100;
  for (size_t i = 0; i < s.activities.size(); ++i) {
    Activity& a = s.activities[i];
    a.status = ActivityStatus::NotStarted;
    a.actual_start.reset();
    a.actual_finish.reset();
    if (i < started) {
      // The front of the network completed, then work in progress, one in twenty out of that sequence.
      const bool complete = (i < completed) != (pick(20) == 0);
      if (complete) {
        a.status = ActivityStatus::Completed;
        a.actual_start = day(dd - 30 - static_cast<int64_t>(pick(20)), 8);
        a.actual_finish = day(dd - 3 - static_cast<int64_t>(pick(20)), 16);
      } else {
        a.status = ActivityStatus::InProgress;
        a.actual_start = day(dd - 3 - static_cast<int64_t>(pick(20)), 8);
      }
    }
    a.primary_constraint.reset();
    a.secondary_constraint.reset();
    if (pick(3) == 0) {
      a.primary_constraint = constraint(i);
      if (pick(10) == 0) a.secondary_constraint = constraint(i);
    }
  }
  return s;
}

// Adds a copy of every calendar under its id plus 100 ("(copy)" after its name), as exports that bring
// each project's own copy of the company calendars carry them, and moves every `every`-th activity onto
// the copy of its calendar.
inline void add_calendar_copies(Schedule& s, size_t every) {
  const size_t originals = s.calendars.size();
  for (size_t c = 0; c < originals; ++c) {
    Calendar copy = s.calendars[c];
    copy.id += 100;
    copy.name += " (copy)";
    s.calendars.push_back(copy);
  }
  for (size_t i = 0; i < s.activities.size(); i += every) {
    if (s.activities[i].calendar_id) s.activities[i].calendar_id = *s.activities[i].calendar_id + 100;
  }
}

// Renumbers the activities, and the relationships' ends, into clusters of `run` ids `gap` apart, as the
// projects of one export can be numbered; the order of the ids stays as it was.
inline int64_t clustered_id(int64_t id, int64_t run, int64_t gap) { return (id / run) * gap + id % run; }
inline void cluster_activity_ids(Schedule& s, int64_t run, int64_t gap) {
  for (Activity& a : s.activities) a.id = clustered_id(a.id, run, gap);
  for (Relationship& r : s.relationships) {
    r.predecessor_id = clustered_id(r.predecessor_id, run, gap);
    r.successor_id = clustered_id(r.successor_id, run, gap);
  }
}

}  // namespace norvo::cpm::test
