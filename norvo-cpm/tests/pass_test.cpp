// Hand-computed small networks on the Monday-to-Friday 08:00-16:00 calendar; data date Monday 2024-01-01 08:00.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "norvo/cpm/lib.hpp"
#include "support.hpp"

namespace norvo::cpm {
namespace {

using test::dt;
using test::Plan;
using test::result_of;
using test::warning_of;
using RK = RelationshipKind;
using CK = ConstraintKind;

// The 16 h of activity 1 fill Monday and Tuesday and the 8 h of activity 2 fill Wednesday. The
// finish stays at Tuesday 16:00 while the next start moves to Wednesday 08:00; no working time
// lies between the two, so both floats of activity 1 are zero.
TEST(Pass, FinishToStartChain) {
  Plan p;
  p.add(1, 16);
  p.add(2, 8);
  p.link(1, 2);
  const CpmResult r = p.run();
  const auto& a = result_of(r, 1);
  const auto& b = result_of(r, 2);
  EXPECT_EQ(a.early_start, dt(2024, 1, 1, 8));
  EXPECT_EQ(a.early_finish, dt(2024, 1, 2, 16));
  EXPECT_EQ(a.late_start, dt(2024, 1, 1, 8));
  EXPECT_EQ(a.late_finish, dt(2024, 1, 2, 16));
  EXPECT_EQ(b.early_start, dt(2024, 1, 3, 8));
  EXPECT_EQ(b.early_finish, dt(2024, 1, 3, 16));
  EXPECT_EQ(b.late_start, dt(2024, 1, 3, 8));
  EXPECT_EQ(r.project_finish, dt(2024, 1, 3, 16));
  EXPECT_EQ(a.total_float_hrs, 0.0);
  EXPECT_EQ(a.free_float_hrs, 0.0);
  EXPECT_TRUE(a.critical && b.critical);
  EXPECT_TRUE(a.on_longest_path && b.on_longest_path);
  // The predecessors are listed by activity id, not by position in the network.
  EXPECT_EQ(b.driving_predecessors, (IdList{1}));
  ASSERT_EQ(r.links.size(), 1u);
  EXPECT_EQ(r.links[0], (CpmLinkResult{.predecessor_id = 1, .successor_id = 2, .kind = RK::FS, .driving = true}));
  EXPECT_EQ(r.engine, "norvo-cpm 0.1.0");
  EXPECT_EQ(r.project_id, 1);
  EXPECT_EQ(r.data_date, dt(2024, 1, 1, 8));
  EXPECT_TRUE(r.warnings.empty());
}

// Lag, floats and slack are in working hours. The slack and the driving flag belong to the single
// link, the floats to the two activities.
struct KindCase {
  RK kind;
  double lag;
  LocalDateTime b_start, b_finish;
  double b_float, a_float, slack;
  bool driving;
};

// FS and SS links bound B's start, FF and SF links bound its finish, from which the start is
// counted back. With FF and 4 h the finish must reach Wednesday 12:00, so the start lies 8 h
// earlier, at Tuesday 12:00. With SF and no lag the finish need only reach Monday 08:00; B
// finishes at 16:00 anyway because the data date holds its start, which leaves 8 h of slack and a
// link that does not drive.
TEST(Pass, RelationshipKindsAndLags) {
  // A (16 h) to B (8 h) by each kind; A runs Monday 08:00 to Tuesday 16:00.
  const KindCase cases[] = {
      {RK::FS, 0, dt(2024, 1, 3, 8), dt(2024, 1, 3, 16), 0, 0, 0, true},
      {RK::FS, 8, dt(2024, 1, 4, 8), dt(2024, 1, 4, 16), 0, 0, 0, true},
      {RK::FS, -8, dt(2024, 1, 2, 8), dt(2024, 1, 2, 16), 0, 0, 0, true},
      {RK::SS, 0, dt(2024, 1, 1, 8), dt(2024, 1, 1, 16), 8, 0, 0, true},
      {RK::SS, 4, dt(2024, 1, 1, 12), dt(2024, 1, 2, 12), 4, 0, 0, true},
      {RK::FF, 0, dt(2024, 1, 2, 8), dt(2024, 1, 2, 16), 0, 0, 0, true},
      {RK::FF, 4, dt(2024, 1, 2, 12), dt(2024, 1, 3, 12), 0, 0, 0, true},
      {RK::SF, 0, dt(2024, 1, 1, 8), dt(2024, 1, 1, 16), 8, 0, 8, false},
      {RK::SF, 24, dt(2024, 1, 3, 8), dt(2024, 1, 3, 16), 0, 0, 0, true},
  };
  for (const KindCase& c : cases) {
    // All the cases run through the same expectations, so the trace is what tells which one
    // failed.
    SCOPED_TRACE(std::string(spelling(c.kind)) + " lag " + std::to_string(c.lag));
    Plan p;
    p.add(1, 16);
    p.add(2, 8);
    p.link(1, 2, c.kind, c.lag);
    const CpmResult r = p.run();
    const auto& b = result_of(r, 2);
    EXPECT_EQ(b.early_start, c.b_start);
    EXPECT_EQ(b.early_finish, c.b_finish);
    // B has float only where A finishes later. With SS and 4 h, B ends on Tuesday at 12:00 and A
    // at 16:00, which gives 4 h.
    EXPECT_EQ(b.total_float_hrs, c.b_float);
    EXPECT_EQ(result_of(r, 1).total_float_hrs, c.a_float);
    ASSERT_EQ(r.links.size(), 1u);
    EXPECT_EQ(r.links[0].slack_hrs, c.slack);
    EXPECT_EQ(r.links[0].driving, c.driving);
    EXPECT_EQ(r.links[0].lag_hrs, c.lag);
  }
}

// The same 24 h end at different times by calendar, counted from Friday 16:00. Five-day: Monday to
// Wednesday, so B starts Thursday the 11th. Seven-day: Saturday to Monday, so Tuesday the 9th.
// Clock time: Saturday 16:00, so Sunday the 7th. Project default: 10 h on Monday, 10 h on Tuesday
// and 4 h on Wednesday, so B starts that Wednesday at 12:00.
TEST(Pass, LagCalendars) {
  // A on the five-day calendar finishes Friday 16:00; B on a seven-day 08:00-16:00 calendar; the project's
  // default calendar works Monday to Thursday 08:00-18:00. The lag is 24 hours.
  struct Case {
    LagCalendar lag_calendar;
    LocalDateTime b_start, b_finish;
  };
  const Case cases[] = {
      {LagCalendar::Predecessor, dt(2024, 1, 11, 8), dt(2024, 1, 11, 16)},
      {LagCalendar::Successor, dt(2024, 1, 9, 8), dt(2024, 1, 9, 16)},
      {LagCalendar::TwentyFourHour, dt(2024, 1, 7, 8), dt(2024, 1, 7, 16)},
      {LagCalendar::ProjectDefault, dt(2024, 1, 10, 12), dt(2024, 1, 11, 12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(spelling(c.lag_calendar)));
    Plan p;
    Calendar week7;
    week7.id = 2;
    // Periods are given in minutes of the day: 480 is 08:00 and 960 is 16:00.
    for (auto& d : week7.week) d = test_support::periods({{480, 960}});
    Calendar long4;
    long4.id = 3;
    // Index 1 is Monday, so 1 to 4 cover Monday to Thursday. The period ends at minute 1080, which
    // is 18:00.
    for (int w = 1; w <= 4; ++w) long4.week[static_cast<size_t>(w)] = test_support::periods({{480, 1080}});
    p.s.calendars.push_back(week7);
    p.s.calendars.push_back(long4);
    // Neither activity runs on this calendar; it matters to the lag in the ProjectDefault case.
    p.s.projects[0].default_calendar_id = 3;
    // The constraint moves A to Friday the 5th, so that the lag has a weekend to cross.
    p.add(1, 8).primary_constraint = test::constraint(CK::StartOnOrAfter, dt(2024, 1, 5, 8));
    p.add(2, 8).calendar_id = 2;
    p.link(1, 2, RK::FS, 24);
    CpmOptions o = p.options();
    o.lag_calendar = c.lag_calendar;
    const CpmResult r = p.run(o);
    EXPECT_EQ(result_of(r, 1).early_finish, dt(2024, 1, 5, 16));
    EXPECT_EQ(result_of(r, 2).early_start, c.b_start);
    EXPECT_EQ(result_of(r, 2).early_finish, c.b_finish);
    // The slack is zero even where nonworking time lies between the end of the lag and B's start,
    // such as Wednesday 16:00 to Thursday 08:00 in the Predecessor case.
    EXPECT_EQ(r.links[0].slack_hrs, 0.0);
  }
}

// An empty optional means B has no such constraint. The dates and the float are those expected of
// B, the float in hours.
struct ConstraintCase {
  const char* name;
  std::optional<Constraint> primary, secondary;
  LocalDateTime b_start, b_finish, b_late_finish;
  double b_float;
};

// Without a constraint B runs on Wednesday and may slip through Thursday and Friday, a float of 16
// h. A start on or after Wednesday 10:00 pushes its finish to Thursday 10:00 and leaves 6 h plus 8
// h, which is 14 h. A "start on" also fixes the late dates, so the float is zero. The "on or
// before" kinds pull in the late finish alone: Tuesday 16:00 against an early finish on Wednesday
// 16:00 gives -8 h. Of two mandatory dates, the start decides. A constraint without a date has no
// effect.
TEST(Pass, ConstraintKinds) {
  // A (16 h) -> B (8 h); C (40 h) alone holds the project finish at Friday 16:00.
  const ConstraintCase cases[] = {
      {"none", std::nullopt, std::nullopt, dt(2024, 1, 3, 8), dt(2024, 1, 3, 16), dt(2024, 1, 5, 16), 16},
      {"start on or after", test::constraint(CK::StartOnOrAfter, dt(2024, 1, 3, 10)), std::nullopt, dt(2024, 1, 3, 10),
       dt(2024, 1, 4, 10), dt(2024, 1, 5, 16), 14},
      {"start on", test::constraint(CK::StartOn, dt(2024, 1, 3, 10)), std::nullopt, dt(2024, 1, 3, 10),
       dt(2024, 1, 4, 10), dt(2024, 1, 4, 10), 0},
      {"finish on or after", test::constraint(CK::FinishOnOrAfter, dt(2024, 1, 4, 16)), std::nullopt, dt(2024, 1, 4, 8),
       dt(2024, 1, 4, 16), dt(2024, 1, 5, 16), 8},
      {"finish on", test::constraint(CK::FinishOn, dt(2024, 1, 4, 16)), std::nullopt, dt(2024, 1, 4, 8),
       dt(2024, 1, 4, 16), dt(2024, 1, 4, 16), 0},
      {"finish on or before", test::constraint(CK::FinishOnOrBefore, dt(2024, 1, 2, 16)), std::nullopt,
       dt(2024, 1, 3, 8), dt(2024, 1, 3, 16), dt(2024, 1, 2, 16), -8},
      {"start on or before", test::constraint(CK::StartOnOrBefore, dt(2024, 1, 2, 8)), std::nullopt, dt(2024, 1, 3, 8),
       dt(2024, 1, 3, 16), dt(2024, 1, 2, 16), -8},
      {"mandatory start", test::constraint(CK::MandatoryStart, dt(2024, 1, 2, 8)), std::nullopt, dt(2024, 1, 2, 8),
       dt(2024, 1, 2, 16), dt(2024, 1, 2, 16), 0},
      {"mandatory finish", test::constraint(CK::MandatoryFinish, dt(2024, 1, 4, 12)), std::nullopt, dt(2024, 1, 3, 12),
       dt(2024, 1, 4, 12), dt(2024, 1, 4, 12), 0},
      {"mandatory start and finish", test::constraint(CK::MandatoryStart, dt(2024, 1, 2, 8)),
       test::constraint(CK::MandatoryFinish, dt(2024, 1, 4, 12)), dt(2024, 1, 2, 8), dt(2024, 1, 2, 16),
       dt(2024, 1, 2, 16), 0},
      {"as late as possible", test::constraint(CK::AsLateAsPossible, dt(2024, 1, 4, 8)), std::nullopt,
       dt(2024, 1, 3, 8), dt(2024, 1, 3, 16), dt(2024, 1, 5, 16), 16},
      {"unknown", test::constraint(CK::Unknown, dt(2024, 1, 4, 8)), std::nullopt, dt(2024, 1, 3, 8), dt(2024, 1, 3, 16),
       dt(2024, 1, 5, 16), 16},
      {"without a date", test::constraint(CK::StartOn, std::nullopt), std::nullopt, dt(2024, 1, 3, 8),
       dt(2024, 1, 3, 16), dt(2024, 1, 5, 16), 16},
  };
  for (const ConstraintCase& c : cases) {
    SCOPED_TRACE(c.name);
    Plan p;
    p.add(1, 16);
    Activity& b = p.add(2, 8);
    b.primary_constraint = c.primary;
    b.secondary_constraint = c.secondary;
    // Without this activity the project finish would follow B's own finish, and the unconstrained
    // cases would show no float.
    p.add(3, 40);
    p.link(1, 2);
    const CpmResult r = p.run();
    const auto& rb = result_of(r, 2);
    EXPECT_EQ(rb.early_start, c.b_start);
    EXPECT_EQ(rb.early_finish, c.b_finish);
    EXPECT_EQ(rb.late_finish, c.b_late_finish);
    EXPECT_EQ(rb.total_float_hrs, c.b_float);
    // The threshold is zero here, so zero and negative float are both critical.
    EXPECT_EQ(rb.critical, c.b_float <= 0);
    // The finish stays at Friday 16:00 in all the cases because none of them moves B beyond it.
    EXPECT_EQ(r.project_finish, dt(2024, 1, 5, 16));
  }
}

// Activity 1 finishes Tuesday at 16:00, yet activity 2 is forced to start that Tuesday at 08:00.
// The conflict is not resolved by moving either one; it shows as negative slack on the link and
// negative float on activity 1.
TEST(Pass, MandatoryStartOverridesItsPredecessor) {
  Plan p;
  p.add(1, 16);
  p.add(2, 8).primary_constraint = test::constraint(CK::MandatoryStart, dt(2024, 1, 2, 8));
  p.add(3, 40);
  p.link(1, 2);
  const CpmResult r = p.run();
  ASSERT_EQ(r.links.size(), 1u);
  EXPECT_EQ(r.links[0].slack_hrs, -8.0);  // the predecessor finishes a day after the forced start
  // A link with negative slack still counts as driving.
  EXPECT_TRUE(r.links[0].driving);
  // The late finish is stated as Monday 16:00, the end of the working period before the forced
  // start, and not as Tuesday 08:00.
  EXPECT_EQ(result_of(r, 1).late_finish, dt(2024, 1, 1, 16));
  EXPECT_EQ(result_of(r, 1).total_float_hrs, -8.0);
  EXPECT_TRUE(result_of(r, 1).critical);
  // Free float stops at zero, although the only link out of activity 1 has a slack of -8 h.
  EXPECT_EQ(result_of(r, 1).free_float_hrs, 0.0);
}

// These two kinds raise a warning and leave the dates alone, with or without a constraint date.
// The count is of constraints, not activities: primary and secondary on activity 1 make two
// entries with the same id.
TEST(Pass, AlapAndUnknownConstraintsAreReported) {
  Plan p;
  Activity& a = p.add(1, 8);
  a.primary_constraint = test::constraint(CK::AsLateAsPossible, std::nullopt);
  a.secondary_constraint = test::constraint(CK::AsLateAsPossible, std::nullopt);
  p.add(2, 8).primary_constraint = test::constraint(CK::Unknown, dt(2024, 1, 3));
  const CpmResult r = p.run();
  // warning_of returns a null pointer when the code was not raised, so the pointer is asserted
  // before it is followed.
  ASSERT_NE(warning_of(r, "ALAP"), nullptr);
  EXPECT_EQ(warning_of(r, "ALAP")->count, 2u);
  EXPECT_EQ(warning_of(r, "ALAP")->sample_activity_ids, (std::vector<int64_t>{1, 1}));
  ASSERT_NE(warning_of(r, "UNKNOWN_CONSTRAINT"), nullptr);
  EXPECT_EQ(warning_of(r, "UNKNOWN_CONSTRAINT")->sample_activity_ids, std::vector<int64_t>{2});
  EXPECT_EQ(result_of(r, 1).early_start, dt(2024, 1, 1, 8));
}

// Completed work keeps its actual dates and has no late dates or floats, but its finish still
// holds its successors. Activity 2 starts on Tuesday at 12:00, the actual finish of activity 1,
// although the data date is the day before.
TEST(Pass, CompletedActivities) {
  Plan p;
  Activity& a = p.add(1, 16);
  a.status = ActivityStatus::Completed;
  a.actual_start = dt(2023, 12, 27, 8);
  a.actual_finish = dt(2024, 1, 2, 12);
  p.add(2, 8);
  p.link(1, 2);
  Activity& c = p.add(3, 16);
  c.status = ActivityStatus::Completed;  // no actual dates: the data date
  p.add(4, 4);
  p.link(3, 4);
  const CpmResult r = p.run();
  const auto& ra = result_of(r, 1);
  EXPECT_EQ(ra.early_start, dt(2023, 12, 27, 8));
  EXPECT_EQ(ra.early_finish, dt(2024, 1, 2, 12));
  // These are optionals, so the check is for absence; a float of 0.0 would fail it.
  EXPECT_FALSE(ra.late_start || ra.late_finish || ra.total_float_hrs || ra.free_float_hrs);
  EXPECT_FALSE(ra.critical);
  EXPECT_FALSE(ra.on_longest_path);
  EXPECT_TRUE(ra.scheduled);
  EXPECT_EQ(result_of(r, 2).early_start, dt(2024, 1, 2, 12));
  // The completed activity is named as driving its successor while it stays off the longest path
  // itself, which starts here with activity 2.
  EXPECT_EQ(result_of(r, 2).driving_predecessors, (IdList{1}));
  EXPECT_TRUE(result_of(r, 2).on_longest_path);
  EXPECT_EQ(result_of(r, 3).early_start, dt(2024, 1, 1, 8));
  EXPECT_EQ(result_of(r, 3).early_finish, dt(2024, 1, 1, 8));
  // Activity 3 is completed without dates and finishes at the data date, so the 4 h of activity 4
  // run on Monday from 08:00 to 12:00.
  EXPECT_EQ(result_of(r, 4).early_finish, dt(2024, 1, 1, 12));
  // Links into completed activities are not listed; these two lead into open ones.
  EXPECT_EQ(r.links.size(), 2u);
}

// For completed work the status decides; for open work the actual start does. So an activity
// marked in progress without an actual start counts as not started, and one marked not started
// that has an actual start counts as started.
TEST(Pass, CompletedByStatusWhateverTheDates) {
  Plan p;
  Activity& a = p.add(1, 8);
  a.status = ActivityStatus::Completed;
  a.actual_start = dt(2024, 1, 1, 8);  // no actual finish: finishes where it started
  Activity& b = p.add(2, 8);
  b.status = ActivityStatus::InProgress;  // without an actual start: scheduled as not started
  // This constraint shows how activity 2 was treated: it delays unstarted work, here to Tuesday,
  // but would not move work already started.
  b.primary_constraint = test::constraint(CK::StartOnOrAfter, dt(2024, 1, 2, 8));
  Activity& c = p.add(3, 8);
  c.actual_start = dt(2023, 12, 29, 8);  // status not started, but started by its actual start
  const CpmResult r = p.run();
  EXPECT_EQ(result_of(r, 1).early_finish, dt(2024, 1, 1, 8));
  EXPECT_EQ(result_of(r, 2).early_start, dt(2024, 1, 2, 8));
  EXPECT_EQ(result_of(r, 3).early_start, dt(2023, 12, 29, 8));
  // The 8 h left run from the data date, not from the actual start on the Friday before.
  EXPECT_EQ(result_of(r, 3).early_finish, dt(2024, 1, 1, 16));
}

// The two flags are the scheduling options under test and give four combinations. b_finish is the
// early finish they lead to, and message the exact text of the warning.
struct ProgressCase {
  const char* name;
  bool retained, override_;
  LocalDateTime b_finish;
  const char* message;
};

// Retained logic makes the remaining 8 h of B wait for P, which runs Tuesday and Wednesday, so B
// finishes on Thursday at 16:00. The other modes let them run from the data date to Monday 16:00.
// When both flags are set, progress override wins.
TEST(Pass, StartedWorkUnderEachProgressMode) {
  // P (16 h, not started) -> B, started last Friday with 8 h left.
  const ProgressCase cases[] = {
      {"retained logic", true, false, dt(2024, 1, 4, 16),
       "Out-of-sequence progress detected; handled with retained logic"},
      {"progress override", false, true, dt(2024, 1, 1, 16),
       "Out-of-sequence progress detected; handled with progress override"},
      {"both set", true, true, dt(2024, 1, 1, 16), "Out-of-sequence progress detected; handled with progress override"},
      {"actual dates", false, false, dt(2024, 1, 1, 16),
       "Out-of-sequence progress detected; handled with actual dates"},
  };
  for (const ProgressCase& c : cases) {
    SCOPED_TRACE(c.name);
    Plan p;
    p.add(1, 16);
    Activity& b = p.add(2, 8);
    b.status = ActivityStatus::InProgress;
    b.actual_start = dt(2023, 12, 29, 8);
    b.primary_constraint = test::constraint(CK::StartOnOrAfter, dt(2024, 1, 4, 8));  // moves no started work
    p.link(1, 2);
    CpmOptions o = p.options();
    o.retained_logic = c.retained;
    o.progress_override = c.override_;
    // Holding P back to Tuesday moves its finish to Wednesday 16:00 and B's retained finish with
    // it, a day later than the data date alone would give.
    o.project_start = test::at(2024, 1, 2, 8);
    const CpmResult r = p.run(o);
    EXPECT_EQ(result_of(r, 2).early_start, dt(2023, 12, 29, 8));
    EXPECT_EQ(result_of(r, 2).early_finish, c.b_finish);
    // The warning is raised in all the modes, because it depends on the start of B before its FS
    // predecessor has finished and not on how that is handled.
    const CpmWarning* w = warning_of(r, "OUT_OF_SEQUENCE");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->severity, "info");
    EXPECT_EQ(w->message, c.message);
    EXPECT_EQ(w->sample_activity_ids, std::vector<int64_t>{2});
    ASSERT_EQ(r.links.size(), 1u);
    EXPECT_FALSE(r.links[0].driving);                           // a started successor is never driven from its start
    EXPECT_EQ(result_of(r, 1).early_start, dt(2024, 1, 2, 8));  // the project start holds unstarted work
  }
}

// Two started activities are compared. Activity 2 has a completed FS predecessor and runs its 8 h
// straight from the data date. Activity 4 has 4 h left and could finish on Monday at 12:00, but
// the unfinished FF predecessor, which ends on Tuesday at 16:00, holds its finish.
TEST(Pass, RetainedLogicIgnoresCompletedPredecessorsAndHonoursFinishLinks) {
  Plan p;
  Activity& done = p.add(1, 8);
  done.status = ActivityStatus::Completed;
  done.actual_start = dt(2023, 12, 28, 8);
  done.actual_finish = dt(2024, 1, 2, 12);
  Activity& b = p.add(2, 8);
  b.actual_start = dt(2023, 12, 29, 8);
  p.link(1, 2);
  p.add(3, 16);
  Activity& c = p.add(4, 4);
  c.actual_start = dt(2023, 12, 29, 8);
  p.link(3, 4, RK::FF);
  const CpmResult r = p.run();
  EXPECT_EQ(result_of(r, 2).early_finish, dt(2024, 1, 1, 16));  // the completed predecessor does not hold it
  EXPECT_EQ(result_of(r, 4).early_finish, dt(2024, 1, 2, 16));  // the unfinished FF predecessor does
  EXPECT_EQ(warning_of(r, "OUT_OF_SEQUENCE"), nullptr);         // its FS predecessor has an actual finish
}

// With a Saturday data date, remaining work and milestones alike move to Monday the 8th at 08:00.
// That goes for the finish milestone too: with no predecessor to hold it at a period end, it lands
// on the next working start and not on Friday 16:00.
TEST(Pass, StartedZeroDurationAndDataDateOutsideWork) {
  Plan p;
  p.s.projects[0].data_date = dt(2024, 1, 6, 10);  // a Saturday
  Activity& a = p.add(1, 0);
  a.actual_start = dt(2024, 1, 5, 9);
  p.add(2, 8).actual_start = dt(2024, 1, 5, 9);
  p.add(3, 0, ActivityKind::FinishMilestone);
  p.add(4, 0, ActivityKind::StartMilestone);
  p.add(5, 8);
  const CpmResult r = p.run();
  EXPECT_EQ(result_of(r, 1).early_finish, dt(2024, 1, 8, 8));  // the next working minute after the data date
  EXPECT_EQ(result_of(r, 2).early_finish, dt(2024, 1, 8, 16));
  EXPECT_EQ(result_of(r, 3).early_start, dt(2024, 1, 8, 8));
  EXPECT_EQ(result_of(r, 4).early_start, dt(2024, 1, 8, 8));
  EXPECT_EQ(result_of(r, 5).early_start, dt(2024, 1, 8, 8));
}

// As P6 stores it: started work with nothing left finishes at its resume point, the next working minute of
// its own calendar, and successors on a seven-day calendar follow from there, not from the data date.
TEST(Pass, StartedWorkWithNothingLeftFinishesAtItsResumePoint) {
  Plan p;
  p.s.projects[0].data_date = dt(2024, 1, 6, 0);  // Saturday 00:00
  Calendar seven = test_support::day_calendar(2);
  seven.name = "Seven day";
  for (size_t w = 0; w < 7; ++w) seven.week[w] = test_support::periods({{480, 960}});
  p.s.calendars.push_back(seven);
  p.add(1, 0).actual_start = dt(2024, 1, 3, 9);  // started, remaining 0
  p.add(2, 8).calendar_id = 2;                   // its successor works every day
  p.link(1, 2);
  Activity& late = p.add(3, 0);  // resumes after an unfinished predecessor (retained logic)
  late.actual_start = dt(2024, 1, 3, 9);
  p.add(4, 6);
  p.link(4, 3);
  // The reference is taken after the push_back above, since growing a vector can move its
  // elements.
  Calendar& standard = p.s.calendars[0];
  // An exception replaces the usual hours of its day: minutes 600 to 720 leave 2 h on this Monday
  // in place of 8.
  standard.exceptions[LocalDate{2024, 1, 8}] = test_support::periods({{600, 720}});  // Monday 10:00-12:00 only
  const CpmResult r = p.run();
  EXPECT_EQ(result_of(r, 1).early_start, dt(2024, 1, 3, 9));
  EXPECT_EQ(result_of(r, 1).early_finish, dt(2024, 1, 8, 10));
  EXPECT_EQ(result_of(r, 2).early_start, dt(2024, 1, 8, 10));
  EXPECT_EQ(result_of(r, 2).early_finish, dt(2024, 1, 9, 10));
  EXPECT_EQ(result_of(r, 4).early_finish, dt(2024, 1, 9, 12));  // 2 h on Monday, 4 h on Tuesday
  EXPECT_EQ(result_of(r, 3).early_finish, dt(2024, 1, 9, 12));

  Plan inside;  // a data date in working time: the finish is the data date itself
  inside.add(1, 0).actual_start = dt(2023, 12, 29, 9);
  EXPECT_EQ(result_of(inside.run(), 1).early_finish, dt(2024, 1, 1, 8));
}

// Both milestones follow activity 1, which finishes on Tuesday at 16:00, but they take opposite
// ends of the night: the finish milestone stays at Tuesday 16:00 and the start milestone moves to
// Wednesday 08:00. Activity 4 then sets the project finish at Wednesday 16:00.
TEST(Pass, Milestones) {
  Plan p;
  p.add(1, 16);
  p.add(2, 40, ActivityKind::FinishMilestone);  // its hours play no part
  p.add(3, 40, ActivityKind::StartMilestone);
  p.add(4, 8);
  p.link(1, 2);
  p.link(1, 3);
  p.link(3, 4);
  const CpmResult r = p.run();
  EXPECT_EQ(result_of(r, 2).early_start, dt(2024, 1, 2, 16));  // a finish milestone stays at the period end
  EXPECT_EQ(result_of(r, 2).early_finish, dt(2024, 1, 2, 16));
  EXPECT_EQ(result_of(r, 3).early_start, dt(2024, 1, 3, 8));  // a start milestone moves to the next start
  EXPECT_EQ(result_of(r, 3).late_finish, dt(2024, 1, 3, 8));  // and keeps a late finish at a period start
  EXPECT_EQ(result_of(r, 3).late_start, dt(2024, 1, 3, 8));
  EXPECT_EQ(result_of(r, 2).late_finish, dt(2024, 1, 3, 16));
  // From Tuesday 16:00 to the project finish on Wednesday 16:00 there is one working day, so the
  // milestone has 8 h of float.
  EXPECT_EQ(result_of(r, 2).total_float_hrs, 8.0);
  EXPECT_EQ(result_of(r, 3).total_float_hrs, 0.0);
}

// Without successors an activity is measured against the project finish: 8 h of work against 24 h
// leaves 16 h, for the free float as well as the total.
TEST(Pass, OpenEndsAndMustFinishBy) {
  Plan p;
  p.add(1, 8);
  p.add(2, 24);
  CpmResult r = p.run();
  EXPECT_EQ(result_of(r, 1).total_float_hrs, 16.0);
  EXPECT_EQ(result_of(r, 1).free_float_hrs, 16.0);
  EXPECT_FALSE(result_of(r, 1).critical);
  EXPECT_FALSE(result_of(r, 1).on_longest_path);
  EXPECT_TRUE(result_of(r, 2).on_longest_path);

  CpmOptions later = p.options();
  // This date takes the place of the early project finish as the point the late dates are counted
  // back from. Friday 16:00 is 16 h after Wednesday 16:00, so each total float grows by 16 h.
  later.must_finish_by = test::at(2024, 1, 5, 16);
  r = p.run(later);
  EXPECT_EQ(result_of(r, 2).total_float_hrs, 16.0);
  EXPECT_EQ(result_of(r, 1).total_float_hrs, 32.0);
  EXPECT_FALSE(result_of(r, 2).critical);
  EXPECT_TRUE(result_of(r, 2).on_longest_path);     // still the activity finishing last
  EXPECT_EQ(r.project_finish, dt(2024, 1, 3, 16));  // the early finish, not the date given

  CpmOptions earlier = p.options();
  earlier.must_finish_by = test::at(2024, 1, 2, 16);
  r = p.run(earlier);
  EXPECT_EQ(result_of(r, 2).total_float_hrs, -8.0);
  EXPECT_TRUE(result_of(r, 2).critical);
  // Counting 24 h back from Tuesday 16:00 reaches the Friday before the data date. Late dates are
  // not held at the data date.
  EXPECT_LT(*result_of(r, 2).late_start, *result_of(r, 2).early_start);
  // The total float is negative here, but free float stops at zero.
  EXPECT_EQ(result_of(r, 2).free_float_hrs, 0.0);
  EXPECT_EQ(result_of(r, 1).total_float_hrs, 8.0);
}

// The comparison includes the threshold itself. The floats are 16, 8 and 0 h against a project
// finish on Wednesday, so with a threshold of 8 h the second activity is critical too.
TEST(Pass, CriticalThreshold) {
  Plan p;
  p.add(1, 8);
  p.add(2, 16);
  p.add(3, 24);
  p.s.projects[0].critical_float_hrs = 8;
  const CpmResult r = p.run();
  EXPECT_FALSE(result_of(r, 1).critical);  // 16 h
  EXPECT_TRUE(result_of(r, 2).critical);   // 8 h
  EXPECT_TRUE(result_of(r, 3).critical);   // 0 h
}

// For work that runs without a break in its own calendar, start and finish float are the same, so
// all three types give 16 h. What differs is the warning: Finish is the default and stays silent,
// the other two are announced.
TEST(Pass, FloatTypes) {
  Plan p;
  p.add(1, 8);
  p.add(2, 24);
  for (FloatType type : {FloatType::Finish, FloatType::Start, FloatType::Smallest}) {
    CpmOptions o = p.options();
    o.float_type = type;
    const CpmResult r = p.run(o);
    EXPECT_EQ(result_of(r, 1).total_float_hrs, 16.0);
    const CpmWarning* w = warning_of(r, "FLOAT_TYPE");
    if (type == FloatType::Finish) {
      EXPECT_EQ(w, nullptr);
    } else {
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(w->message, "Total float computed as " + std::string(spelling(type)) + " float per project options");
      EXPECT_EQ(w->count, 1u);
      // The warning concerns the project and not an activity, so it counts one and names no ids.
      EXPECT_TRUE(w->sample_activity_ids.empty());
    }
  }
  EXPECT_EQ(spelling(FloatType::Smallest), "Smallest");
}

// Start and finish float could differ here because B is stretched over a weekend, yet both come to
// 40 h. From Friday the 5th at 08:00 to Friday the 12th at 08:00 there are five working days, as
// there are from Monday the 8th at 08:00 to Friday the 12th at 16:00.
TEST(Pass, FinishLinkOnClockTimeStretchesTheSuccessor) {
  // B (8 h) must finish no earlier than 24 clock hours after A's finish on Friday 16:00, which is Saturday
  // 16:00: B starts Friday 08:00 and finishes at the next working minute, Monday 08:00. C holds the project
  // finish at the Friday after.
  Plan p;
  p.add(1, 40);
  p.add(2, 8);
  p.add(3, 80);
  p.link(1, 2, RK::FF, 24);
  CpmOptions o = p.options();
  o.lag_calendar = LagCalendar::TwentyFourHour;
  for (FloatType type : {FloatType::Finish, FloatType::Start, FloatType::Smallest}) {
    o.float_type = type;
    const CpmResult r = p.run(o);
    const auto& b = result_of(r, 2);
    EXPECT_EQ(b.early_start, dt(2024, 1, 5, 8));
    EXPECT_EQ(b.early_finish, dt(2024, 1, 8, 8));
    EXPECT_EQ(b.late_finish, dt(2024, 1, 12, 16));
    EXPECT_EQ(b.total_float_hrs, 40.0);  // start and finish float agree in working time
    // The lag is taken back in clock time as well: 24 h before Friday the 12th at 16:00 is
    // Thursday at 16:00. That lies four working days after A's early finish, hence the 32 h.
    EXPECT_EQ(result_of(r, 1).late_finish, dt(2024, 1, 11, 16));
    EXPECT_EQ(result_of(r, 1).total_float_hrs, 32.0);
    // The link asks for Saturday 16:00 and B finishes on Monday at 08:00; no working time lies
    // between them, so the slack is zero.
    EXPECT_EQ(r.links[0].slack_hrs, 0.0);
  }
}

// Activity 1 ends on Monday and activity 2 waits for Wednesday because of its constraint, so the
// link has Tuesday's 8 h as slack and drives nothing. Free float equals that slack. Total float is
// larger: activity 2 may slip to Friday, which leaves activity 1 Tuesday, Wednesday and Thursday,
// 24 h.
TEST(Pass, FreeFloatAndDrivingLinks) {
  Plan p;
  p.add(1, 8);
  p.add(2, 8).primary_constraint = test::constraint(CK::StartOnOrAfter, dt(2024, 1, 3, 8));
  p.add(3, 40);
  p.link(1, 2);
  const CpmResult r = p.run();
  ASSERT_EQ(r.links.size(), 1u);
  EXPECT_EQ(r.links[0].slack_hrs, 8.0);
  EXPECT_FALSE(r.links[0].driving);
  EXPECT_EQ(result_of(r, 1).total_float_hrs, 24.0);
  EXPECT_EQ(result_of(r, 1).free_float_hrs, 8.0);
  EXPECT_TRUE(result_of(r, 2).driving_predecessors.empty());
}

// Both links have zero slack, since activity 1 finishes on Monday at 16:00, the time at which
// activity 2 started and also finishes. The FS link is not marked as driving because an actual
// start cannot be moved; the FF link is, because the finish still can.
TEST(Pass, StartedSuccessorIsDrivenOnlyByFinishLinks) {
  Plan p;
  p.add(1, 8);
  Activity& b = p.add(2, 8);
  b.actual_start = dt(2024, 1, 1, 16);
  p.link(1, 2, RK::FS);
  p.link(1, 2, RK::FF);
  CpmOptions o = p.options();
  // Progress override lets the remaining 8 h run from the data date to Monday 16:00; retained
  // logic would make them wait for activity 1.
  o.progress_override = true;
  const CpmResult r = p.run(o);
  ASSERT_EQ(r.links.size(), 2u);
  EXPECT_EQ(r.links[0].kind, RK::FS);
  EXPECT_EQ(r.links[0].slack_hrs, 0.0);
  EXPECT_FALSE(r.links[0].driving);
  EXPECT_EQ(r.links[1].kind, RK::FF);
  EXPECT_EQ(r.links[1].slack_hrs, 0.0);
  EXPECT_TRUE(r.links[1].driving);
  // The list names activity 1 once for each of the two links, although just the FF link has the
  // driving flag.
  EXPECT_EQ(result_of(r, 2).driving_predecessors, (IdList{1, 1}));
}

// The path runs back from the activity that finishes last through the links that drive it.
// Activity 2 runs on Wednesday, driven by activity 1; activity 3 ends on Monday and leaves 8 h of
// slack, and activity 4 has no link at all.
TEST(Pass, LongestPath) {
  Plan p;
  p.add(1, 16);
  p.add(2, 8);
  p.add(3, 8);
  p.add(4, 8);
  p.link(1, 2);
  p.link(3, 2);
  const CpmResult r = p.run();
  EXPECT_TRUE(result_of(r, 1).on_longest_path);
  EXPECT_TRUE(result_of(r, 2).on_longest_path);
  EXPECT_FALSE(result_of(r, 3).on_longest_path);
  EXPECT_FALSE(result_of(r, 4).on_longest_path);
  EXPECT_EQ(result_of(r, 2).driving_predecessors, (IdList{1}));
}

// Activities 2 and 3 form a loop and activity 4 comes after it, so it can't be dated either and is
// reported with them. Activity 1 comes before the loop and is scheduled as if it had no successor.
TEST(Pass, RelationshipLoopsAreExcluded) {
  Plan p;
  for (int64_t id = 1; id <= 5; ++id) p.add(id, 8);
  p.link(1, 2);
  p.link(2, 3);
  p.link(3, 2);
  p.link(3, 4);
  p.link(5, 5);  // a relationship onto itself is a loop too
  const CpmResult r = p.run();
  const CpmWarning* w = warning_of(r, "CIRCULAR_LOGIC");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->sample_activity_ids, (std::vector<int64_t>{2, 3, 4, 5}));
  EXPECT_EQ(w->count, 4u);
  for (int64_t id : {2, 3, 4, 5}) {
    const auto& x = result_of(r, id);
    EXPECT_FALSE(x.scheduled);
    // Excluded activities carry no dates or floats at all, so a reader of the results has to check
    // scheduled first.
    EXPECT_FALSE(x.early_start || x.late_finish || x.total_float_hrs);
    EXPECT_FALSE(x.critical || x.on_longest_path);
  }
  const auto& a = result_of(r, 1);
  EXPECT_TRUE(a.scheduled);
  EXPECT_EQ(a.late_finish, dt(2024, 1, 1, 16));  // the excluded successor plays no part
  EXPECT_EQ(a.total_float_hrs, 0.0);
  EXPECT_EQ(a.free_float_hrs, 0.0);
  // Even the link from the scheduled activity 1 to the excluded activity 2 is left out.
  EXPECT_TRUE(r.links.empty());
  // The excluded activities still have an entry each in the result.
  EXPECT_EQ(r.activities.size(), 5u);
}

// With no activities there is no finish to report, so project_finish stays empty instead of
// falling back to the data date.
TEST(Pass, EmptyNetwork) {
  Plan p;
  const CpmResult r = p.run();
  EXPECT_TRUE(r.activities.empty());
  EXPECT_TRUE(r.links.empty());
  EXPECT_FALSE(r.project_finish);
  EXPECT_EQ(r.data_date, dt(2024, 1, 1, 8));
}

// Milestones have no duration whatever their hours say, and negative or NaN hours become zero. The
// rest is rounded to the nearest minute: 0.0083 h is 0.498 minutes and gives 0, while 0.00834 h is
// 0.5004 minutes and gives 1.
TEST(Pass, DurationsFromHours) {
  struct Case {
    ActivityKind kind;
    double hours;
    int64_t minutes;
  };
  const Case cases[] = {
      {ActivityKind::FinishMilestone, 40, 0},
      {ActivityKind::StartMilestone, 8, 0},
      {ActivityKind::Task, -8, 0},
      {ActivityKind::Task, std::nan(""), 0},
      {ActivityKind::Task, 1.5, 90},
      {ActivityKind::Task, 0.0083, 0},
      {ActivityKind::Task, 0.00834, 1},
      {ActivityKind::Unknown, 2, 120},
      {ActivityKind::ResourceDependent, 1, 60},
  };
  Plan p;
  int64_t id = 1;
  for (const Case& c : cases) p.add(id++, c.hours, c.kind);
  const CpmNetwork net = prepare_network(p.s, 1, p.options());
  ASSERT_EQ(net.size(), std::size(cases));
  // The network keeps the order in which the activities were added, so case i is found at index i,
  // while its id is i + 1.
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(net.activities[i].duration, cases[i].minutes) << i;
  // The first argument is a network index: 0 is the finish milestone and stays at zero, 4 is a
  // task, where 2.5 h become 150 minutes.
  EXPECT_EQ(net.duration_minutes(0, 16), 0);
  EXPECT_EQ(net.duration_minutes(4, 2.5), 150);

  // Overrides are keyed by activity id and given in hours, so ids 5 and 1 are the activities at
  // indices 4 and 0 below.
  DurationOverrides overrides{{5, 16.0}, {1, 16.0}};
  const CpmNetwork with = prepare_network(p.s, 1, p.options(), &overrides);
  EXPECT_EQ(with.activities[4].duration, 960);
  EXPECT_EQ(with.activities[0].duration, 0);  // still a milestone
  const CpmResult r = p.run(p.options(), &overrides);
  EXPECT_EQ(result_of(r, 5).early_finish, dt(2024, 1, 2, 16));
}

// Hours become minutes by rounding to the nearest, with NaN giving zero and values too large for
// int64_t held at its limits instead of overflowing.
TEST(Pass, HoursToMinutes) {
  EXPECT_EQ(hours_to_minutes(1.5), 90);
  EXPECT_EQ(hours_to_minutes(-1.5), -90);
  EXPECT_EQ(hours_to_minutes(0.5 / 60), 1);  // halves away from zero
  EXPECT_EQ(hours_to_minutes(-0.5 / 60), -1);
  EXPECT_EQ(hours_to_minutes(std::nan("")), 0);
  EXPECT_EQ(hours_to_minutes(1e300), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(hours_to_minutes(-1e300), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(hours_to_minutes(std::numeric_limits<double>::infinity()), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(minutes_to_hours(90), 1.5);
  // Halves and their neighbours, fractions of every size and the edges of the exact doubles round as
  // llround does.
  std::vector<double> minutes = {
      0.5, 1.5, 2.5, 0.49999999999999994, 4503599627370495.5, 4503599627370497.0, 9007199254740993.0, 4.6e18, 1e-300};
  // The fixed seed makes the same random sequence on each run, so a failure can be repeated.
  std::mt19937_64 rng(60);
  for (int k = 0; k < 2000; ++k) {
    // The shift leaves 53 bits, which a double holds exactly, and the exponent runs from -53 to 8.
    // The values stay below 2^61, so llround has a result that fits in 64 bits.
    minutes.push_back(std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 62) - 53));
  }
  for (double m : minutes) {
    // Each value is tried with its negative and its two neighbours among the doubles, where a
    // rounding by adding one half would go wrong.
    for (double v : {m, -m, std::nextafter(m, 0.0), std::nextafter(m, 1e300)}) {
      // The expected value goes through the same division and multiplication by 60, so the
      // comparison is about the rounding alone.
      EXPECT_EQ(hours_to_minutes(v / 60.0), std::llround((v / 60.0) * 60.0)) << v;
    }
  }
}

// Links are sorted by their ends. Two ends in the network make a link, once per pair and kind. A
// predecessor in another project, or one that does not exist, is reported and then ignored. One
// from a level of effort of the same project goes without an external warning.
TEST(Pass, RelationshipsKeptDroppedAndExternal) {
  Plan p;
  p.add(1, 16);
  p.add(2, 8);
  p.add(3, 8);
  p.add(9, 80, ActivityKind::LevelOfEffort);
  Activity other;
  other.id = 50;
  other.project_id = 2;
  p.s.activities.push_back(other);
  p.link(1, 2, RK::FS, 0);
  p.link(1, 2, RK::FS, 8);  // same kind again: dropped, whatever its lag
  p.link(1, 2, RK::SS, 0);  // another kind: kept
  p.link(9, 3);             // from a level of effort of the project: dropped silently
  Relationship& ext = p.link(50, 3);
  ext.predecessor_project_id = 2;  // from another project
  p.link(77, 3);                   // from an activity that exists nowhere
  Relationship& foreign = p.link(50, 51);
  foreign.project_id = foreign.predecessor_project_id = 2;  // neither end in the project: ignored
  const CpmResult r = p.run();
  // Wednesday shows that the first FS link was kept; the dropped one with 8 h of lag would have
  // given Thursday.
  EXPECT_EQ(result_of(r, 2).early_start, dt(2024, 1, 3, 8));
  ASSERT_EQ(r.links.size(), 2u);
  EXPECT_EQ(r.links[0].kind, RK::FS);
  EXPECT_EQ(r.links[0].lag_hrs, 0.0);
  EXPECT_EQ(r.links[1].kind, RK::SS);
  const CpmWarning* w = warning_of(r, "EXTERNAL_RELATIONSHIPS");
  ASSERT_NE(w, nullptr);
  // The warning names the successor, the end that lies in the project, and names it once per link,
  // so activity 3 appears twice.
  EXPECT_EQ(w->sample_activity_ids, (std::vector<int64_t>{3, 3}));
  EXPECT_EQ(result_of(r, 3).early_start, dt(2024, 1, 1, 8));
  EXPECT_EQ(r.activities.size(), 3u);  // the level of effort takes no part
}

// Activity 1 has no calendar and the project default is missing, so its 24 h run around the clock
// to Tuesday 08:00. Activity 2 asks for its resource's calendar, and neither that nor one of its
// own exists. Activity 3 gets the night calendar from its resource and works on Monday from 20:00
// to midnight.
TEST(Pass, CalendarChoice) {
  Plan p;
  p.s.projects[0].default_calendar_id = 99;  // not in the schedule
  p.add(1, 24).calendar_id.reset();          // runs on the 24-hour fallback
  Activity& rd = p.add(2, 8, ActivityKind::ResourceDependent);
  rd.calendar_id.reset();
  rd.primary_resource_id = 5;  // has no calendar
  Resource res;
  res.id = 5;
  p.s.resources.push_back(res);
  Calendar night;
  night.id = 4;
  // Minute 1440 is the end of the day, so a shift up to midnight belongs to the day it started on.
  for (int w = 1; w <= 5; ++w) night.week[static_cast<size_t>(w)] = test_support::periods({{1200, 1440}});
  p.s.calendars.push_back(night);
  Resource crew;
  crew.id = 6;
  crew.calendar_id = 4;
  p.s.resources.push_back(crew);
  Activity& rd2 = p.add(3, 4, ActivityKind::ResourceDependent);
  rd2.primary_resource_id = 6;  // runs on the resource's calendar
  const CpmResult r = p.run();
  EXPECT_EQ(result_of(r, 1).early_finish, dt(2024, 1, 2, 8));
  // The five-day calendar would give Monday 16:00 as well; the MISSING_CALENDAR entry below is
  // what shows that activity 2 is on the fallback.
  EXPECT_EQ(result_of(r, 2).early_finish, dt(2024, 1, 1, 16));
  EXPECT_EQ(result_of(r, 3).early_start, dt(2024, 1, 1, 20));
  EXPECT_EQ(result_of(r, 3).early_finish, dt(2024, 1, 2));
  ASSERT_NE(warning_of(r, "NO_PROJECT_CALENDAR"), nullptr);
  EXPECT_EQ(warning_of(r, "MISSING_CALENDAR")->sample_activity_ids, (std::vector<int64_t>{1, 2}));
  // Just activity 2 is listed, because activity 3 did find the calendar of its resource.
  EXPECT_EQ(warning_of(r, "RSRC_DEPENDENT_ACTIVITY_CALENDAR")->sample_activity_ids, std::vector<int64_t>{2});
}

// The plan is built to raise each of the eleven codes in one run, so both the order and the single
// entry per code can be checked. A new kind of warning needs a trigger here and a place in both
// arrays below.
TEST(Pass, WarningsStandInTheirFixedOrderOnceEach) {
  Plan p;
  p.s.projects[0].default_calendar_id = 99;
  p.add(1, 8, ActivityKind::WbsSummary);
  Activity& rd = p.add(2, 8, ActivityKind::ResourceDependent);
  // No such resource exists, so the activity falls back to its own calendar. That raises the
  // resource warning but not MISSING_CALENDAR.
  rd.primary_resource_id = 404;
  p.add(3, 8).primary_constraint = test::constraint(CK::AsLateAsPossible, std::nullopt);
  p.add(4, 8).secondary_constraint = test::constraint(CK::Unknown, std::nullopt);
  p.add(5, 8).suspend_date = dt(2024, 1, 2);
  p.add(6, 8);
  p.add(7, 8);
  p.link(6, 7);
  p.link(7, 6);
  p.add(8, 8).actual_start = dt(2024, 1, 1, 8);
  p.add(10, 8);
  // Activity 8 has started while its predecessor 10 has not finished, which is what raises
  // OUT_OF_SEQUENCE.
  p.link(10, 8);
  Relationship& ext = p.link(500, 10);
  ext.predecessor_project_id = 3;
  // Thirty activities are more than a warning lists, which lets the limit on the sample ids be
  // checked below.
  for (int64_t id = 100; id < 130; ++id) p.add(id, 1).calendar_id.reset();
  CpmOptions o = p.options();
  o.float_type = FloatType::Start;
  const CpmResult r = p.run(o);
  const char* order[] = {"NO_PROJECT_CALENDAR",
                         "LOE_WBS_SUMMARY",
                         "RSRC_DEPENDENT_ACTIVITY_CALENDAR",
                         "MISSING_CALENDAR",
                         "ALAP",
                         "UNKNOWN_CONSTRAINT",
                         "SUSPEND_RESUME",
                         "EXTERNAL_RELATIONSHIPS",
                         "CIRCULAR_LOGIC",
                         "OUT_OF_SEQUENCE",
                         "FLOAT_TYPE"};
  // The severities stand in the order of the codes above, one for each index.
  const char* severities[] = {"warning",     "unsupported", "info",    "warning", "unsupported", "unsupported",
                              "unsupported", "unsupported", "warning", "info",    "info"};
  ASSERT_EQ(r.warnings.size(), std::size(order));
  for (size_t k = 0; k < std::size(order); ++k) {
    EXPECT_EQ(r.warnings[k].code, order[k]);
    EXPECT_EQ(r.warnings[k].severity, severities[k]) << order[k];
  }
  EXPECT_EQ(r.warnings[0].message, "Project default calendar not found; using a 24-hour calendar as fallback");
  EXPECT_EQ(r.warnings[0].count, 1u);
  const CpmWarning& missing = r.warnings[3];
  EXPECT_EQ(missing.count, 30u);  // the resource-dependent activity has a calendar of its own
  // The count covers all 30, while the ids stop after the first 25, in network order from 100 to
  // 124.
  ASSERT_EQ(missing.sample_activity_ids.size(), 25u);
  for (int64_t k = 0; k < 25; ++k) EXPECT_EQ(missing.sample_activity_ids[static_cast<size_t>(k)], 100 + k);
  EXPECT_EQ(r.warnings[8].sample_activity_ids, (std::vector<int64_t>{6, 7}));
  EXPECT_EQ(r.warnings[9].sample_activity_ids, std::vector<int64_t>{8});
  EXPECT_EQ(r.warnings[1].message,
            "Level of Effort / WBS Summary activities are not recalculated (dates kept from P6)");
}

// An empty id list adds no warning at all. A longer one gives its full length as the count and its
// first 25 ids as the sample, here 0, 3, 6 and so on up to 72 out of 40.
TEST(Pass, PushWarningRule) {
  std::vector<CpmWarning> w;
  push_cpm_warning(w, "info", "X", "dropped", {});
  EXPECT_TRUE(w.empty());
  std::vector<int64_t> ids(40);
  for (size_t k = 0; k < ids.size(); ++k) ids[k] = static_cast<int64_t>(k) * 3;
  push_cpm_warning(w, "warning", "Y", "m", ids);
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].count, 40u);
  EXPECT_EQ(w[0].sample_activity_ids, std::vector<int64_t>(ids.begin(), ids.begin() + 25));
}

