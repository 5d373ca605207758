// Work finished out of sequence under retained logic, as P6 dates it: a completed activity with a predecessor
// that is not completed stays in both passes as work with nothing left. Two calendars (Monday to Friday
// 08:00-12:00 and 13:00-17:00, and every day 08:00-16:00), data date Saturday 2024-03-02 00:00.
#include <gtest/gtest.h>

#include "norvo/cpm/lib.hpp"
#include "norvo/cpm/pass.hpp"
#include "reference_pass.hpp"
#include "support.hpp"

namespace norvo::cpm {
namespace {

using test::dt;
using test::Plan;
using test::result_of;
using RK = RelationshipKind;

// P (1, started, five-day) -> C (2, completed Friday 16:00, five-day) -> S (3, not started, seven-day, 8 h).
// C shows its actual dates; the dates it is held at show in its successors.
Plan held_plan(RK kind, double lag, double p_remaining) {
  Plan p;
  p.s.projects[0].data_date = dt(2024, 3, 2, 0);  // Saturday
  p.s.calendars[0] = test_support::standard_calendar(1);
  Calendar seven = test_support::day_calendar(2);
  seven.name = "Seven day";
  for (size_t w = 0; w < 7; ++w) seven.week[w] = test_support::periods({{480, 960}});
  p.s.calendars.push_back(seven);
  p.add(1, p_remaining).actual_start = dt(2024, 2, 29, 8);
  Activity& c = p.add(2, 8);
  c.status = ActivityStatus::Completed;
  c.actual_start = dt(2024, 2, 29, 8);
  c.actual_finish = dt(2024, 3, 1, 16);
  p.add(3, 8).calendar_id = 2;
  p.link(1, 2, kind, lag);
  p.link(2, 3);
  return p;
}

void expect_same_dates(const CpmResult& got, const CpmResult& want) {
  EXPECT_EQ(got.activities, want.activities);
  EXPECT_EQ(got.links, want.links);
  EXPECT_EQ(got.project_finish, want.project_finish);
}

// The one-shot pass, the plain transcription and a prepared network dated twice agree.
CpmResult run_all_ways(const Plan& p, const CpmOptions& o) {
  const CpmResult r = p.run(o);
  expect_same_dates(r, test::reference_pass(p.s, 1, o));
  const CpmNetwork net = prepare_network(p.s, 1, o);
  CpmPass pass(net);
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(run_pass(net, net.durations(), pass).ok());
    const CpmResult again = pass_result(net, pass, 0.0);
    expect_same_dates(again, r);
    EXPECT_EQ(again.warnings, r.warnings);
  }
  return r;
}

TEST(HeldInLogic, AnUnfinishedFinishToStartPredecessorHoldsCompletedWorkAndItsSuccessors) {
  Plan p = held_plan(RK::FS, 0, 0);  // P's early finish: Monday 08:00
  p.activity(3).primary_constraint = test::constraint(ConstraintKind::FinishOnOrBefore, dt(2024, 3, 3, 16));
  const CpmResult r = run_all_ways(p, p.options());
  const CpmActivityResult& c = result_of(r, 2);
  EXPECT_EQ(c.early_start, dt(2024, 2, 29, 8));  // it shows its actual dates; it is held at Monday 08:00
  EXPECT_EQ(c.early_finish, dt(2024, 3, 1, 16));
  EXPECT_FALSE(c.late_start || c.late_finish || c.total_float_hrs || c.free_float_hrs);
  EXPECT_FALSE(c.critical);
  const CpmActivityResult& s = result_of(r, 3);
  EXPECT_EQ(s.early_start, dt(2024, 3, 4, 8));
  EXPECT_EQ(s.late_start, dt(2024, 3, 3, 8));  // Sunday, from its finish-on-or-before
  EXPECT_EQ(s.total_float_hrs, -8.0);
  // Backward, C bounds P: C's late start (Sunday 08:00) taken back to working time on P's calendar.
  const CpmActivityResult& pred = result_of(r, 1);
  EXPECT_EQ(pred.late_finish, dt(2024, 3, 1, 17));
  EXPECT_EQ(pred.total_float_hrs, 0.0);
  EXPECT_TRUE(pred.critical);
  EXPECT_EQ(pred.free_float_hrs, 0.0);
  EXPECT_TRUE(pred.on_longest_path);  // the path runs on through C
  EXPECT_EQ(c.driving_predecessors, (IdList{1}));
  EXPECT_EQ(s.driving_predecessors, (IdList{2}));
}

TEST(HeldInLogic, AnUnfinishedFinishToFinishPredecessorBoundsTheFinishBothWays) {
  const Plan p = held_plan(RK::FF, 0, 79);  // P's early finish: Friday 2024-03-15 16:00
  const CpmResult r = run_all_ways(p, p.options());
  EXPECT_EQ(result_of(r, 1).early_finish, dt(2024, 3, 15, 16));
  EXPECT_EQ(result_of(r, 3).early_start, dt(2024, 3, 16, 8));  // after C, held at that Friday 16:00
  EXPECT_EQ(r.project_finish, dt(2024, 3, 16, 16));
  // C's late finish (S's late start, Saturday 08:00, taken back to Friday 17:00) is P's late finish.
  EXPECT_EQ(result_of(r, 1).late_finish, dt(2024, 3, 15, 17));
  EXPECT_EQ(result_of(r, 1).total_float_hrs, 1.0);
}

TEST(HeldInLogic, ABoundBeforeTheDataDateLeavesTheDataDate) {
  Plan p = held_plan(RK::FS, -80, 0);  // the lead reaches back to Monday 2024-02-19
  p.add(4, 8).calendar_id = 2;
  p.link(2, 4, RK::FS, 4);  // 4 h on C's calendar from C, held at the data date: Monday 12:00
  const CpmResult r = run_all_ways(p, p.options());
  EXPECT_EQ(result_of(r, 3).early_start, dt(2024, 3, 2, 8));
  EXPECT_EQ(result_of(r, 4).early_start, dt(2024, 3, 4, 12));  // from the actual finish it would be 11:00
}

TEST(HeldInLogic, OtherProgressModesAndFinishedPredecessorsKeepTheActualDates) {
  struct Case {
    const char* name;
    bool retained, override_, predecessor_completed;
  };
  for (const Case& k : {Case{"actual dates", false, false, false}, Case{"progress override", true, true, false},
                        Case{"all predecessors completed", true, false, true}}) {
    SCOPED_TRACE(k.name);
    Plan p = held_plan(RK::FS, 0, 0);
    if (k.predecessor_completed) {
      Activity& pred = p.activity(1);
      pred.status = ActivityStatus::Completed;
      pred.actual_finish = dt(2024, 3, 1, 12);
    }
    CpmOptions o = p.options();
    o.retained_logic = k.retained;
    o.progress_override = k.override_;
    const CpmResult r = run_all_ways(p, o);
    EXPECT_EQ(result_of(r, 2).early_start, dt(2024, 2, 29, 8));
    EXPECT_EQ(result_of(r, 2).early_finish, dt(2024, 3, 1, 16));
    EXPECT_EQ(result_of(r, 3).early_start, dt(2024, 3, 2, 8));  // from the data date
  }
}

}  // namespace
}  // namespace norvo::cpm
