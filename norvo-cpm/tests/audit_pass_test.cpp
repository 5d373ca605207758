// Hand-computed cases for dating, float and network rules that the other engine tests leave open. Plan's
// calendar works Monday to Friday 08:00-16:00; the data date is Monday 2024-01-01 08:00.
#include <gtest/gtest.h>

#include "norvo/cpm/lib.hpp"
#include "support.hpp"

namespace norvo::cpm {
namespace {

using test::dt;
using test::Plan;
using test::result_of;
using test::warning_of;
using CK = ConstraintKind;
using RK = RelationshipKind;

TEST(AuditPass, BackwardPassRules) {
  {
    // A start-to-start successor caps A's late finish at its late start plus A's duration: B (16 h) may
    // start Thursday 08:00 at the latest, so A (8 h) must finish by Thursday 16:00, not Friday.
    Plan p;
    p.add(1, 8);
    p.add(2, 16);
    p.add(3, 40);
    p.link(1, 2, RK::SS);
    const CpmResult r = p.run();
    EXPECT_EQ(result_of(r, 2).late_start, dt(2024, 1, 4, 8));
    EXPECT_EQ(result_of(r, 1).late_finish, dt(2024, 1, 4, 16));
    EXPECT_EQ(result_of(r, 1).total_float_hrs, 24.0);
  }
  {
    // Outside retained logic a completed successor plays no part in its predecessor's late dates or free
    // float, though the predecessor still drives it (negative slack) and stands among its driving
    // predecessors.
    Plan p;
    p.add(1, 8);
    Activity& done = p.add(2, 8);
    done.status = ActivityStatus::Completed;
    done.actual_start = dt(2023, 12, 28, 8);
    done.actual_finish = dt(2023, 12, 28, 16);
    p.add(3, 24);
    p.link(1, 2);
    CpmOptions o = p.options();
    o.retained_logic = false;
    const CpmResult r = p.run(o);
    EXPECT_EQ(result_of(r, 1).late_finish, dt(2024, 1, 3, 16));
    EXPECT_EQ(result_of(r, 1).total_float_hrs, 16.0);
    EXPECT_EQ(result_of(r, 1).free_float_hrs, 16.0);
    EXPECT_EQ(result_of(r, 2).driving_predecessors, (IdList{1}));
    EXPECT_TRUE(r.links.empty());  // its successor is completed
  }
  {
    // A started activity's constraints cap its late finish although they do not move its early dates.
    Plan p;
    Activity& a = p.add(1, 8);
    a.status = ActivityStatus::InProgress;
    a.actual_start = dt(2023, 12, 29, 8);
    a.primary_constraint = test::constraint(CK::FinishOnOrBefore, dt(2024, 1, 1, 12));
    a.secondary_constraint = test::constraint(CK::StartOnOrAfter, dt(2024, 1, 3, 8));
    p.add(3, 40);
    const CpmResult r = p.run();
    EXPECT_EQ(result_of(r, 1).early_finish, dt(2024, 1, 1, 16));
    EXPECT_EQ(result_of(r, 1).late_finish, dt(2024, 1, 1, 12));
    EXPECT_EQ(result_of(r, 1).total_float_hrs, -4.0);
    EXPECT_TRUE(result_of(r, 1).critical);
  }
}

TEST(AuditPass, FloatRules) {
  {
    // Started work: its start float is its finish float, whatever the float type. A resumes at the data
    // date and finishes Monday 16:00; C holds the finish at Friday 16:00: 32 hours, although its actual
    // start lies 40 working hours before its late start.
    Plan p;
    Activity& a = p.add(1, 8);
    a.status = ActivityStatus::InProgress;
    a.actual_start = dt(2023, 12, 29, 8);
    p.add(3, 40);
    for (FloatType type : {FloatType::Start, FloatType::Smallest}) {
      CpmOptions o = p.options();
      o.float_type = type;
      EXPECT_EQ(result_of(p.run(o), 1).total_float_hrs, 32.0) << spelling(type);
    }
  }
  {
    // The pair slack is the smaller of two kinds' slacks: FS gives 8 hours (Tuesday), FF 16, so A's free
    // float is 8 hours and B has no driving predecessor.
    Plan p;
    p.add(1, 8);
    p.add(2, 8).primary_constraint = test::constraint(CK::StartOnOrAfter, dt(2024, 1, 3, 8));
    p.add(3, 40);
    p.link(1, 2, RK::FS);
    p.link(1, 2, RK::FF);
    const CpmResult r = p.run();
    ASSERT_EQ(r.links.size(), 2u);
    EXPECT_EQ(r.links[0].slack_hrs, 8.0);
    EXPECT_EQ(r.links[1].slack_hrs, 16.0);
    EXPECT_EQ(result_of(r, 1).free_float_hrs, 8.0);
    EXPECT_EQ(result_of(r, 1).late_finish, dt(2024, 1, 4, 16));  // before B's late start, Friday 08:00
    EXPECT_EQ(result_of(r, 1).total_float_hrs, 24.0);
    EXPECT_TRUE(result_of(r, 2).driving_predecessors.empty());
  }
  {
    // A predecessor linked by two kept relationships whose pair slack is 0 stands twice.
    Plan p;
    p.add(1, 8);
    p.add(2, 8);
    p.link(1, 2, RK::FS);
    p.link(1, 2, RK::SS);
    const CpmResult r = p.run();
    EXPECT_EQ(result_of(r, 2).early_start, dt(2024, 1, 2, 8));
    EXPECT_EQ(result_of(r, 2).driving_predecessors, (IdList{1, 1}));
    ASSERT_EQ(r.links.size(), 2u);
    EXPECT_TRUE(r.links[0].driving);
    EXPECT_FALSE(r.links[1].driving);
    EXPECT_EQ(r.links[1].slack_hrs, 8.0);
    EXPECT_TRUE(result_of(r, 1).on_longest_path);
  }
  {
    // The critical threshold is compared in whole minutes: 7.999 hours rounds to 480 minutes, so 8 hours of
    // float is critical.
    Plan p;
    p.add(1, 8);
    p.add(2, 16);
    p.s.projects[0].critical_float_hrs = 7.999;
    const CpmResult r = p.run();
    EXPECT_EQ(result_of(r, 1).total_float_hrs, 8.0);
    EXPECT_TRUE(result_of(r, 1).critical);
  }
}

TEST(AuditPass, LongestPathStopsAtCompletedWork) {
  // A -> C (completed) -> B: B finishes last and C drives it, but the walk does not pass through completed
  // work, so A stays off the longest path although its link to C has negative slack.
  Plan p;
  p.add(1, 8);
  Activity& c = p.add(3, 8);
  c.status = ActivityStatus::Completed;
  c.actual_start = dt(2023, 12, 27, 8);
  c.actual_finish = dt(2023, 12, 29, 16);  // no working time left before the data date
  p.add(2, 40);
  p.link(1, 3);
  p.link(3, 2);
  CpmOptions o = p.options();
  o.retained_logic = false;  // under retained logic C would stay in the logic, A before it
  const CpmResult r = p.run(o);
  EXPECT_TRUE(result_of(r, 2).on_longest_path);
  EXPECT_EQ(result_of(r, 2).driving_predecessors, (IdList{3}));
  EXPECT_FALSE(result_of(r, 3).on_longest_path);
  EXPECT_EQ(result_of(r, 3).driving_predecessors, (IdList{1}));
  EXPECT_FALSE(result_of(r, 1).on_longest_path);
  EXPECT_EQ(result_of(r, 1).total_float_hrs, 32.0);
}

TEST(AuditPass, MandatoryDatesAreTakenAsTheyStand) {
  // A mandatory start on a Saturday: a milestone stays there, a task starts there and runs from the next
  // working minute.
  Plan p;
  p.add(1, 0, ActivityKind::StartMilestone).primary_constraint =
      test::constraint(CK::MandatoryStart, dt(2024, 1, 6, 10));
  p.add(2, 8).primary_constraint = test::constraint(CK::MandatoryStart, dt(2024, 1, 6, 10));
  p.add(3, 8).primary_constraint = test::constraint(CK::MandatoryFinish, dt(2024, 1, 6, 10));
  p.add(4, 80);
  const CpmResult r = p.run();
  EXPECT_EQ(result_of(r, 1).early_start, dt(2024, 1, 6, 10));
  EXPECT_EQ(result_of(r, 1).early_finish, dt(2024, 1, 6, 10));
  EXPECT_EQ(result_of(r, 1).late_finish, dt(2024, 1, 5, 16));  // capped at the date, then snapped back
  EXPECT_EQ(result_of(r, 2).early_start, dt(2024, 1, 6, 10));
  EXPECT_EQ(result_of(r, 2).early_finish, dt(2024, 1, 8, 16));
  EXPECT_EQ(result_of(r, 3).early_start, dt(2024, 1, 5, 8));
  EXPECT_EQ(result_of(r, 3).early_finish, dt(2024, 1, 6, 10));
}

TEST(AuditNetwork, IdsSharedByTwoRecordsTakeTheLater) {
  Plan p;
  Calendar round_the_clock;
  round_the_clock.id = 1;  // the same id as the Plan's calendar, later in the list
  for (auto& day : round_the_clock.week) day = test_support::periods({{0, 1440}});
  p.s.calendars.push_back(round_the_clock);
  Resource first, second;
  first.id = second.id = 5;
  first.calendar_id = 99;
  second.calendar_id = 1;
  p.s.resources = {first, second};
  p.add(1, 24);
  p.add(2, 8, ActivityKind::ResourceDependent).primary_resource_id = 5;
  p.add(3, 8);
  p.add(3, 16);  // a second activity 3: relationships attach to it
  p.add(4, 8);
  p.link(3, 4);
  const CpmResult r = p.run();
  EXPECT_EQ(result_of(r, 1).early_finish, dt(2024, 1, 2, 8));
  EXPECT_EQ(result_of(r, 2).early_finish, dt(2024, 1, 1, 16));
  EXPECT_EQ(warning_of(r, "RSRC_DEPENDENT_ACTIVITY_CALENDAR"), nullptr);
  ASSERT_EQ(r.activities.size(), 5u);
  EXPECT_EQ(result_of(r, 4).early_start, dt(2024, 1, 2, 0));  // after the 16-hour activity 3
}

TEST(AuditNetwork, RelationshipsWithOneEndOutside) {
  Plan p;
  p.add(1, 8);
  p.add(2, 8);
  p.add(9, 8, ActivityKind::WbsSummary);
  Activity other;
  other.id = 60;
  other.project_id = 2;
  p.s.activities.push_back(other);
  p.link(1, 88);                      // a successor that exists nowhere: noted by its own id
  Relationship& out = p.link(2, 60);  // into another project
  out.project_id = 2;
  p.link(1, 60);  // same project ids, the end exists elsewhere: dropped
  p.link(2, 9);   // into a WBS summary: dropped
  const CpmResult r = p.run();
  const CpmWarning* w = warning_of(r, "EXTERNAL_RELATIONSHIPS");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->sample_activity_ids, (std::vector<int64_t>{88, 60}));
  EXPECT_EQ(w->count, 2u);
  EXPECT_EQ(w->severity, "unsupported");
  EXPECT_EQ(w->message,
            "Relationships to activities outside this project/file are ignored (external dates not applied)");

