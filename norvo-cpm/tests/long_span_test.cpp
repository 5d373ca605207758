// Networks whose dates reach further than the calendars' day walks (about 80 years): the calendar tables
// cover the network's span, and the dates stay those of the plain calendar walks.
#include <gtest/gtest.h>

#include "norvo/cpm/lib.hpp"
#include "norvo/cpm/pass.hpp"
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
  p.s.calendars[0] = test::standard_calendar(1);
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

}  // namespace
}  // namespace norvo::cpm
