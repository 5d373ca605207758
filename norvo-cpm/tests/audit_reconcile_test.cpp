// Hand-computed cases for the comparison with P6's stored dates that the reconciliation tests leave open:
// the share thresholds of the criteria at their edges, the rounding of the rerun's share in its note, a
// rerun with nothing to compare, floats that are not numbers and the stale-date test on absent values.
#include <gtest/gtest.h>

#include <cmath>

#include "norvo/cpm/lib.hpp"
#include "norvo/cpm/reconcile.hpp"
#include "support.hpp"

namespace norvo::cpm {
namespace {

using test::dt;
using test::Plan;
using test::store_as_p6;

LocalDateTime plus_minutes(const LocalDateTime& t, int64_t m) {
  return minutes_to_datetime(datetime_to_minutes(t) + m);
}

ReconcileReport compare_stored(const Schedule& s) {
  return compare_with_p6(s, *schedule_project(s, 1, *cpm_options_for_project(s, 1)));
}

// 100 independent activities (the first holds the project finish) as P6 stored them.
Plan hundred() {
  Plan p;
  p.add(1, 40);
  for (int64_t id = 2; id <= 100; ++id) p.add(id, 8);
  store_as_p6(p.s, p.run());
  return p;
}

TEST(AuditReconcile, ShareCriteriaAtTheirEdges) {
  struct Case {
    const char* name;
    int finishes_off, starts_off, floats_off;
    bool finishes_ok, starts_ok, floats_ok;
  };
  const Case cases[] = {
      {"all agree", 0, 0, 0, true, true, true},         {"99 of 100", 1, 1, 0, true, true, true},
      {"98 of 100", 2, 2, 0, false, false, true},       {"floats 98 of 100", 0, 0, 2, true, true, true},
      {"floats 97 of 100", 0, 0, 3, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Plan p = hundred();
    for (int64_t k = 0; k < c.finishes_off; ++k) {
      Activity& a = p.activity(50 + k);
      a.early_finish = a.remaining_early_finish = plus_minutes(*a.early_finish, 1);
    }
    for (int64_t k = 0; k < c.starts_off; ++k) {
      Activity& a = p.activity(60 + k);
      a.early_start = a.remaining_early_start = plus_minutes(*a.early_start, -1);
    }
    for (int64_t k = 0; k < c.floats_off; ++k) *p.activity(70 + k).total_float_hrs += 1.5;  // still not critical
    const ReconcileReport rep = compare_stored(p.s);
    ASSERT_EQ(rep.criteria.size(), 6u);
    EXPECT_EQ(rep.criteria[1].passed, c.finishes_ok);
    EXPECT_EQ(rep.criteria[2].passed, c.starts_ok);
    EXPECT_EQ(rep.criteria[3].passed, c.floats_ok);
    EXPECT_TRUE(rep.criteria[0].passed);
    EXPECT_TRUE(rep.criteria[4].passed);
    EXPECT_EQ(rep.verdict, c.finishes_ok && c.starts_ok && c.floats_ok ? "pass" : "fail");
  }
}

TEST(AuditReconcile, CriteriaTextsAndProjectFinish) {
  Plan p = hundred();
  p.s.projects[0].scheduled_end = plus_minutes(*p.s.projects[0].scheduled_end, 1);
  const ReconcileReport rep = compare_stored(p.s);
  const char* texts[] = {"Project finish matches P6 exactly",     "\u2265 99% early finishes match exactly",
                         "\u2265 99% early starts match exactly", "\u2265 98% total float within 1 hour",
                         "\u2265 99% critical flag agreement",    "No circular logic excluded activities"};
  ASSERT_EQ(rep.criteria.size(), std::size(texts));
  for (size_t k = 0; k < std::size(texts); ++k) EXPECT_EQ(rep.criteria[k].text, texts[k]);
  EXPECT_FALSE(rep.criteria[0].passed);
  EXPECT_EQ(rep.verdict, "fail");
  EXPECT_EQ(rep.norvo_project_finish, dt(2024, 1, 5, 16));
  EXPECT_EQ(rep.p6_project_finish, dt(2024, 1, 5, 16, 1));

  // Seconds below a minute either way still agree.
  p.s.projects[0].scheduled_end = dt(2024, 1, 5, 16, 0, 59);
  EXPECT_TRUE(compare_stored(p.s).criteria[0].passed);
}

TEST(AuditReconcile, DayBoundaryAndNotANumberFloat) {
  Plan p;
  p.add(1, 8);
  p.add(2, 8);
  p.add(3, 8);
  store_as_p6(p.s, p.run());
  p.activity(1).late_finish = plus_minutes(*p.activity(1).late_finish, -24 * 60);  // exactly a day
  p.activity(2).late_finish = plus_minutes(*p.activity(2).late_finish, -24 * 60 - 1);
  p.activity(3).total_float_hrs = std::nan("");
  const ReconcileReport rep = compare_stored(p.s);
  EXPECT_EQ(rep.late_finish, (ReconcileMeasure{3, 1, 1, 2}));
  EXPECT_EQ(rep.total_float, (ReconcileMeasure{3, 2, 2, 2}));         // the NaN is compared and nothing else
  EXPECT_EQ(rep.critical_agreement, (ReconcileMeasure{3, 2, 2, 2}));  // P6's NaN is not critical
  ASSERT_EQ(rep.worst.size(), 2u);                                    // the NaN is not listed
  EXPECT_EQ(rep.worst[0].activity_id, 2);
  EXPECT_DOUBLE_EQ(rep.worst[0].diff_hrs, 24.0 + 1.0 / 60.0);
  EXPECT_EQ(rep.worst[1].diff_hrs, 24.0);
}

TEST(AuditReconcile, StaleDatesCountAnAbsentEarlyDateAsDifferent) {
  Plan p;
  p.add(1, 8);
  p.add(2, 8);
  store_as_p6(p.s, p.run());
  p.activity(1).early_start.reset();  // the remaining early start stands alone
  p.activity(2).remaining_early_finish.reset();
  p.activity(2).remaining_early_start.reset();  // nothing remaining: never stale
  EXPECT_EQ(compare_stored(p.s).stale_p6_activities, 1u);
}

// `n` activities that cross a holiday P6 did not know about; `tampered` of them finish an hour later in
// P6 even without it.
Schedule holiday_added(int64_t n, int64_t tampered) {
  Plan p;
  for (int64_t id = 1; id <= n; ++id) p.add(id, 16);
  CpmOptions o = p.options();
  o.ignore_calendar_exceptions = true;
  p.s.calendars[0].exceptions[LocalDate{2024, 1, 2}] = {};
  store_as_p6(p.s, p.run(o));
  for (int64_t id = 1; id <= tampered; ++id) {
    Activity& a = p.activity(id);
    a.early_finish = a.remaining_early_finish = plus_minutes(*a.early_finish, 60);
  }
  return p.s;
}

std::string holiday_note(const char* percent) {
  return std::string("P6's stored dates match Norvo exactly (") + percent +
         "% of finishes) when calendar holidays are ignored, so they were calculated before the current calendar "
         "holidays/exceptions were added. Reschedule (F9) in P6 and validate again.";
}

TEST(AuditReconcile, RerunShareIsRoundedToAWholeNumber) {
  struct Case {
    int64_t tampered;
    const char* verdict;
    std::optional<std::string> note;
  };
  const Case cases[] = {
      {5, "inconclusive", holiday_note("100")},  // 99.5%
      {6, "inconclusive", holiday_note("99")},   // 99.4%
      {10, "inconclusive", holiday_note("99")},  // 99.0%
      {11, "fail", std::nullopt},                // 98.9%
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tampered) + " tampered");
    auto outcome = reconcile_project(holiday_added(1000, c.tampered), 1);
    ASSERT_TRUE(outcome.ok() && outcome->has_value());
    EXPECT_EQ((*outcome)->report.verdict, c.verdict);
    EXPECT_EQ((*outcome)->report.note, c.note);
  }
}

TEST(AuditReconcile, RerunWithNoFinishesToCompareIsInconclusive) {
  // P6 stored early starts only, an hour off: the first pass fails, and the rerun compares no finish.
  Plan p;
  for (int64_t id = 1; id <= 3; ++id) p.add(id, 8);
  const CpmResult r = p.run();
  for (Activity& a : p.s.activities) {
    a.early_start = a.remaining_early_start = plus_minutes(*test::result_of(r, a.id).early_start, 60);
  }
  auto outcome = reconcile_project(p.s, 1);
  ASSERT_TRUE(outcome.ok() && outcome->has_value());
  const ReconcileReport& rep = (*outcome)->report;
  EXPECT_EQ(rep.early_finish.compared, 0u);
  EXPECT_EQ(rep.early_start, (ReconcileMeasure{3, 0, 3, 3}));  // within the hour
  EXPECT_EQ(rep.verdict, "inconclusive");
  EXPECT_EQ(rep.note, holiday_note("100"));
}

}  // namespace
}  // namespace norvo::cpm