  // Without network activities every relationship is ignored.
  Plan empty;
  empty.add(1, 8, ActivityKind::LevelOfEffort);
  empty.link(1, 77);
  empty.link(66, 1);
  const CpmResult e = empty.run();
  EXPECT_TRUE(e.activities.empty());
  EXPECT_EQ(warning_of(e, "EXTERNAL_RELATIONSHIPS"), nullptr);
  ASSERT_NE(warning_of(e, "LOE_WBS_SUMMARY"), nullptr);
  EXPECT_EQ(warning_of(e, "LOE_WBS_SUMMARY")->sample_activity_ids, std::vector<int64_t>{1});
  EXPECT_FALSE(e.project_finish);
  EXPECT_EQ(e.data_date, dt(2024, 1, 1, 8));
  EXPECT_EQ(e.engine, "norvo-cpm 0.1.0");
}

TEST(AuditNetwork, LoopsAndOutOfSequenceProgress) {
  Plan p;
  p.add(1, 8);
  p.link(1, 1);  // a relationship to itself is a loop
  p.add(2, 8);
  Activity& started_in_loop = p.add(3, 8);
  started_in_loop.actual_start = dt(2023, 12, 29, 8);
  p.link(1, 3);  // downstream of the loop: excluded, but still out of sequence
  Activity& done = p.add(4, 8);
  done.status = ActivityStatus::Completed;  // completed without an actual finish
  Activity& after_done = p.add(5, 8);
  after_done.actual_start = dt(2023, 12, 29, 8);
  p.link(4, 5);
  Activity& after_ff = p.add(6, 8);
  after_ff.actual_start = dt(2023, 12, 29, 8);
  p.link(2, 6, RK::FF);  // only finish-to-start predecessors count
  const CpmResult r = p.run();
  EXPECT_EQ(warning_of(r, "CIRCULAR_LOGIC")->sample_activity_ids, (std::vector<int64_t>{1, 3}));
  EXPECT_EQ(warning_of(r, "CIRCULAR_LOGIC")->message,
            "Activities in or downstream of a relationship loop were excluded from the calculation");
  EXPECT_FALSE(result_of(r, 3).scheduled);
  EXPECT_FALSE(result_of(r, 3).early_start);
  const CpmWarning* w = warning_of(r, "OUT_OF_SEQUENCE");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->sample_activity_ids, (std::vector<int64_t>{3, 5}));
}

}  // namespace
}  // namespace norvo::cpm
