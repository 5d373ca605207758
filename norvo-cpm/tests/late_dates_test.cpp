// Late starts that a start link binds, where the bound falls outside the activity's working time: P6 keeps
// the latest working moment at or before the bound (the end of the period before), never the start of the
// next period, and a start milestone ahead of such an activity takes that date as its late finish.
#include <gtest/gtest.h>

#include <string>

#include "norvo/cpm/lib.hpp"
#include "reference_checks.hpp"
#include "reference_pass.hpp"
#include "support.hpp"

namespace norvo::cpm {
namespace {

using test::dt;
using test::Plan;
using test::result_of;
using RK = RelationshipKind;

// Every day 08:00-16:00.
Calendar seven_day_calendar(int64_t id) {
  Calendar c;
  c.id = id;
  c.name = "Seven day";
  for (int w = 0; w < 7; ++w) c.week[static_cast<size_t>(w)] = test_support::periods({{480, 960}});
  return c;
}

struct BoundCase {
  const char* name;
  RK kind;
  double lag;  // hours, on the successor's calendar
  int64_t successor_calendar;
  bool through_finish_link;  // the successor's late finish is held by a seven-day finish-to-start successor
  LocalDateTime late_start, late_finish;
};

TEST(LateDates, AStartBoundOutsideWorkingTimeKeepsTheLatestWorkingMomentBeforeIt) {
  // A runs Monday to Friday (8 h); the project runs to Friday 2024-01-12 16:00 on a ten-day driver. The
  // successor ends at the project's finish, or a seven-day successor of 48 h holds it from Sunday 08:00.
  const BoundCase cases[] = {
      // Seven-day SS successor from Sunday 07 08:00, lag 8 h back to Saturday 06 08:00.
      {"SS lag ending on Saturday", RK::SS, 8, 2, false, dt(2024, 1, 5, 16), dt(2024, 1, 8, 16)},
      // Seven-day SF successor finishing Saturday 06 16:00 (the period before Sunday 08:00).
      {"SF from a Saturday finish", RK::SF, 0, 2, true, dt(2024, 1, 5, 16), dt(2024, 1, 8, 16)},
      // On A's own calendar the bound is the start of Monday 08's period, which stays.
      {"SS on the same calendar", RK::SS, 0, 1, false, dt(2024, 1, 8, 8), dt(2024, 1, 8, 16)},
  };
  for (const BoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    Plan p;
    p.s.calendars.push_back(seven_day_calendar(2));
    p.add(10, 80);
    p.add(1, 8);
    p.add(5, 0, ActivityKind::StartMilestone);
    p.link(5, 1);
    if (c.through_finish_link) {
      p.add(2, 8).calendar_id = c.successor_calendar;
      p.add(3, 48).calendar_id = 2;
      p.link(2, 3);
    } else {
      p.add(2, c.successor_calendar == 2 ? 48 : 40).calendar_id = c.successor_calendar;
    }
    p.link(1, 2, c.kind, c.lag);
    CpmOptions o = p.options();
    o.lag_calendar = LagCalendar::Successor;
    const CpmResult r = p.run(o);
    const CpmActivityResult& a = result_of(r, 1);
    EXPECT_EQ(r.project_finish, dt(2024, 1, 12, 16));
    EXPECT_EQ(a.late_start, c.late_start);
    EXPECT_EQ(a.late_finish, c.late_finish);
    EXPECT_EQ(a.total_float_hrs, 40.0);  // the form of a date moves no working position
    // The start milestone before A finishes late where A starts late.
    const CpmActivityResult& m = result_of(r, 5);
    EXPECT_EQ(m.late_finish, c.late_start);
    EXPECT_EQ(m.late_start, c.late_start);
    ASSERT_NO_FATAL_FAILURE(test::expect_as_reference(r, test::reference_pass(p.s, 1, o)));
  }
}

// Where the finish bound and an SF bound meet at one working position, the late start is the earlier of its
// two dates, the SF successor's late finish at a period's end, as P6 gives it.
TEST(LateDates, ATieWithTheFinishBoundKeepsTheEarlierForm) {
  Plan p;
  p.add(10, 80);  // the project runs to Friday 2024-01-12 16:00
  p.add(1, 8);    // A
  p.add(2, 8);    // B, finishing late Monday 16:00 before C's nine days
  p.add(3, 72);
  p.add(4, 64);  // D, starting late Wednesday 08:00
  p.link(2, 3);
  p.link(1, 4);
  p.link(1, 2, RK::SF, 0);
  const CpmResult r = p.run();
  EXPECT_EQ(result_of(r, 2).late_finish, dt(2024, 1, 1, 16));
  const CpmActivityResult& a = result_of(r, 1);
  EXPECT_EQ(a.late_start, dt(2024, 1, 1, 16));
  EXPECT_EQ(a.late_finish, dt(2024, 1, 2, 16));
  EXPECT_EQ(a.total_float_hrs, 8.0);
  ASSERT_NO_FATAL_FAILURE(test::expect_as_reference(r, test::reference_pass(p.s, 1, p.options())));
}

// Dates at a position inside a working period, where the end of one working minute is the start of the
// next: a finish that a finish link drives there, a finish milestone there, and a start milestone whose late
// date lies there, with work before it on its own calendar and on another.
TEST(LateDates, DatesInsideAPeriodAreOneDateWhicheverLinkBindsThem) {
  Plan p;
  p.s.calendars.push_back(seven_day_calendar(2));
  p.add(10, 80);  // the project runs to Friday 2024-01-12 16:00
  p.add(1, 12);   // X finishes Tuesday 12:00
  p.add(2, 4);    // Y, finish to finish from X
  p.add(3, 0, ActivityKind::FinishMilestone);
  p.link(1, 2, RK::FF, 0);
  p.link(1, 3, RK::FF, 0);
  p.add(5, 0, ActivityKind::StartMilestone);  // M, before B's last 20 h from Wednesday 12:00
  p.add(6, 20);
  p.link(5, 6);
  p.add(7, 8);  // before M on its calendar, start to start
  p.link(7, 5, RK::SS, 0);
  p.add(8, 8).calendar_id = 2;  // before M on the seven-day calendar
  p.link(8, 5);
  const CpmResult r = p.run();
  EXPECT_EQ(result_of(r, 2).early_start, dt(2024, 1, 2, 8));
  EXPECT_EQ(result_of(r, 2).early_finish, dt(2024, 1, 2, 12));
  EXPECT_EQ(result_of(r, 3).early_finish, dt(2024, 1, 2, 12));
  EXPECT_EQ(result_of(r, 5).late_start, dt(2024, 1, 10, 12));
  EXPECT_EQ(result_of(r, 5).late_finish, dt(2024, 1, 10, 12));
  EXPECT_EQ(result_of(r, 7).late_start, dt(2024, 1, 10, 12));
  EXPECT_EQ(result_of(r, 7).late_finish, dt(2024, 1, 11, 12));
  EXPECT_EQ(result_of(r, 8).late_start, dt(2024, 1, 9, 12));
  EXPECT_EQ(result_of(r, 8).late_finish, dt(2024, 1, 10, 12));
  ASSERT_NO_FATAL_FAILURE(test::expect_as_reference(r, test::reference_pass(p.s, 1, p.options())));
}

}  // namespace
}  // namespace norvo::cpm