// Of several activities out of range, the error names the first of the order by levels (every activity
// whose predecessors are all placed, before those they free), whatever order the pass visits them in.
TEST(Pass, ADateOutOfRangeNamesTheFirstActivityByLevels) {
  Plan p;
  p.add(1, 8);
  p.add(2, 8);  // after 1: a level below 3, though listed before it
  p.add(3, 8);
  p.link(1, 2);
  DurationOverrides huge{{2, 1e30}, {3, 1e30}};
  // schedule_project is called directly because its return value can hold an error, while
  // Plan::run hands back a finished result.
  auto r = schedule_project(p.s, 1, p.options(), &huge);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "the schedule produces a date outside the supported range (activity 3)");
}

// Completed work keeps its actual dates however far out they lie; the error still names the first by levels,
// whether that is the completed activity or one the pass dates.
TEST(Pass, CompletedDatesOutOfRangeTakeTheirPlaceByLevels) {
  for (const int64_t completed : {3, 2}) {  // 3 comes first by levels, 2 (after 1) last
    Plan p;
    p.add(1, 8);
    p.add(2, 8);
    p.add(3, 8);
    p.link(1, 2);
    // The ids were added in order from 1, so an id is found at index id - 1.
    Activity& far = p.s.activities[static_cast<size_t>(completed - 1)];
    far.status = ActivityStatus::Completed;
    far.actual_start = dt(2023, 12, 28, 8);
    // The year 2^55 fits its field but is far outside the supported dates.
    far.actual_finish = LocalDateTime{int64_t{1} << 55, 1, 1, 0, 0, 0, 0};
    DurationOverrides huge{{completed == 3 ? 2 : 3, 1e30}};
    auto r = schedule_project(p.s, 1, p.options(), &huge);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().text(), "the schedule produces a date outside the supported range (activity 3)") << completed;
  }
}

