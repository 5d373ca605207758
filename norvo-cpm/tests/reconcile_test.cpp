/*
 * Checks how the engine's dates are compared with the dates P6 stored. The usual pattern is to
 * build a small plan, run the engine, write its result into the schedule with store_as_p6 and then
 * alter a few stored values, so the expected differences are known exactly. Storing must come
 * before altering, since it overwrites the P6 fields. compare_stored makes one pass and one
 * comparison, while reconcile_project runs the whole path and can turn a failure into an
 * inconclusive verdict.
 */
#include "norvo/cpm/reconcile.hpp"

#include <gtest/gtest.h>

#include "norvo/cpm/lib.hpp"
#include "norvo/test_support/generate.hpp"
#include "support.hpp"

namespace norvo::cpm {
namespace {

using test::dt;
using test::Plan;
using test::store_as_p6;

// Moves by elapsed minutes, not working minutes, so the result may fall outside working hours:
// Monday 16:00 plus 600 gives Tuesday 02:00. A negative count goes back.
LocalDateTime plus_minutes(const LocalDateTime& t, int64_t m) {
  return minutes_to_datetime(datetime_to_minutes(t) + m);
}

// Makes a single pass and a single comparison on project 1, without the second look at calendar
// exceptions that reconcile_project may take. Both results are dereferenced unchecked, so the
// schedule needs a data date and a pass that succeeds.
ReconcileReport compare_stored(const Schedule& s) {
  return compare_with_p6(s, *schedule_project(s, 1, *cpm_options_for_project(s, 1)));
}

TEST(Reconcile, EngineDatesWrittenBackPass) {
  test::GenerateSpec spec;
  spec.activities = 300;
  spec.links = 450;
  spec.progress = false;
  Schedule s = test::generate_schedule(5, spec);
  for (Activity& a : s.activities) {
    if (a.id % 7 == 0) a.status = ActivityStatus::Completed;  // completed work is left out of the comparison
  }
  const CpmResult r = *schedule_project(s, 1, *cpm_options_for_project(s, 1));
  store_as_p6(s, r);
  auto outcome = reconcile_project(s, 1);
  ASSERT_TRUE(outcome.ok());
  ASSERT_TRUE(outcome->has_value());
  const ReconcileReport& rep = (*outcome)->report;
  EXPECT_EQ(rep.verdict, "pass");
  EXPECT_FALSE(rep.note);
  EXPECT_EQ(rep.engine_version, "norvo-cpm 0.1.0");
  EXPECT_EQ(rep.project_id, 1);
  // Guards the equalities below: exact also equals compared when nothing was compared.
  EXPECT_GT(rep.early_start.compared, 200u);
  EXPECT_EQ(rep.early_start.exact, rep.early_start.compared);
  EXPECT_EQ(rep.late_finish.exact, rep.late_finish.compared);
  EXPECT_EQ(rep.total_float.exact, rep.total_float.compared);
  EXPECT_EQ(rep.critical_agreement.exact, rep.critical_agreement.compared);
  EXPECT_TRUE(rep.worst.empty());
  EXPECT_EQ(rep.stale_p6_activities, 0u);
  ASSERT_EQ(rep.criteria.size(), 6u);
  EXPECT_EQ(rep.criteria[0].text, "Project finish matches P6 exactly");
  EXPECT_EQ(rep.criteria[3].text, "\u2265 98% total float within 1 hour");
  EXPECT_EQ(rep.criteria[5].text, "No circular logic excluded activities");
  EXPECT_EQ((*outcome)->result.activities, r.activities);
}

TEST(Reconcile, NothingToCompareIsNotApplicable) {
  Plan p;
  for (int64_t id = 1; id <= 3; ++id) {
    Activity& a = p.add(id, 8);
    a.status = ActivityStatus::Completed;
    a.early_start = dt(2023, 1, 1);
  }
  const ReconcileReport rep = compare_stored(p.s);
  EXPECT_EQ(rep.verdict, "not-applicable");
  EXPECT_FALSE(rep.note);
  EXPECT_EQ(rep.activities_compared, 0u);
  ASSERT_EQ(rep.criteria.size(), 6u);
  // A criterion over zero compared values passes. The missing project finish fails criterion 0,
  // yet the verdict stays not-applicable rather than fail.
  for (size_t k = 1; k <= 4; ++k) EXPECT_TRUE(rep.criteria[k].passed) << rep.criteria[k].text;
  EXPECT_FALSE(rep.criteria[0].passed);  // P6 stored no project finish
  EXPECT_TRUE(rep.criteria[5].passed);
}

TEST(Reconcile, DifferencesAreMeasuredInWholeMinutes) {
  Plan p;
  // Each activity fills Monday 08:00 to 16:00, so all floats are 0 and the altered values are the
  // only source of differences.
  for (int64_t id = 1; id <= 4; ++id) p.add(id, 8);
  store_as_p6(p.s, p.run());
  p.activity(1).early_start = p.activity(1).remaining_early_start = dt(2024, 1, 1, 8, 0, 59);  // still exact
  p.activity(2).late_finish = plus_minutes(*p.activity(2).late_finish, -60);    // the engine is an hour later
  p.activity(3).late_finish = plus_minutes(*p.activity(3).late_finish, -1500);  // 25 hours
  p.activity(4).total_float_hrs = 0.5;                                          // the engine says 0
  const ReconcileReport rep = compare_stored(p.s);
  EXPECT_EQ(rep.early_start, (ReconcileMeasure{4, 4, 4, 4}));
  // Of 4 late finishes 2 are exact. The one 60 minutes out still counts in the third number, so
  // the one-hour limit is inclusive; 1500 minutes is beyond both tolerances.
  EXPECT_EQ(rep.late_finish, (ReconcileMeasure{4, 2, 3, 3}));
  EXPECT_EQ(rep.total_float, (ReconcileMeasure{4, 3, 4, 4}));
  EXPECT_EQ(rep.activities_compared, 4u);
  ASSERT_EQ(rep.worst.size(), 3u);
  EXPECT_EQ(rep.worst[0].activity_id, 3);
  EXPECT_EQ(rep.worst[0].diff_hrs, 25.0);
  EXPECT_EQ(rep.worst[1].activity_id, 2);
  EXPECT_EQ(rep.worst[1].field, "lateFinish");
  EXPECT_EQ(rep.worst[1].diff_hrs, 1.0);
  EXPECT_EQ(rep.worst[1].code, "A2");
  EXPECT_EQ(rep.worst[1].name, "Activity 2");
  EXPECT_TRUE(rep.worst[1].p6 && rep.worst[1].norvo);
  EXPECT_FALSE(rep.worst[1].p6_value);
  EXPECT_EQ(rep.worst[2].field, "totalFloat");
  // A difference is the engine's value minus P6's: 0 - 0.5 here, and positive where the engine is
  // later.
  EXPECT_EQ(rep.worst[2].diff_hrs, -0.5);
  EXPECT_EQ(rep.worst[2].p6_value, 0.5);
  EXPECT_EQ(rep.worst[2].norvo_value, 0.0);
  EXPECT_FALSE(rep.worst[2].p6);
  EXPECT_EQ(rep.verdict, "fail");
  EXPECT_TRUE(rep.criteria[3].passed);   // every float lies within an hour
  EXPECT_FALSE(rep.criteria[4].passed);  // activity 4 is critical for the engine only
}

TEST(Reconcile, RemainingEarlyDatesWinAndStaleDatesAreCounted) {
  Plan p;
  p.add(1, 8);
  Activity& b = p.add(2, 8);
  b.actual_start = dt(2023, 12, 29, 8);
  b.status = ActivityStatus::InProgress;
  store_as_p6(p.s, p.run());
  p.activity(1).early_start = dt(2023, 6, 1);  // stale: the remaining date differs
  p.activity(2).early_start = dt(2023, 6, 1);  // in progress: never stale, no early start
  p.activity(2).remaining_early_start = dt(2023, 6, 2);
  const ReconcileReport rep = compare_stored(p.s);
  EXPECT_EQ(rep.early_start, (ReconcileMeasure{1, 1, 1, 1}));  // compared on the remaining early start
  EXPECT_EQ(rep.early_finish.compared, 2u);
  EXPECT_EQ(rep.late_finish.compared, 2u);
  EXPECT_EQ(rep.critical_agreement.compared, 2u);
  EXPECT_EQ(rep.stale_p6_activities, 1u);
  EXPECT_EQ(rep.verdict, "pass");  // stale dates matter only when a criterion fails

  // Ten hours on one of two finishes makes a criterion fail. With a stale activity present, that
  // failure reads as inconclusive.
  p.activity(1).remaining_early_finish = plus_minutes(*p.activity(1).remaining_early_finish, 600);
  const ReconcileReport stale = compare_stored(p.s);
  EXPECT_EQ(stale.verdict, "inconclusive");
  EXPECT_EQ(stale.note,
            "1 not-started activities carry P6 early dates that disagree with P6's own remaining early dates "
            "\u2014 the schedule was edited after its last calculation. Reschedule (F9) in P6 and validate again.");
  auto outcome = reconcile_project(p.s, 1);  // not "fail": no second pass changes it
  EXPECT_EQ((*outcome)->report, stale);
}

TEST(Reconcile, WorstHoldsTheHundredLargestInStableOrder) {
  Plan p;
  for (int64_t id = 1; id <= 150; ++id) p.add(id, 8);
  store_as_p6(p.s, p.run());
  // Floats start at 0. Activity 150 gets -75, 149 gets +74 and 148 gets -74; with mixed signs, a
  // sort by signed value would give another order. Activity 1 gets 0 and stays exact, which leaves
  // 149 mismatches for 100 places.
  for (int64_t id = 1; id <= 150; ++id)
    *p.activity(id).total_float_hrs += (id % 2 ? 1.0 : -1.0) * static_cast<double>(id / 2);
  const ReconcileReport rep = compare_stored(p.s);
  ASSERT_EQ(rep.worst.size(), 100u);
  EXPECT_EQ(rep.worst[0].activity_id, 150);  // |diff| 75
  EXPECT_EQ(rep.worst[1].activity_id, 148);  // 74, found before 149's 74
  EXPECT_EQ(rep.worst[2].activity_id, 149);
  for (size_t k = 1; k < rep.worst.size(); ++k) {
    EXPECT_GE(std::fabs(rep.worst[k - 1].diff_hrs), std::fabs(rep.worst[k].diff_hrs));
  }
}

TEST(Reconcile, ARepeatedIdIsComparedWithItsLaterActivity) {
  // Activity 1 stands twice; the engine dates both alike. Both results are compared with the P6 dates of
  // the later one, which is an hour late and stale; the id counts once among the stale activities.
  Plan p;
  p.add(1, 8);
  p.add(2, 8);
  store_as_p6(p.s, p.run());
  Activity again = p.activity(1);
  again.code.append("-again");
  again.early_finish = again.remaining_early_finish = plus_minutes(*again.early_finish, 60);
  // The early start is left at 08:00 while the remaining one moves to 08:30, and this disagreement
  // makes the activity stale. The two finishes move together and still agree.
  again.remaining_early_start = plus_minutes(*again.early_start, 30);
  p.s.activities.push_back(again);
  const ReconcileReport rep = compare_stored(p.s);
  // Three results are compared because activity 1 has two; only activity 2 is exact. Both results
  // for id 1 add a finish and a start mismatch, hence the 4 entries below.
  EXPECT_EQ(rep.early_finish, (ReconcileMeasure{3, 1, 3, 3}));
  EXPECT_EQ(rep.early_start, (ReconcileMeasure{3, 1, 3, 3}));
  ASSERT_EQ(rep.worst.size(), 4u);
  for (const ReconcileMismatch& m : rep.worst) EXPECT_EQ(m.code, "A1-again");
  EXPECT_EQ(rep.worst[0].field, "earlyFinish");
  EXPECT_EQ(rep.worst[0].diff_hrs, -1.0);
  EXPECT_EQ(rep.stale_p6_activities, 1u);
}

TEST(Reconcile, LoopsAreNotComparedAndFailTheirCriterion) {
  Plan p;
  for (int64_t id = 1; id <= 3; ++id) p.add(id, 8);
  store_as_p6(p.s, p.run());
  // The loop is added after storing, so activities 2 and 3 keep their P6 dates and are left out
  // only because the engine cannot date them.
  p.link(2, 3);
  p.link(3, 2);
  for (int64_t id : {2, 3}) {
    p.activity(id).early_finish = p.activity(id).remaining_early_finish = dt(2024, 1, 1, 16);
  }
  const ReconcileReport rep = compare_stored(p.s);
  EXPECT_EQ(rep.activities_compared, 1u);
  EXPECT_FALSE(rep.criteria[5].passed);
  EXPECT_EQ(rep.verdict, "fail");
}

TEST(Reconcile, CriticalFlagsUseTheProjectThreshold) {
  Plan p;
  p.s.projects[0].critical_float_hrs = 8;
  p.add(1, 8);
  p.add(2, 16);  // 8 hours of float: critical for both
  store_as_p6(p.s, p.run());
  const ReconcileReport rep = compare_stored(p.s);
  EXPECT_EQ(rep.critical_agreement, (ReconcileMeasure{2, 2, 2, 2}));
  // Activity 1's float of 8 hours is no longer critical on either side. run() reads its options
  // from the project again, so both sides change threshold together and still agree.
  p.s.projects[0].critical_float_hrs.reset();  // P6 side now counts only float <= 0; the engine's options too
  EXPECT_EQ(compare_with_p6(p.s, p.run()).critical_agreement.exact, 2u);
}

// 200 activities crossing a holiday that P6 did not know about when it scheduled; `tampered` of them carry
// another finish even then.
Schedule holiday_added_after_scheduling(int tampered) {
  Plan p;
  for (int64_t id = 1; id <= 200; ++id) p.add(id, 16);
  CpmOptions o = p.options();
  o.ignore_calendar_exceptions = true;
  // An entry with no working time turns Tuesday into a holiday. The stored pass ignores it and
  // finishes Tuesday 16:00; a pass that honours it finishes Wednesday 16:00.
  p.s.calendars[0].exceptions[LocalDate{2024, 1, 2}] = {};
  store_as_p6(p.s, p.run(o));
  for (int64_t id = 1; id <= tampered; ++id) {
    Activity& a = p.activity(id);
    a.early_finish = a.remaining_early_finish = plus_minutes(*a.early_finish, 60);
  }
  return p.s;
}

TEST(Reconcile, HolidaysAddedAfterP6ScheduledMakeTheVerdictInconclusive) {
  // One altered finish in 200 leaves 99.5% exact in the pass without exceptions, which is enough
  // and prints as 100%.
  auto outcome = reconcile_project(holiday_added_after_scheduling(1), 1);
  ASSERT_TRUE(outcome.ok() && outcome->has_value());
  const ReconcileReport& rep = (*outcome)->report;
  EXPECT_EQ(rep.verdict, "inconclusive");
  EXPECT_EQ(rep.note,
            "P6's stored dates match Norvo exactly (100% of finishes) when calendar holidays are ignored, so they "
            "were calculated before the current calendar holidays/exceptions were added. Reschedule (F9) in P6 and "
            "validate again.");
  EXPECT_EQ(rep.early_finish.exact, 0u);  // the report is the first one, with the holiday
  EXPECT_EQ(test::result_of((*outcome)->result, 1).early_finish, dt(2024, 1, 3, 16));

  // Four in 200 leave exactly 98%, which is not enough, so the cut-off lies between 98% and 99.5%.
  auto still = reconcile_project(holiday_added_after_scheduling(4), 1);  // 98% of finishes
  EXPECT_EQ((*still)->report.verdict, "fail");
  EXPECT_FALSE((*still)->report.note);
}

// There are two layers of outcome: an ok result with no value means there is nothing to reconcile,
// as with no data date or an unknown project, while an error means the pass itself failed.
TEST(Reconcile, ProjectsWithoutOptionsGiveNothing) {
  Plan p;
  p.s.projects[0].data_date.reset();
  auto outcome = reconcile_project(p.s, 1);
  ASSERT_TRUE(outcome.ok());
  EXPECT_FALSE(outcome->has_value());
  EXPECT_FALSE(reconcile_project(p.s, 42)->has_value());

  Plan q;
  q.add(1, 8);
  q.activity(1).remaining_duration_hrs = 1e30;
  auto failed = reconcile_project(q.s, 1);  // the pass's date-range error is passed on
  EXPECT_FALSE(failed.ok());
}

}  // namespace
}  // namespace norvo::cpm
