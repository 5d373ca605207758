// Generated schedules roughened the way real P6 exports are: data dates and actual dates outside working
// time, progress that disagrees with status, resource-dependent, level-of-effort and milestone activities,
// two constraints per activity, fractional and odd lags, duplicate and self relationships. The pass must
// still equal the plain transcription of the rules.
#include <gtest/gtest.h>

#include <random>

#include "norvo/cpm/lib.hpp"
#include "norvo/test_support/generate.hpp"
#include "reference_checks.hpp"
#include "reference_pass.hpp"
#include "support.hpp"

namespace norvo::cpm {
namespace {

LocalDateTime stamp_time(int64_t t) { return minutes_to_datetime(t); }

Schedule roughened(uint64_t seed, std::mt19937_64& rng, size_t size = 0) {
  auto pick = [&rng](uint64_t n) { return n == 0 ? 0 : rng() % n; };
  test::GenerateSpec spec;
  spec.activities = size > 0 ? size : 80 + static_cast<size_t>(pick(120));
  spec.links = spec.activities * (2 + pick(3)) / 2;
  spec.loops = seed % 5 == 0;
  spec.calendar_run = 1 + static_cast<size_t>(pick(30));
  spec.link_window = 2 + static_cast<size_t>(pick(20));
  Schedule s = test::generate_schedule(seed, spec);

  // Data dates at and around the edges of working time.
  const LocalDateTime data_dates[] = {
      test::dt(2024, 1, 8, 8),      test::dt(2024, 1, 6, 0),   test::dt(2024, 1, 7, 23, 59),
      test::dt(2024, 1, 9, 12, 30), test::dt(2024, 1, 10, 17), test::dt(2024, 1, 12, 16, 59),
      test::dt(2024, 1, 8, 5),      test::dt(2024, 1, 9, 13),  test::dt(2024, 1, 11, 20, 15)};
  s.projects[0].data_date = data_dates[pick(std::size(data_dates))];
  const int64_t dd = datetime_to_minutes(*s.projects[0].data_date);
  if (pick(4) == 0) s.projects[0].default_calendar_id = 10 + static_cast<int64_t>(pick(3));

  // Calendars that real exports carry now and then: a night shift across midnight, one with overlapping,
  // empty and whole-day periods, and one without weekday work (continuous time) but with exception periods.
  Calendar night, irregular, weekless;
  night.id = 13;
  night.name = "Night shift";
  for (size_t w = 1; w <= 5; ++w) night.week[w].push_back(WorkPeriod{1320, 1440});
  for (size_t w = 2; w <= 6; ++w) night.week[w].insert(night.week[w].begin(), WorkPeriod{0, 360});
  irregular.id = 14;
  irregular.name = "Irregular";
  irregular.week[1] = test_support::periods({{600, 600}, {480, 720}, {600, 900}});
  irregular.week[2] = test_support::periods({{0, 1440}});
  irregular.week[4] = test_support::periods({{900, 1020}, {420, 600}});
  weekless.id = 15;
  weekless.name = "No weekdays";
  weekless.exceptions[LocalDate{2024, 1, 10}] = test_support::periods({{480, 960}});
  for (Calendar* c : {&night, &irregular}) {
    for (int k = 0; k < 12; ++k) {
      c->exceptions[civil_from_days(day_of(dd) + static_cast<int64_t>(pick(80)) - 20)] =
          k % 3 == 0 ? test_support::periods({{600, 840}}) : std::vector<WorkPeriod>{};
    }
  }
  s.calendars.push_back(night);
  s.calendars.push_back(irregular);
  s.calendars.push_back(weekless);
  for (Activity& a : s.activities) {
    if (pick(6) == 0) a.calendar_id = 13 + static_cast<int64_t>(pick(3));
  }
  if (pick(5) == 0) s.projects[0].default_calendar_id = 13 + static_cast<int64_t>(pick(3));

  // Exports carry every global calendar: many come before the ones in use, so these sit far down the list.
  if (seed % 2 == 0) {
    std::vector<Calendar> many;
    for (int64_t k = 0; k < 18; ++k) {
      Calendar c;
      c.id = 900 + k;
      c.name = "Global " + std::to_string(k);
      for (size_t w = 1; w <= 5 + static_cast<size_t>(k % 2); ++w)
        c.week[w] = test_support::periods({{420 + static_cast<int>(k) * 5, 960}});
      many.push_back(c);
    }
    s.calendars.insert(s.calendars.begin(), many.begin(), many.end());
    for (Activity& a : s.activities) {
      if (pick(8) == 0) a.calendar_id = 900 + static_cast<int64_t>(pick(18));
    }
  }

  // Resources with and without calendars, some naming a calendar that does not exist.
  for (int64_t k = 0; k < 4; ++k) {
    Resource r;
    r.id = 500 + k;
    if (k == 0) r.calendar_id = 11;
    if (k == 1) r.calendar_id = 12;
    if (k == 2) r.calendar_id = 99;
    s.resources.push_back(r);
  }

  const ConstraintKind kinds[] = {ConstraintKind::StartOn,          ConstraintKind::StartOnOrAfter,
                                  ConstraintKind::StartOnOrBefore,  ConstraintKind::FinishOn,
                                  ConstraintKind::FinishOnOrAfter,  ConstraintKind::FinishOnOrBefore,
                                  ConstraintKind::MandatoryStart,   ConstraintKind::MandatoryFinish,
                                  ConstraintKind::AsLateAsPossible, ConstraintKind::Unknown};
  const double hours[] = {0.0, 0.25, 3.3, 7.99, 8.0, 16.0, 40.0, 0.0083, 0.00834, 120.5};
  for (Activity& a : s.activities) {
    const uint64_t roll = pick(40);
    if (roll == 0) a.kind = ActivityKind::StartMilestone;
    if (roll == 1) a.kind = ActivityKind::FinishMilestone;
    if (roll == 2) a.kind = ActivityKind::LevelOfEffort;
    if (roll == 3) a.kind = ActivityKind::WbsSummary;
    if (roll == 4 || roll == 5) {
      a.kind = ActivityKind::ResourceDependent;
      if (pick(4) != 0) a.primary_resource_id = 500 + static_cast<int64_t>(pick(5));
      if (pick(3) == 0) a.calendar_id.reset();
    }
    if (roll == 6) a.kind = ActivityKind::Unknown;
    if (roll == 7) a.calendar_id = 77;  // not in the schedule
    if (pick(6) == 0) a.remaining_duration_hrs = hours[pick(std::size(hours))];

    // Progress: times at any minute, inside or outside working time.
    const uint64_t progress = pick(14);
    auto before_dd = [&](int64_t max_days) {
      return stamp_time(dd - 1 - static_cast<int64_t>(pick(static_cast<uint64_t>(max_days) * kMinutesPerDay)));
    };
    if (progress == 0) {
      a.status = ActivityStatus::Completed;
      a.actual_start = before_dd(20);
      a.actual_finish = before_dd(3);
    } else if (progress == 1) {
      a.status = ActivityStatus::Completed;  // no actual dates at all
      a.actual_start.reset();
      a.actual_finish.reset();
    } else if (progress == 2) {
      a.status = ActivityStatus::Completed;
      a.actual_start = before_dd(5);
      a.actual_finish.reset();
    } else if (progress == 3 || progress == 4) {
      a.status = ActivityStatus::InProgress;
      a.actual_start = before_dd(10);
      a.actual_finish.reset();
    } else if (progress == 5) {
      a.status = ActivityStatus::NotStarted;  // started by its actual start all the same
      a.actual_start = before_dd(4);
    } else if (progress == 6) {
      a.status = ActivityStatus::InProgress;  // no actual start: not started
      a.actual_start.reset();
    }

    // Constraints on either slot, dated at any minute around the project.
    for (std::optional<Constraint>* slot : {&a.primary_constraint, &a.secondary_constraint}) {
      if (pick(7) != 0) continue;
      Constraint c;
      c.kind = kinds[pick(std::size(kinds))];
      if (pick(10) != 0)
        c.date = stamp_time(dd + static_cast<int64_t>(pick(60 * kMinutesPerDay)) - 10 * kMinutesPerDay);
      *slot = c;
    }
  }

  // Dates decades away: old actual starts and placeholder constraint dates.
  if (seed % 12 == 0 && s.activities.size() > 20) {
    s.activities[5].status = ActivityStatus::InProgress;
    s.activities[5].actual_start = test::dt(2005, 3, 14, 9, 30);
    s.activities[9].primary_constraint = test::constraint(ConstraintKind::StartOnOrAfter, test::dt(1901, 1, 1));
    s.activities[12].secondary_constraint =
        test::constraint(ConstraintKind::FinishOnOrBefore, test::dt(2150, 12, 31, 23, 59));
    s.activities[15].primary_constraint = test::constraint(ConstraintKind::MandatoryStart, test::dt(2049, 6, 1, 8));
  }

  const double lags[] = {0.0, 0.5, -30.0, 100.0, 1.25, -4.0, 24.0, 8.0083, -0.5, 2.0 / 3.0};
  for (Relationship& r : s.relationships) {
    if (pick(4) == 0) r.lag_hrs = lags[pick(std::size(lags))];
  }
  // Duplicates of the same kind with another lag, other kinds between the same pair, and an external end.
  const size_t original = s.relationships.size();
  for (size_t k = 0; k < original / 10; ++k) {
    Relationship r = s.relationships[pick(original)];
    r.id = 100'000 + static_cast<int64_t>(k);
    if (pick(2) == 0) {
      r.lag_hrs += 8.0;
    } else {
      r.kind = static_cast<RelationshipKind>(pick(4));
    }
    s.relationships.push_back(r);
  }
  Relationship external = s.relationships.front();
  external.predecessor_id = 987'654;
  external.predecessor_project_id = 2;
  s.relationships.push_back(external);
  if (seed % 7 == 3) {
    Relationship self = s.relationships.front();
    self.predecessor_id = self.successor_id;
    s.relationships.push_back(self);
  }
  // A working Saturday and a lost Wednesday near the data date.
  const int64_t today = day_of(dd);
  const int64_t saturday = today + (6 - weekday_of_day(today) + 7) % 7;
  s.calendars[0].exceptions[civil_from_days(saturday)] = test_support::periods({{480, 720}});
  s.calendars[1].exceptions[civil_from_days(today + 2)] = {};
  return s;
}

CpmOptions roughened_options(const Schedule& s, std::mt19937_64& rng) {
  CpmOptions o = *cpm_options_for_project(s, 1);
  o.float_type = static_cast<FloatType>(rng() % 3);
  o.lag_calendar = static_cast<LagCalendar>(rng() % 4);
  o.retained_logic = rng() % 3 != 0;
  o.progress_override = rng() % 4 == 0;
  o.ignore_calendar_exceptions = rng() % 5 == 0;
  o.critical_float_hrs = static_cast<double>(rng() % 3) * 8.0 - 4.0;
  if (rng() % 3 == 0) o.must_finish_by = o.data_date + static_cast<int64_t>(rng() % 100'000) - 20'000;
  if (rng() % 3 == 0) o.project_start = o.data_date + static_cast<int64_t>(rng() % 6'000) - 2'000;
  return o;
}

TEST(AuditRandomSchedules, RoughScheduleDataStillEqualsThePlainTranscription) {
  std::mt19937_64 rng(20261219);
  for (uint64_t seed = 1; seed <= 80; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Schedule s = roughened(seed, rng);
    const CpmOptions o = roughened_options(s, rng);
    DurationOverrides overrides;
    const bool with_overrides = seed % 4 == 0;
    if (with_overrides) {
      for (const Activity& a : s.activities) {
        if (rng() % 5 == 0) overrides[a.id] = static_cast<double>(rng() % 100) * 0.75 - 5.0;
      }
    }
    auto got = schedule_project(s, 1, o, with_overrides ? &overrides : nullptr);
    ASSERT_TRUE(got.ok()) << got.error().text();
    const CpmResult want = test::reference_pass(s, 1, o, with_overrides ? &overrides : nullptr);
    ASSERT_NO_FATAL_FAILURE(test::expect_as_reference(*got, want));

    // Re-dating the prepared network gives the same again.
    const CpmNetwork net = prepare_network(s, 1, o, with_overrides ? &overrides : nullptr);
    CpmPass pass(net);
    ASSERT_TRUE(run_pass(net, net.durations(), pass).ok());
    const CpmResult again = pass_result(net, pass, 0.0);
    for (size_t i = 0; i < want.activities.size(); ++i) {
      ASSERT_EQ(again.activities[i], want.activities[i]) << "re-dated activity " << want.activities[i].activity_id;
    }
    EXPECT_EQ(again.links, want.links);
  }
}

TEST(AuditRandomSchedules, AnExportSizedProjectEqualsThePlainTranscription) {
  // About the size of a large P6 project: four thousand activities, six thousand relationships.
  std::mt19937_64 rng(3994);
  for (uint64_t seed : {2, 3}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Schedule s = roughened(seed, rng, 4000);
    const CpmOptions o = roughened_options(s, rng);
    auto got = schedule_project(s, 1, o);
    ASSERT_TRUE(got.ok()) << got.error().text();
    const CpmResult want = test::reference_pass(s, 1, o);
    ASSERT_NO_FATAL_FAILURE(test::expect_as_reference(*got, want));
  }
}

TEST(AuditRandomSchedules, IsolatedFarOffDatesAreWalkedAndEqualThePlainTranscription) {
  // One date far before the data date and one far after, each alone: the calendar tables stay around the
  // dense part of the schedule and the dates beyond are walked.
  struct Case {
    const char* name;
    std::optional<LocalDateTime> actual_start;
    std::optional<Constraint> before, after;
    std::optional<int64_t> project_start, must_finish_by;
  };
  const Case cases[] = {
      {"placeholder constraints", std::nullopt, test::constraint(ConstraintKind::StartOnOrAfter, test::dt(1901, 1, 1)),
       test::constraint(ConstraintKind::FinishOnOrBefore, test::dt(2150, 12, 31, 23, 59)), std::nullopt, std::nullopt},
      {"old actual and a mandatory start decades on", test::dt(2005, 3, 14, 9, 30), std::nullopt,
       test::constraint(ConstraintKind::MandatoryStart, test::dt(2060, 6, 1, 8)), std::nullopt, std::nullopt},
      {"mandatory finish long ago and a far deadline", std::nullopt,
       test::constraint(ConstraintKind::MandatoryFinish, test::dt(1950, 2, 1, 17)), std::nullopt, std::nullopt,
       test::at(2110, 1, 1)},
      {"project start long ago and a finish-on decades on", std::nullopt, std::nullopt,
       test::constraint(ConstraintKind::FinishOn, test::dt(2090, 9, 3, 12)), test::at(1998, 4, 6, 8), std::nullopt},
  };
  std::mt19937_64 rng(1901);
  uint64_t seed = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Schedule s = roughened(seed++, rng);
    if (c.actual_start) {
      s.activities[5].status = ActivityStatus::InProgress;
      s.activities[5].actual_start = c.actual_start;
      s.activities[5].actual_finish.reset();
    }
    if (c.before) s.activities[9].primary_constraint = c.before;
    if (c.after) s.activities[30].secondary_constraint = c.after;
    CpmOptions o = *cpm_options_for_project(s, 1);
    if (c.project_start) o.project_start = c.project_start;
    if (c.must_finish_by) o.must_finish_by = c.must_finish_by;

    const CpmNetwork net = prepare_network(s, 1, o);
    for (const PreparedCalendar& cal : net.calendars) {
      if (!cal.tabulated()) continue;
      EXPECT_TRUE(cal.covers(o.data_date));
      EXPECT_FALSE(cal.covers(test::at(2000, 1, 1)));
      EXPECT_FALSE(cal.covers(test::at(2050, 1, 1)));
    }

    auto got = schedule_project(s, 1, o);
    ASSERT_TRUE(got.ok()) << got.error().text();
    const CpmResult want = test::reference_pass(s, 1, o);
    ASSERT_NO_FATAL_FAILURE(test::expect_as_reference(*got, want));

    CpmPass pass(net);
    ASSERT_TRUE(run_pass(net, net.durations(), pass).ok());
    const CpmResult again = pass_result(net, pass, 0.0);
    for (size_t i = 0; i < want.activities.size(); ++i) {
      ASSERT_EQ(again.activities[i], want.activities[i]) << "re-dated activity " << want.activities[i].activity_id;
    }
  }
}

}  // namespace
}  // namespace norvo::cpm