// Each way for a date to leave the range is tried by itself: a duration, a lag, an actual start
// and the must-finish-by date. They fail the whole pass instead of giving dates that have wrapped
// round or been cut off.
TEST(Pass, DatesBeyondTheRangeFailThePass) {
  Plan p;
  p.add(1, 8);
  p.add(2, 8);
  p.link(1, 2);
  DurationOverrides huge{{1, 1e30}};
  auto r = schedule_project(p.s, 1, p.options(), &huge);
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().text().find("outside the supported range"), std::string::npos);

  Plan lag;
  lag.add(1, 8);
  lag.add(2, 8);
  lag.link(1, 2, RK::FS, 1e300);
  EXPECT_FALSE(schedule_project(lag.s, 1, lag.options()).ok());
  Plan lead;  // an absurd lead only removes the link's hold
  lead.add(1, 8);
  lead.add(2, 8);
  lead.link(1, 2, RK::FS, -1e300);
  auto led = schedule_project(lead.s, 1, lead.options());
  ASSERT_TRUE(led.ok());
  // The link would allow any start, so the data date is what holds activity 2.
  EXPECT_EQ(result_of(*led, 2).early_start, dt(2024, 1, 1, 8));

  Plan far;
  far.add(1, 8).actual_start = LocalDateTime{int64_t{1} << 55, 1, 1, 0, 0, 0, 0};
  EXPECT_FALSE(schedule_project(far.s, 1, far.options()).ok());
  CpmOptions o = p.options();
  o.must_finish_by = std::numeric_limits<int64_t>::max();
  // The huge override is not passed this time, so the plan itself can be dated and the
  // must-finish-by date alone causes the failure.
  EXPECT_FALSE(schedule_project(p.s, 1, o).ok());
}

