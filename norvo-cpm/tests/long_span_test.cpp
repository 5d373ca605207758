// Networks whose dates reach further than the calendars' day walks (about 80 years): the calendar tables
// cover the network's span, and the dates stay those of the plain calendar walks.
#include <gtest/gtest.h>

#include <random>

#include "norvo/cpm/lib.hpp"
#include "norvo/cpm/pass.hpp"
#include "norvo/test_support/generate.hpp"
#include "reference_checks.hpp"
#include "reference_pass.hpp"
#include "support.hpp"

namespace norvo::cpm {
namespace {

using test::dt;
using test::Plan;
using RK = RelationshipKind;

void expect_same_dates(const CpmResult& got, const CpmResult& want) {
  ASSERT_EQ(got.activities.size(), want.activities.size());
  for (size_t i = 0; i < want.activities.size(); ++i) {
    ASSERT_EQ(got.activities[i], want.activities[i]) << "activity " << want.activities[i].activity_id;
  }
  EXPECT_EQ(got.links, want.links);
  EXPECT_EQ(got.project_finish, want.project_finish);
}

// 60 activities of three years' work each, in a chain with start and finish links, leads and lags, on the
// five-day calendar with a holiday every year: about 150 years.
Plan century_plan() {
  Plan p;
  p.s.calendars[0] = test_support::standard_calendar(1);
  for (int64_t y = 2024; y < 2250; ++y) p.s.calendars[0].exceptions[LocalDate{y, 12, 25}] = {};
  for (int64_t id = 1; id <= 60; ++id) {
    Activity a;  // built here rather than by Plan::add, whose name text g++ 12 warns about in a loop
    a.id = id;
    a.project_id = 1;
    a.calendar_id = 1;
    a.remaining_duration_hrs = 3 * 52 * 40;
    p.s.activities.push_back(a);
    if (id > 1) p.link(id - 1, id, id % 5 == 0 ? RK::SS : id % 7 == 0 ? RK::FF : RK::FS, id % 3 == 0 ? -16.0 : 8.0);
  }
  p.activity(30).primary_constraint = test::constraint(ConstraintKind::StartOnOrAfter, dt(2110, 6, 3, 13));
  p.activity(45).primary_constraint = test::constraint(ConstraintKind::FinishOnOrBefore, dt(2150, 1, 1));
  return p;
}

TEST(LongSpan, TablesCoverTheNetworkAndDatesMatchTheCalendarWalks) {
  const Plan p = century_plan();
  const CpmOptions o = p.options();
  const CpmResult r = p.run(o);
  ASSERT_TRUE(r.project_finish);
  EXPECT_GT(r.project_finish->year, 2150);  // well beyond the walks' 80 years
  expect_same_dates(r, test::reference_pass(p.s, 1, o));

  const CpmNetwork net = prepare_network(p.s, 1, o);
  const PreparedCalendar& cal = net.calendars[0];
  ASSERT_TRUE(cal.tabulated());
  EXPECT_TRUE(cal.direct());
  EXPECT_TRUE(cal.covers(datetime_to_minutes(*r.project_finish)));
  EXPECT_GT(net.position_reach, 3 * 52 * 40 * 60);  // every duration and lag counts in positions
  CpmPass pass(net);
  ASSERT_TRUE(run_pass(net, net.durations(), pass).ok());
  expect_same_dates(pass_result(net, pass, 0.0), r);
}

TEST(LongSpan, AnAmountBeyondOneWalkIsDatedAsTheWalksDateIt) {
  // One duration longer than a walk can count: the walks stop short, and the pass dates as they do.
  const Plan p = century_plan();
  const CpmOptions o = p.options();
  const CpmNetwork net = prepare_network(p.s, 1, o);
  const uint32_t at = *net.position_of(20);
  for (const double hours : {1e6 * 60.0, 0.5 * static_cast<double>(net.position_reach) / 60.0}) {
    SCOPED_TRACE(testing::Message() << hours << " hours");
    const DurationOverrides overrides{{20, hours}};
    const CpmResult want = test::reference_pass(p.s, 1, o, &overrides);
    auto one_shot = schedule_project(p.s, 1, o, &overrides);
    ASSERT_TRUE(one_shot.ok()) << one_shot.error().text();
    expect_same_dates(*one_shot, want);
    std::vector<int64_t> durations = net.durations();
    durations[at] = net.duration_minutes(at, hours);
    CpmPass pass(net);
    ASSERT_TRUE(run_pass(net, durations, pass).ok());
    expect_same_dates(pass_result(net, pass, 0.0), want);
  }
}

// A generated project on three calendars with holidays, with a constraint every year on half of its
// activities: the network spans about a century, so its tables step by the week. Links across calendars,
// lags on each calendar, the one-shot pass and re-dating with other durations all date as the plain
// transcription of the rules. With one calendar whose weeks differ too much to list by the week, every
// table of the network steps by the day, and the dates are the same. The passes of the other unit than the
// tables' leave them to the stamps, and date alike too.
TEST(LongSpan, NetworksOverACenturyDateAsThePlainTranscriptionWhateverTheirTablesStepBy) {
  std::mt19937_64 rng(1995);
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    const bool varied = seed % 4 == 0;
    SCOPED_TRACE("seed " + std::to_string(seed) + (varied ? ", one calendar too varied for weeks" : ""));
    test::GenerateSpec spec;
    spec.activities = 200;
    spec.links = 320;
    spec.calendar_run = 1 + static_cast<size_t>(rng() % 20);
    Schedule s = test::generate_schedule(seed, spec);
    for (int k = 0; k < 96; ++k) {  // a date every year, each within reach of the one before
      s.activities[static_cast<size_t>(2 * k + 3)].secondary_constraint =
          test::constraint(k % 2 ? ConstraintKind::FinishOnOrAfter : ConstraintKind::StartOnOrAfter,
                           test::dt(2025 + k, 3 + k % 9, 1 + k % 27, 9));
    }
    if (varied) {  // partial days of many lengths, each in a week of its own
      for (int64_t k = 0; k < 60; ++k) {
        const int64_t day = day_of(datetime_to_minutes(test::dt(2024, 2, 5))) + 7 * k + k % 5;
        s.calendars[1].exceptions[civil_from_days(day)] = {WorkPeriod{480, static_cast<uint16_t>(540 + 7 * k)}};
      }
    }
    CpmOptions o = *cpm_options_for_project(s, 1);
    o.lag_calendar = static_cast<LagCalendar>(seed % 4);
    o.float_type = static_cast<FloatType>(seed % 3);
    const CpmNetwork net = prepare_network(s, 1, o);
    EXPECT_EQ(net.by_week, !varied);
    for (const PreparedCalendar& cal : net.calendars) EXPECT_EQ(cal.by_week(), net.by_week && cal.tabulated());

    auto one_shot = schedule_project(s, 1, o);
    ASSERT_TRUE(one_shot.ok()) << one_shot.error().text();
    ASSERT_NO_FATAL_FAILURE(test::expect_as_reference(*one_shot, test::reference_pass(s, 1, o)));

    DurationOverrides overrides;
    std::vector<int64_t> durations = net.durations();
    for (const Activity& a : s.activities) {
      if (rng() % 3 != 0) continue;
      const double hours = static_cast<double>(rng() % 300);
      overrides[a.id] = hours;
      const uint32_t at = *net.position_of(a.id);
      durations[at] = net.duration_minutes(at, hours);
    }
    const CpmResult want = test::reference_pass(s, 1, o, &overrides);
    CpmPass pass(net);
    ASSERT_TRUE(run_pass(net, durations, pass).ok());
    ASSERT_NO_FATAL_FAILURE(test::expect_as_reference(pass_result(net, pass, 0.0), want));
    // Passes of the other unit leave the tables to the stamps, and date alike.
    CpmNetwork other = net;
    other.by_week = !net.by_week;
    CpmPass other_pass(other);
    ASSERT_TRUE(run_pass(other, durations, other_pass).ok());
    ASSERT_NO_FATAL_FAILURE(test::expect_as_reference(pass_result(other, other_pass, 0.0), want));
  }
}

}  // namespace
}  // namespace norvo::cpm