// Re-dating checks what it is given before it dates anything.
TEST(Pass, RedatingRefusesInputsThatDoNotFit) {
  Plan p;
  p.add(1, 8);
  p.add(2, 8);
  p.link(1, 2);
  const CpmNetwork net = prepare_network(p.s, 1, p.options());
  Plan other;
  other.add(1, 8);
  const CpmNetwork small = prepare_network(other.s, 1, other.options());
  struct Case {
    const char* name;
    std::vector<int64_t> durations;
    const CpmNetwork* pass_of;
    const char* error;
  };
  const Case cases[] = {
      {"negative duration", {480, -480}, &net, "activity 2: negative duration -480 minutes"},
      {"lowest duration",
       {std::numeric_limits<int64_t>::min(), 0},
       &net,
       "activity 1: negative duration -9223372036854775808 minutes"},
      {"too few durations", {480}, &net, "the durations do not match the network: 1 for 2 activities"},
      {"pass of another network", {480, 480}, &small, "the pass does not belong to this network"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The pass is built from the network the case names, so the last case brings one made for a
    // single activity.
    CpmPass pass(*c.pass_of);
    const Status s = run_pass(net, c.durations, pass);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().text(), c.error);
  }
  LinkMeasures measures;
  // measure_links makes the same check on the pass and refuses with the same text.
  const Status refused = measure_links(net, CpmPass(small), measures);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().text(), "the pass does not belong to this network");
  CpmPass pass(net);
  // The first duration is zero, so activity 1 starts and finishes on Monday at 08:00 and activity
  // 2 fills the rest of that day. The pass is read by network index, so early(1) is activity 2.
  ASSERT_TRUE(run_pass(net, std::vector<int64_t>{0, 480}, pass).ok());  // zero is a duration like any other
  EXPECT_EQ(pass.early(1).finish, test::at(2024, 1, 1, 16));
  EXPECT_EQ(pass.early(1).start, test::at(2024, 1, 1, 8));
  EXPECT_EQ(pass.late(1).start, test::at(2024, 1, 1, 8));
  EXPECT_EQ(pass.project_finish(), test::at(2024, 1, 1, 16));
  EXPECT_EQ(pass.critical()[0], 1);
}

// The options come from the project's own fields, and the first block shows the values used when
// the project sets none of them. The second block shows what takes over when the data date is
// missing.
TEST(Options, DerivedFromTheProject) {
  Plan p;
  CpmOptions o = p.options();
  EXPECT_EQ(o.data_date, test::at(2024, 1, 1, 8));
  EXPECT_FALSE(o.project_start);
  EXPECT_TRUE(o.retained_logic);
  EXPECT_FALSE(o.progress_override);
  EXPECT_EQ(o.lag_calendar, LagCalendar::Predecessor);
  EXPECT_EQ(o.float_type, FloatType::Finish);
  EXPECT_EQ(o.critical_float_hrs, 0.0);
  EXPECT_FALSE(o.must_finish_by);
  EXPECT_FALSE(o.ignore_calendar_exceptions);

  p.s.projects[0].data_date.reset();
  p.s.projects[0].plan_start = dt(2024, 2, 1, 8);
  p.s.projects[0].critical_float_hrs = 8;
  p.s.projects[0].must_finish_by = dt(2025, 1, 1);  // not taken: callers set it themselves
  o = p.options();
  // The plan start stands in for the missing data date and is also the project start, so the two
  // are equal here.
  EXPECT_EQ(o.data_date, test::at(2024, 2, 1, 8));
  EXPECT_EQ(o.project_start, test::at(2024, 2, 1, 8));
  EXPECT_EQ(o.critical_float_hrs, 8.0);
  EXPECT_FALSE(o.must_finish_by);

  p.s.projects[0].plan_start.reset();
  // With neither a data date nor a plan start there is nothing to schedule from, so no options are
  // returned.
  EXPECT_FALSE(cpm_options_for_project(p.s, 1));
  EXPECT_FALSE(cpm_options_for_project(p.s, 2));
}

// The texts have to match exactly. A different letter case, as in rcal_successor, or a space
// before or after, as in " FT_SF", counts as no match and falls back to Predecessor and Finish, as
// a missing text does.
TEST(Options, SchedulingOptionTexts) {
  struct Case {
    std::optional<std::string> lag, floats;
    LagCalendar want_lag;
    FloatType want_float;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, LagCalendar::Predecessor, FloatType::Finish},
      {"rcal_Successor", "FT_SF", LagCalendar::Successor, FloatType::Start},
      {"rcal_24Hour", "FT_SmFl", LagCalendar::TwentyFourHour, FloatType::Smallest},
      {"rcal_ProjDefault", "FT_FF", LagCalendar::ProjectDefault, FloatType::Finish},
      {"rcal_successor", " FT_SF", LagCalendar::Predecessor, FloatType::Finish},
      {"rcal_Predecessor", "FT_SF ", LagCalendar::Predecessor, FloatType::Finish},
  };
  for (const Case& c : cases) {
    Plan p;
    ScheduleOptions other;
    // This entry of another project comes first in the list, so taking an entry by position and
    // not by project_id would show up as a 24-hour lag calendar.
    other.project_id = 7;
    other.lag_calendar = "rcal_24Hour";
    p.s.schedule_options.push_back(other);
    ScheduleOptions so;
    so.project_id = 1;
    so.lag_calendar = c.lag;
    so.float_type = c.floats;
    // Both flags are the opposite of the defaults checked in the test above, so the expectations
    // fail if the entry is not read.
    so.retained_logic = false;
    so.progress_override = true;
    p.s.schedule_options.push_back(so);
    ScheduleOptions later = so;  // only the first entry of the project counts
    later.retained_logic = true;
    p.s.schedule_options.push_back(later);
    const CpmOptions o = p.options();
    EXPECT_EQ(o.lag_calendar, c.want_lag);
    EXPECT_EQ(o.float_type, c.want_float);
    EXPECT_FALSE(o.retained_logic);
    EXPECT_TRUE(o.progress_override);
  }
}

// Codes are compared whole: one trailing space turns CS_MSO from StartOn into Unknown, a kind the
// pass reports with a warning and does not apply.
TEST(Options, ConstraintCodes) {
  EXPECT_EQ(constraint_kind_from_p6_code("CS_MSO"), ConstraintKind::StartOn);
  EXPECT_EQ(constraint_kind_from_p6_code("CS_MSO "), ConstraintKind::Unknown);
  EXPECT_EQ(constraint_kind_from_p6_code(""), std::nullopt);
  EXPECT_EQ(constraint_kind_from_p6_code("CS_MANDFIN"), ConstraintKind::MandatoryFinish);
}

}  // namespace
}  // namespace norvo::cpm
