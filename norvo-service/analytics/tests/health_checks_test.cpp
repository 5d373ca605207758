/*
 * Runs the schedule health checks on small hand-built schedules and compares the report with
 * figures worked out by hand: populations, flagged activities, values, limits, notes and verdicts.
 * Apart from the catalogue test, the tests build a schedule, edit its activities, links or project
 * fields in place, call run_health_checks and look the results up by check id. The last argument
 * of that call switches the engine-based checks on; with it off, verdicts rest on the dates and
 * floats stored in the schedule. Several tests reuse one schedule and change it between runs, so
 * edits carry over and the order of the blocks matters.
 */
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "analytics_fixture.hpp"
#include "norvo/analytics/health_catalogue.hpp"
#include "norvo/analytics/health_checks.hpp"
#include "norvo/cpm/lib.hpp"
#include "norvo/wire/prepared_run.hpp"

namespace norvo::analytics {
namespace {

using test_support::at;
using test_support::SmallSchedule;
using testing::march_project;
using Details = HealthReasons;

// The reference points into the report, so the report must outlive it. Callers that pass a
// temporary report copy the result instead. An unknown id records a failure and yields a blank
// check, so the test goes on to its other assertions.
const HealthCheck& check_of(const HealthReport& r, std::string_view id) {
  for (const HealthCheck& c : r.checks)
    if (c.id == id) return c;
  // Static because a reference to it is returned and must stay valid after the call ends.
  static const HealthCheck missing;
  // A non-fatal failure, since googletest's fatal assertions can only be used in functions that
  // return void.
  ADD_FAILURE() << "no check " << id;
  return missing;
}

// Unlike check_of this records no failure, because its caller expects the check to be absent.
bool has_check(const HealthReport& r, std::string_view id) {
  for (const HealthCheck& c : r.checks)
    if (c.id == id) return true;
  return false;
}

// Keeps the report's order, so comparing the whole list also catches an extra, repeated or
// misplaced check.
std::vector<std::string> ids_of(const HealthReport& r) {
  std::vector<std::string> ids;
  for (const HealthCheck& c : r.checks) ids.push_back(c.id);
  return ids;
}

// The date is optional because one test needs a mandatory constraint that has none.
Constraint constraint(ConstraintKind kind, std::string code, std::optional<LocalDateTime> date) {
  Constraint c;
  c.kind = kind;
  c.p6_code = std::move(code);
  c.date = date;
  return c;
}

// Rows are compared by position, so the catalogue's order is part of what is fixed here, and it is
// not the order of a report. The numbers 1 to 14 occur once each; the five rows with nullopt are
// the additional checks.
TEST(HealthCatalogue, FixedTextsOfEveryCheck) {
  using Row = std::tuple<const char*, std::optional<int64_t>, const char*, const char*, const char*, const char*>;
  const std::vector<Row> expected = {
      {"logic", 1, "Logic", "Missing logic", "Incomplete activities without a predecessor or a successor", "%"},
      {"leads", 2, "Logic", "Leads", "Relationships with negative lag", "% of relationships"},
      {"lags", 3, "Logic", "Lags", "Relationships with positive lag", "% of relationships"},
      {"relationship-types", 4, "Logic", "Relationship types",
       "Share of Finish-to-Start relationships (flagged: activities with non-FS predecessors)", "% FS"},
      {"hard-constraints", 5, "Constraints & float", "Hard constraints",
       "Mandatory, on, and on-or-before constraints that can override logic", "%"},
      {"high-float", 6, "Constraints & float", "High float", "Total float greater than the high-float limit", "%"},
      {"negative-float", 7, "Constraints & float", "Negative float", "Total float below zero", "%"},
      {"high-duration", 8, "Durations & dates", "High duration",
       "Original duration greater than the high-duration limit", "%"},
      {"invalid-dates", 9, "Durations & dates", "Invalid dates",
       "Actual dates after, or forecast dates before, the data date", "%"},
      {"missed-tasks", 11, "Progress & performance", "Missed activities",
       "Planned to finish by the data date but finished late or not finished", "%"},
      {"bei", 14, "Progress & performance", "Baseline Execution Index",
       "Activities completed \xC3\xB7 activities planned to be complete by the data date", "ratio"},
      {"cpli", 13, "Critical path", "Critical Path Length Index",
       "(Critical path length + project total float) \xC3\xB7 critical path length", "ratio"},
      {"resources", 10, "Resources", "Resources", "Incomplete activities with duration but no resource assignment",
       "%"},
      {"dangling-start", std::nullopt, "Logic", "Dangling starts",
       "Activities whose start is not driven by a Finish-to-Start or Start-to-Start predecessor", "%"},
      {"dangling-finish", std::nullopt, "Logic", "Dangling finishes",
       "Activities whose finish does not drive a Finish-to-Start or Finish-to-Finish successor", "%"},
      {"long-lags", std::nullopt, "Logic", "Long lags", "Lags longer than the long-lag limit (often hidden activities)",
       "% of relationships"},
      {"out-of-sequence", std::nullopt, "Progress & performance", "Out-of-sequence progress",
       "Activities started before a Finish-to-Start predecessor finished", "% of started"},
      {"circular-logic", std::nullopt, "Logic", "Circular logic",
       "Relationship loops (detected by the Norvo CPM engine)", ""},
      {"critical-path-test", 12, "Critical path", "Critical path test",
       "Delay the first longest-path activity and confirm the whole delay reaches the project finish", "days"},
  };
  const auto& catalogue = health_check_catalogue();
  // Fatal on purpose: the loop indexes the catalogue by the expected rows and would read past its
  // end if it were shorter.
  ASSERT_EQ(catalogue.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const auto& [id, dcma, category, name, description, unit] = expected[i];
    EXPECT_EQ(catalogue[i].id, id);
    EXPECT_EQ(catalogue[i].dcma, dcma) << id;
    EXPECT_EQ(catalogue[i].category, category) << id;
    EXPECT_EQ(catalogue[i].name, name) << id;
    EXPECT_EQ(catalogue[i].description, description) << id;
    EXPECT_EQ(catalogue[i].unit, unit) << id;
  }
}

// One three-activity chain is reported three times: with the engine, without it, and without a
// data date. The number of checks falls from 19 to 17 to 14.
TEST(HealthReport, FullReportOrderCountsAndScore) {
  SmallSchedule b = march_project();
  b.chain(3);
  const HealthReport full = run_health_checks(b.s, 1, {}, true);
  // Numbered checks come first in ascending number, 1 to 14, whatever their place in the
  // catalogue. The five unnumbered ones follow in alphabetical order of id, from circular-logic to
  // out-of-sequence.
  EXPECT_EQ(ids_of(full),
            (std::vector<std::string>{"logic", "leads", "lags", "relationship-types", "hard-constraints", "high-float",
                                      "negative-float", "high-duration", "invalid-dates", "resources", "missed-tasks",
                                      "critical-path-test", "cpli", "bei", "circular-logic", "dangling-finish",
                                      "dangling-start", "long-lags", "out-of-sequence"}));
  EXPECT_EQ(full.basis,
            "DCMA 14-point assessment plus additional checks on P6-calculated dates and float; score = % of "
            "applicable checks passed");
  EXPECT_EQ(full.population, 3u);
  EXPECT_EQ(full.data_date, at(2024, 3, 4, 8));

  // Engine off: open ends fail "logic"; nothing planned, started or assigned leaves four checks
  // without a verdict; the other eleven pass.
  const HealthReport preliminary = run_health_checks(b.s, 1, {}, false);
  // The 19 checks less critical-path-test and circular-logic, which need the engine.
  EXPECT_EQ(preliminary.checks.size(), 17u);
  EXPECT_FALSE(preliminary.critical_path_test);
  // Checks without a verdict are left out of the score: 17 less the five listed below gives 12
  // applicable, and only "logic" fails, which leaves 11 passed.
  EXPECT_EQ(preliminary.checks_applicable, 12u);
  EXPECT_EQ(preliminary.checks_passed, 11u);
  ASSERT_TRUE(preliminary.score);
  // About 91.67. The comparison is exact, so the same arithmetic in another order could differ in
  // the last bit and fail here.
  EXPECT_EQ(*preliminary.score, 100.0 * 11 / 12);
  // passed is an optional, so EXPECT_FALSE holds only when there is no verdict at all. A check
  // that was judged and failed holds false, which counts as present; such cases are tested with
  // EXPECT_EQ(..., false).
  for (const char* id : {"missed-tasks", "bei", "cpli", "resources", "out-of-sequence"})
    EXPECT_FALSE(check_of(preliminary, id).passed) << id;
  // The two ends of the chain are flagged, each with the side it lacks. Two of three activities is
  // far above the 5% limit, hence the one failed check.
  EXPECT_EQ(check_of(preliminary, "logic").details, (Details{{1, "no predecessor"}, {3, "no successor"}}));
  // Every flagged id is an entry of activities (informational "resources" flags all three), with
  // P6's stored values in days.
  ASSERT_EQ(preliminary.activities.size(), 3u);
  // at(0) is the first flagged activity. Its 8 stored hours on an 8-hour calendar give 1.0 day.
  EXPECT_EQ(preliminary.activities.at(0).code, "A1");
  EXPECT_EQ(preliminary.activities.at(0).original_duration_days, 1.0);

  // Without a data date: no progress checks, and "invalid-dates" examines nothing.
  b.project().data_date.reset();
  const HealthReport undated = run_health_checks(b.s, 1, {}, false);
  // The 17 checks of the run without the engine, less the three progress checks that are now
  // absent. "invalid-dates" stays in the list but has neither value nor verdict.
  EXPECT_EQ(undated.checks.size(), 14u);
  for (const char* id : {"missed-tasks", "bei", "cpli"}) EXPECT_FALSE(has_check(undated, id)) << id;
  // Keeps its id and its limit, but the description and the note change to say what is missing. A
  // reader can then tell "not examined" from "nothing found".
  const HealthCheck& invalid = check_of(undated, "invalid-dates");
  EXPECT_EQ(invalid.description, "Requires a data date");
  EXPECT_FALSE(invalid.passed);
  EXPECT_FALSE(invalid.value);
  EXPECT_EQ(invalid.population, 0u);
  EXPECT_EQ(invalid.threshold, "= 0");
  EXPECT_EQ(invalid.note, "Project has no data date.");
  EXPECT_FALSE(undated.data_date);
}

// An unknown project id still gives a report, with the reason in basis and everything else empty,
// while a known project without activities gets real checks with zero values.
TEST(HealthReport, ProjectNotFoundAndEmptyProject) {
  SmallSchedule b = march_project();
  wire::Thresholds t;
  // Differs from the default limit of 5, so the comparison further down shows that the caller's
  // thresholds are passed back rather than fresh defaults.
  t.logic_pct = 7;
  const HealthReport missing = run_health_checks(b.s, 42, t, true);
  EXPECT_EQ(missing.basis, "project not found");
  EXPECT_TRUE(missing.checks.empty());
  EXPECT_FALSE(missing.score);
  EXPECT_EQ(missing.checks_applicable, 0u);
  EXPECT_EQ(missing.thresholds, t);
  EXPECT_FALSE(missing.critical_path_test);
  EXPECT_FALSE(missing.data_date);
  EXPECT_EQ(missing.population, 0u);

  // A project with a data date and no activity: every percentage is 0.
  const HealthReport empty = run_health_checks(b.s, 1, {}, false);
  // "relationship-types" passes with a value of 0 although its limit is a minimum share of FS
  // links: with no relationships there is no share to fall short. The other checks here have upper
  // limits, which 0 meets.
  for (const char* id :
       {"logic", "leads", "lags", "relationship-types", "hard-constraints", "high-float", "negative-float",
        "high-duration", "invalid-dates", "dangling-start", "dangling-finish", "long-lags"}) {
    EXPECT_EQ(check_of(empty, id).passed, true) << id;
    EXPECT_EQ(check_of(empty, id).value, 0.0) << id;
  }
  // These have no population to judge, so they give no verdict instead of an easy pass.
  for (const char* id : {"missed-tasks", "bei", "out-of-sequence", "resources"})
    EXPECT_FALSE(check_of(empty, id).passed) << id;
}

// One network serves all the relationship checks. Eight activities are assessed (1 to 6, 11 and
// 12); the level-of-effort activity, the one in another project and the two completed ones stay
// outside the population but still take part in links.
TEST(HealthChecks, LogicFamily) {
  SmallSchedule b = march_project();
  b.s.calendars.push_back(test_support::day_calendar(2, 10.0));
  for (int64_t id : {1, 2, 3, 4, 5, 6, 11, 12}) b.add(id);
  // Index 2 is the activity with id 3, since the first six were added in id order.
  b.s.activities[2].calendar_id = 2;  // lags from A3 count in its 10-hour days
  b.add(7, 8, ActivityKind::LevelOfEffort);
  Activity& other = b.add(8);
  // Set through the returned reference before the next add, which may move the activities in
  // memory.
  other.project_id = 2;
  for (int64_t id : {9, 10}) {
    Activity& done = b.add(id);
    done.status = ActivityStatus::Completed;
    done.actual_start = at(2024, 2, 1, 8);
    done.actual_finish = at(2024, 2, 1, 16);
  }
  b.link(7, 1);  // a level-of-effort predecessor still counts for "logic"
  b.link(1, 2);
  b.link(1, 3, RelationshipKind::FS, -8);
  // A3 now has two leads. The count takes both relationships, while the details hold one text per
  // activity.
  b.link(2, 3, RelationshipKind::FS, -16);  // the later lead's text stays
  b.link(3, 4, RelationshipKind::SS, 240);  // 24 days on A3's calendar: a long lag
  b.link(2, 4, RelationshipKind::FF);       // the first non-FS text stays
  b.link(4, 5, RelationshipKind::FF);
  b.link(5, 8);  // a successor in another project
  b.link(4, 11);
  b.link(12, 11);
  b.link(9, 10, RelationshipKind::FS, 8);  // between completed activities: in no relationship check
  // back() is the link just added from A9 to A10, so no other link may be inserted between these
  // two lines.
  b.s.relationships.back().predecessor_project_id = 1;

  const HealthReport r = run_health_checks(b.s, 1, {}, false);
  const HealthCheck& logic = check_of(r, "logic");
  // Of the twelve activities added, 7 (level of effort), 8 (project 2), 9 and 10 (completed) are
  // not assessed.
  EXPECT_EQ(logic.population, 8u);
  // A1 is not flagged because A7 precedes it, and A5 is not because A8 follows it, even though
  // neither neighbour is assessed itself. A6 has no link at all.
  EXPECT_EQ(logic.details,
            (Details{{6, "no predecessor and no successor"}, {11, "no successor"}, {12, "no predecessor"}}));
  // Three of eight activities, so 37.5%.
  EXPECT_EQ(logic.value, 37.5);
  EXPECT_EQ(logic.passed, false);
  EXPECT_EQ(logic.threshold, "\xE2\x89\xA4 5%");
  EXPECT_EQ(logic.note,
            "The project's first and last activities normally appear here; up to two open ends are expected.");
  EXPECT_EQ(logic.activity_ids, (std::vector<int64_t>{6, 11, 12}));
  EXPECT_EQ(logic.flagged, 3u);

  const HealthCheck& leads = check_of(r, "leads");
  // Eleven links were added. Those from A7, to A8 and between A9 and A10 do not count, which
  // leaves eight.
  EXPECT_EQ(leads.population, 8u);
  // The lag of -16 hours on the 8-hour calendar gives -2.0 days. The lead of -1 day from A1 is
  // counted but its text is replaced.
  EXPECT_EQ(leads.details, (Details{{3, "FS -2.0d from A2"}}));
  EXPECT_EQ(leads.value, 25.0);  // two leads of eight relationships
  EXPECT_EQ(leads.passed, false);
  EXPECT_EQ(leads.threshold, "\xE2\x89\xA4 0 relationships");

  const HealthCheck& lags = check_of(r, "lags");
  // 240 hours divided by the 10 hours of the predecessor's calendar gives 24.0 days; the 8-hour
  // calendar would have given 30. It is the one positive lag among eight relationships, hence
  // 12.5%.
  EXPECT_EQ(lags.details, (Details{{4, "SS +24.0d from A3"}}));
  EXPECT_EQ(lags.value, 12.5);
  const HealthCheck& long_lags = check_of(r, "long-lags");
  EXPECT_EQ(long_lags.details, lags.details);
  // The same lag is judged twice: its share counts for "lags", its length for "long-lags", where
  // 24 days exceeds the limit of 22 and a single case is enough to fail.
  EXPECT_EQ(long_lags.threshold, "none over 22 days");
  EXPECT_EQ(long_lags.passed, false);

  const HealthCheck& types = check_of(r, "relationship-types");
  // The details name activities with a non-FS predecessor, but the value is the share of FS links:
  // 5 of 8 is 62.5%. A4 has two such predecessors and still takes one entry.
  EXPECT_EQ(types.details, (Details{{4, "SS from A3"}, {5, "FF from A4"}}));
  EXPECT_EQ(types.value, 62.5);
  EXPECT_EQ(types.threshold, "\xE2\x89\xA5 90% FS");
  EXPECT_EQ(types.passed, false);

  // A5 has only an FF predecessor, so nothing drives its start. A3 has only an SS successor, so
  // its finish drives nothing. Activities with no predecessor or no successor at all, such as A6,
  // belong to "logic" and are not repeated here.
  EXPECT_EQ(check_of(r, "dangling-start").details, (Details{{5, "start not driven by any FS/SS predecessor"}}));
  EXPECT_EQ(check_of(r, "dangling-finish").details, (Details{{3, "finish does not drive any FS/FF successor"}}));
  EXPECT_EQ(check_of(r, "dangling-start").value, 12.5);

  // Limits are strict and the percentages allow 1e-9: raising them makes the same schedule pass.
  wire::Thresholds loose;
  // Each limit is set to exactly the figure measured above, so the passes below prove that a value
  // equal to its limit is accepted. The limit for leads is a number of relationships (2), although
  // the value shown is a percentage (25).
  loose.logic_pct = 37.5;
  loose.leads_max = 2;
  loose.lags_pct = 12.5;
  loose.fs_pct = 62.5;
  loose.long_lag_days = 24;
  const HealthReport relaxed = run_health_checks(b.s, 1, loose, false);
  for (const char* id : {"logic", "leads", "lags", "relationship-types", "long-lags"})
    EXPECT_EQ(check_of(relaxed, id).passed, true) << id;
  EXPECT_EQ(check_of(relaxed, "long-lags").threshold, "none over 24 days");
  EXPECT_EQ(check_of(relaxed, "leads").threshold, "\xE2\x89\xA4 2 relationships");
}

TEST(HealthChecks, ARepeatedIdIsItsFirstActivity) {
  // Two activities share id 2: relationships and the flagged row go to the first; both are assessed.
  SmallSchedule b = march_project();
  b.add(1);
  // 50 days against the second activity's default single day, so the results show which of the two
  // was read.
  b.add(2, 50 * 8);
  b.add(2).code = "A2-again";
  b.add(3);
  b.link(1, 2);
  b.link(2, 3, RelationshipKind::FS, 16);
  const HealthReport r = run_health_checks(b.s, 1, {}, false);
  EXPECT_EQ(r.population, 4u);
  // The lag of 16 hours is reported as coming from "A2", not "A2-again".
  EXPECT_EQ(check_of(r, "lags").details, (Details{{3, "FS +2.0d from A2"}}));
  // The text for id 2 comes from the second activity, which has no links of its own because both
  // went to the first. Details are kept by id, so the two activities share one entry.
  EXPECT_EQ(check_of(r, "logic").details,
            (Details{{1, "no predecessor"}, {2, "no predecessor and no successor"}, {3, "no successor"}}));
  EXPECT_EQ(check_of(r, "high-duration").details, (Details{{2, "original duration 50.0d"}}));
  // Four activities are assessed but only three ids are flagged, and the row for id 2 shows the
  // first activity's code and duration.
  ASSERT_EQ(r.activities.size(), 3u);
  EXPECT_EQ(r.activities[1].id, 2);
  EXPECT_EQ(r.activities[1].code, "A2");
  EXPECT_EQ(r.activities[1].original_duration_days, 50.0);
}

// Covers the checks that look at one activity at a time, and the choice of hours per day behind
// every figure in days: the activity's calendar, else the project's default, with 8 hours where a
// calendar gives zero.
TEST(HealthChecks, ConstraintsFloatsAndDurations) {
  SmallSchedule b = march_project();
  b.s.calendars.push_back(test_support::day_calendar(3, 0.0));  // counts 8 hours a day
  b.s.calendars.push_back(test_support::day_calendar(4, 10.0));
  b.project().default_calendar_id = 4;
  for (int64_t id = 1; id <= 9; ++id) b.add(id);
  b.add(10, 0, ActivityKind::FinishMilestone);
  b.add(11, 45 * 8);
  // Turns an id into an index. This works only because ids 1 to 11 are added in order, without
  // gaps.
  auto act = [&](int64_t id) -> Activity& { return b.s.activities[static_cast<size_t>(id - 1)]; };
  // A start on or after is not a hard constraint, so A1 can only be flagged through its secondary
  // constraint.
  act(1).primary_constraint = constraint(ConstraintKind::StartOnOrAfter, "CS_MSOA", at(2024, 3, 5, 8));
  act(1).secondary_constraint = constraint(ConstraintKind::FinishOnOrBefore, "CS_MEOB", at(2024, 4, 5, 16));
  act(2).primary_constraint = constraint(ConstraintKind::MandatoryStart, "CS_MANDSTART", std::nullopt);
  act(3).primary_constraint = constraint(ConstraintKind::AsLateAsPossible, "CS_ALAP", std::nullopt);
  act(4).status = ActivityStatus::Completed;
  // A mandatory constraint on completed work, which must not be flagged or counted in the
  // population.
  act(4).primary_constraint = constraint(ConstraintKind::MandatoryFinish, "CS_MANDFIN", at(2024, 3, 1, 16));
  act(5).total_float_hrs = 45 * 8.0;
  act(6).total_float_hrs = 44 * 8.0;  // exactly at the limit
  act(7).calendar_id.reset();         // the project's 10-hour days
  act(7).total_float_hrs = 450.0;
  act(8).calendar_id = 3;
  act(8).total_float_hrs = -4.0;

  const HealthReport r = run_health_checks(b.s, 1, {}, false);
  const HealthCheck& hard = check_of(r, "hard-constraints");
  EXPECT_EQ(hard.population, 10u);
  // The text is the code, a space and the date. Without a date the space remains, which is why
  // "CS_MANDSTART " ends in one. The as-late-as-possible constraint on A3 is not listed.
  EXPECT_EQ(hard.details, (Details{{1, "CS_MEOB 05-Apr-24"}, {2, "CS_MANDSTART "}}));
  EXPECT_EQ(hard.value, 20.0);
  // A5 has 360 / 8 = 45 days and A7 has 450 / 10 = 45 days on the project's calendar. A6, at
  // exactly 44 days, stays out because the limit has to be exceeded.
  EXPECT_EQ(check_of(r, "high-float").details, (Details{{5, "total float 45.0d"}, {7, "total float 45.0d"}}));
  EXPECT_EQ(check_of(r, "high-float").threshold, "\xE2\x89\xA4 5% over 44 days");
  // -4 hours at the assumed 8 hours a day give -0.5 days; dividing by the calendar's own zero
  // hours would give no usable number.
  EXPECT_EQ(check_of(r, "negative-float").details, (Details{{8, "total float -0.5d"}}));
  EXPECT_EQ(check_of(r, "negative-float").passed, false);
  EXPECT_EQ(check_of(r, "negative-float").value, 10.0);

  const HealthCheck& duration = check_of(r, "high-duration");
  // Eleven activities less the completed A4 and the milestone A10. Only A11, at 360 / 8 = 45 days,
  // is over the limit, so the value is one ninth.
  EXPECT_EQ(duration.population, 9u);  // the milestone is not counted
  EXPECT_EQ(duration.details, (Details{{11, "original duration 45.0d"}}));
  EXPECT_DOUBLE_EQ(*duration.value, 100.0 / 9);

  // Durations and floats of the flagged rows use each activity's own days.
  auto row = [&](int64_t id) {
    // The lambda returns a copy of the row, so the blank fallback below can be returned in the
    // same way without leaving a reference to a local object.
    for (const HealthActivity& a : r.activities)
      if (a.id == id) return a;
    ADD_FAILURE() << "no row " << id;
    return HealthActivity{};
  };
  EXPECT_EQ(row(7).total_float_days, 45.0);
  EXPECT_EQ(row(8).total_float_days, -0.5);
}

// Two schedules are used: b for dates on the wrong side of the data date, p for progress against
// plan. The CPLI and resource blocks then go on editing p.
TEST(HealthChecks, DatesProgressAndResources) {
  SmallSchedule b = march_project();
  for (int64_t id = 1; id <= 6; ++id) b.add(id);
  auto act = [&](int64_t id) -> Activity& { return b.s.activities[static_cast<size_t>(id - 1)]; };
  // invalid-dates (data date Monday 4 March 2024 08:00)
  act(1).status = ActivityStatus::InProgress;
  act(1).actual_start = at(2024, 3, 5, 9, 30);
  // Completed two hours after the data date, which cannot have happened yet. The start on 1 March
  // is in order, so only the finish is reported.
  act(2).status = ActivityStatus::Completed;
  act(2).actual_start = at(2024, 3, 1, 8);
  act(2).actual_finish = at(2024, 3, 4, 10);
  act(3).early_start = at(2024, 3, 1, 8);
  act(4).status = ActivityStatus::InProgress;
  act(4).actual_start = at(2024, 3, 1, 8);
  act(4).early_finish = at(2024, 3, 2, 16);
  // A completed activity whose forecast finish lies before the data date: it is not flagged,
  // because forecasts are judged only for work that is still open.
  act(5).status = ActivityStatus::Completed;
  act(5).actual_start = at(2024, 2, 26, 8);
  act(5).actual_finish = at(2024, 2, 27, 16);
  act(5).early_finish = at(2024, 2, 27, 16);
  // Exactly the data date, so not before it and not flagged.
  act(6).early_start = at(2024, 3, 4, 8);
  HealthReport r = run_health_checks(b.s, 1, {}, false);
  EXPECT_EQ(check_of(r, "invalid-dates").details, (Details{{1, "actual start 05-Mar-24 09:30 after data date"},
                                                           {2, "actual finish 04-Mar-24 10:00 after data date"},
                                                           {3, "forecast start 01-Mar-24 08:00 before data date"},
                                                           {4, "forecast finish 02-Mar-24 16:00 before data date"}}));
  EXPECT_EQ(check_of(r, "invalid-dates").population, 6u);

  // missed-tasks and BEI: planned finishes on or before the data date.
  SmallSchedule p = march_project();
  for (int64_t id = 1; id <= 5; ++id) p.add(id);
  auto pa = [&](int64_t id) -> Activity& { return p.s.activities[static_cast<size_t>(id - 1)]; };
  for (int64_t id : {1, 2}) {
    pa(id).status = ActivityStatus::Completed;
    pa(id).planned_finish = at(2024, 3, 1, 16);
    // Starts on 27 and 28 February, before both finishes, so the dates of these two activities are
    // consistent.
    pa(id).actual_start = at(2024, 2, 26 + static_cast<int>(id), 8);
  }
  pa(1).actual_finish = at(2024, 3, 2, 4);   // 12 hours late
  pa(2).actual_finish = at(2024, 3, 1, 16);  // on time
  pa(3).planned_finish = at(2024, 3, 4, 8);  // exactly the data date: planned
  pa(4).planned_finish = at(2024, 3, 4, 8, 1);
  pa(5).status = ActivityStatus::InProgress;
  pa(5).actual_start = at(2024, 3, 1, 8);
  p.link(1, 5, RelationshipKind::SS);
  p.link(2, 5);  // A2 finished after A5 started
  // Overwrites the earlier report, so no reference into it may be kept across this line.
  r = run_health_checks(p.s, 1, {}, false);
  const HealthCheck& missed = check_of(r, "missed-tasks");
  // From 1 March 16:00 to 2 March 04:00 is 12 hours, or 0.5 of a 24-hour day; working time is not
  // used. A4 is planned one minute after the data date and so is outside the population of three.
  EXPECT_EQ(missed.details, (Details{{1, "finished 0.5d late"}, {3, "planned finish 04-Mar-24 not achieved"}}));
  EXPECT_EQ(missed.population, 3u);
  EXPECT_EQ(missed.passed, false);
  EXPECT_EQ(missed.note, "Planned dates are used as the baseline reference.");
  const HealthCheck& bei = check_of(r, "bei");
  // A1 finished late but is complete, so it counts in full here although "missed-tasks" flags it.
  // Two of three planned activities are done: 0.67, below 0.95.
  EXPECT_EQ(bei.details, (Details{{3, "planned complete, not complete"}}));
  EXPECT_DOUBLE_EQ(*bei.value, 2.0 / 3);
  EXPECT_EQ(bei.threshold, "\xE2\x89\xA5 0.95");
  EXPECT_EQ(bei.passed, false);
  const HealthCheck& sequence = check_of(r, "out-of-sequence");
  // A1 also finished after A5 started, but its link is SS and makes no demand on its finish. The
  // population is the three started activities: 1, 2 and 5.
  EXPECT_EQ(sequence.details, (Details{{5, "started before FS predecessor A2 finished"}}));
  EXPECT_EQ(sequence.population, 3u);
  EXPECT_EQ(sequence.passed, false);

  // CPLI in calendar minutes: 10 days to the scheduled end, 2 days beyond the Must Finish By date.
  struct CpliCase {
    std::optional<LocalDateTime> end, must;
    std::optional<double> value;
  };
  // The path length runs from the data date, 4 March 08:00, to the scheduled end, and the float
  // from that end to the Must Finish By date. The first case gives (10 - 2) / 10 = 0.8, the second
  // (10 + 0) / 10 = 1. A length of zero whole minutes gives no value, as it would be the divisor.
  const std::vector<CpliCase> cpli_cases = {
      {at(2024, 3, 14, 8), at(2024, 3, 12, 8), 0.8},
      {at(2024, 3, 14, 8), at(2024, 3, 14, 8), 1.0},
      {at(2024, 3, 4, 8, 0, 30), at(2024, 3, 12, 8), std::nullopt},  // under a whole minute: no ratio
      {at(2024, 3, 14, 8), std::nullopt, std::nullopt},
      {at(2024, 3, 4, 8), at(2024, 3, 12, 8), std::nullopt},
  };
  for (const CpliCase& c : cpli_cases) {
    p.project().scheduled_end = c.end;
    p.project().must_finish_by = c.must;
    // Copied, because the temporary report is destroyed at the end of this statement.
    const HealthCheck cpli = check_of(run_health_checks(p.s, 1, {}, false), "cpli");
    EXPECT_EQ(cpli.value, c.value);
    // The expected verdict follows the value: none without a ratio, otherwise a pass from 0.95
    // upwards.
    EXPECT_EQ(cpli.passed, c.value ? std::optional<bool>(*c.value >= 0.95) : std::nullopt);
    EXPECT_EQ(cpli.note, c.value ? "Calendar-time approximation using the project's Must Finish By date."
                                 : "Needs a Must Finish By date and a forecast finish after the data date.");
    EXPECT_EQ(cpli.population, 0u);
  }

  // Resources: informational unless scored, and never scored without any assignment.
  wire::Thresholds scored;
  scored.resources_scored = true;
  // Must run before the assignment is added below: with none in the whole project there is no
  // verdict even when scoring is on.
  const HealthCheck none = check_of(run_health_checks(p.s, 1, scored, false), "resources");
  EXPECT_FALSE(none.passed);
  EXPECT_EQ(none.note, "The project has no resource assignments.");
  ResourceAssignment ra;
  ra.activity_id = 4;
  ra.project_id = 1;
  p.s.assignments.push_back(ra);
  const HealthCheck info = check_of(run_health_checks(p.s, 1, {}, false), "resources");
  EXPECT_FALSE(info.passed);
  EXPECT_EQ(info.note, "Informational in DCMA; enable scoring in thresholds if your organisation requires it.");
  EXPECT_EQ(info.population, 3u);  // A3, A4 and A5 are open and have a duration
  // A4 has the only assignment, so two of the three open activities are flagged. They are listed
  // even when the check is informational; scoring only adds the verdict, as the next assertion
  // shows.
  EXPECT_EQ(info.details, (Details{{3, "no resource assignment"}, {5, "no resource assignment"}}));
  EXPECT_EQ(check_of(run_health_checks(p.s, 1, scored, false), "resources").passed, false);
}

TEST(HealthEngineChecks, CriticalPathTestAndCircularLogic) {
  SmallSchedule b = march_project();
  b.chain(3);
  HealthReport r = run_health_checks(b.s, 1, {}, true);
  ASSERT_TRUE(r.critical_path_test);
  // Refers into r, which is assigned again further down, so it must not be read after that point.
  const CriticalPathTest& test = *r.critical_path_test;
  EXPECT_EQ(test.activity_id, 1);
  EXPECT_EQ(test.activity_code, "A1");
  EXPECT_EQ(test.delay_days, 30.0);
  // Three one-day activities on 4, 5 and 6 March. Lengthening A1 by 30 working days moves the
  // finish by the same 30 days, since nothing else in the chain absorbs it.
  EXPECT_EQ(test.finish_before, at(2024, 3, 6, 16));
  EXPECT_EQ(test.finish_after, at(2024, 4, 17, 16));  // six working weeks later
  EXPECT_EQ(test.slip_days, 30.0);
  EXPECT_EQ(test.passed, true);
  const HealthCheck& cpt = check_of(r, "critical-path-test");
  EXPECT_EQ(cpt.threshold, "slip \xE2\x89\xA5 30 days");
  EXPECT_EQ(cpt.value, 30.0);
  EXPECT_EQ(cpt.population, 1u);
  EXPECT_TRUE(cpt.details.empty());
  EXPECT_EQ(cpt.note, "Run on the Norvo CPM engine; engine validation for this project is '" + test.engine_verdict +
                          "', so treat the result as indicative.");
  // The dates stored by the fixture do not match the engine's, so the note has to call the result
  // indicative. The next block supplies matching dates and gets the other note.
  EXPECT_NE(test.engine_verdict, "pass");
  EXPECT_EQ(check_of(r, "circular-logic").passed, true);
  EXPECT_EQ(check_of(r, "circular-logic").threshold, "none");
  EXPECT_EQ(check_of(r, "circular-logic").population, 3u);

  // With P6's dates equal to the engine's the validation passes.
  auto dated = wire::schedule_dataset_project(b.s, 1);
  // The result wraps an optional, so both layers are checked before the rescheduled data is taken
  // from its first member.
  ASSERT_TRUE(dated.ok() && *dated);
  r = run_health_checks((*dated)->first, 1, {}, true);
  ASSERT_TRUE(r.critical_path_test);
  EXPECT_EQ(r.critical_path_test->engine_verdict, "pass");
  EXPECT_EQ(check_of(r, "critical-path-test").note, "Run on the Norvo CPM engine, which matches P6 on this project.");

  // The slip is measured on the calendar the engine used: a missing activity calendar falls back to
  // the project's, and a missing project calendar to the continuous one. There the delayed 240 hours
  // run round the clock and the two working-week successors land 12 calendar days (36 x 8 hours) later.
  for (bool drop_project_calendar : {false, true}) {
    SmallSchedule m = march_project();
    m.chain(3);
    m.s.activities[0].calendar_id = 99;
    if (drop_project_calendar) m.project().default_calendar_id = 98;
    const HealthReport mr = run_health_checks(m.s, 1, {}, true);
    ASSERT_TRUE(mr.critical_path_test);
    // On the continuous calendar A1 takes 8 + 240 hours from 4 March 08:00 and ends on Thursday 14
    // March 16:00. A2 follows on Friday and A3 on Monday 18 March, against 6 March before: 12 days
    // of 24 hours are 288 hours, or 36 days of 8.
    EXPECT_EQ(mr.critical_path_test->slip_days, drop_project_calendar ? 36.0 : 30.0) << drop_project_calendar;
    EXPECT_EQ(mr.critical_path_test->passed, true) << drop_project_calendar;
  }

  // A loop: its sample activities are flagged; no activity that the engine dated is left to delay
  // only when the whole project loops.
  SmallSchedule loop = march_project();
  loop.chain(3);
  loop.link(3, 2);
  const HealthReport lr = run_health_checks(loop.s, 1, {}, true);
  // Runs the engine separately to learn which activities it samples for the loop, so the test does
  // not fix the engine's choice itself.
  auto engine = cpm::schedule_project(loop.s, 1, *cpm::cpm_options_for_project(loop.s, 1));
  ASSERT_TRUE(engine.ok());
  std::vector<int64_t> samples;
  for (const cpm::CpmWarning& w : engine->warnings)
    if (w.code == "CIRCULAR_LOGIC") samples = w.sample_activity_ids;
  ASSERT_FALSE(samples.empty());
  const HealthCheck& circular = check_of(lr, "circular-logic");
  // The report lists ids in ascending order, while the engine's sample need not be sorted.
  std::sort(samples.begin(), samples.end());
  EXPECT_EQ(circular.activity_ids, samples);
  EXPECT_EQ(circular.details.begin()->second, "in or downstream of a relationship loop");
  EXPECT_EQ(circular.passed, false);
}

// Checks which activity is delayed and what happens when the delay does not fully reach the
// finish, when ids repeat, when nothing can be delayed and when the engine cannot run.
TEST(HealthEngineChecks, CandidateChoiceAndAFailedTest) {
  // Schedule order puts A2 first; the earlier engine start still picks A1.
  SmallSchedule b = march_project();
  b.add(2);
  b.add(1);
  b.add(3);
  b.link(1, 2);
  b.link(2, 3);
  EXPECT_EQ(run_health_checks(b.s, 1, {}, true).critical_path_test->activity_id, 1);

  // Equal starts: the first in schedule order.
  SmallSchedule eq = march_project();
  eq.add(5);
  eq.add(4);
  eq.add(6);
  eq.link(5, 6);
  // A5 and A4 have the same length and both feed A6, so both are on the longest path. A5 is chosen
  // although its id is higher, because it was added first.
  eq.link(4, 6);
  EXPECT_EQ(run_health_checks(eq.s, 1, {}, true).critical_path_test->activity_id, 5);

  // A mandatory start pins the successor: the delayed A1 moves the finish by 20 days, not 30.
  SmallSchedule pinned = march_project();
  pinned.add(1);
  pinned.add(2, 10 * 8).primary_constraint =
      constraint(ConstraintKind::MandatoryStart, "CS_MANDSTART", at(2024, 3, 5, 8));
  pinned.link(1, 2);
  const HealthReport r = run_health_checks(pinned.s, 1, {}, true);
  ASSERT_TRUE(r.critical_path_test);
  EXPECT_EQ(r.critical_path_test->activity_id, 1);
  // Undelayed, A1 takes day 1 and A2 days 2 to 11. Delayed, A1 ends on day 31 while A2 stays
  // pinned to day 2, so the finish moves from day 11 to day 31. That is 20 days, under the
  // required 30.
  EXPECT_EQ(r.critical_path_test->slip_days, 20.0);
  EXPECT_EQ(r.critical_path_test->passed, false);
  EXPECT_EQ(check_of(r, "critical-path-test").details, (Details{{1, "delayed 30d, project finish moved 20.0d"}}));

  // A repeated id is delayed wherever it stands: the 30-day A1 and its 10-day namesake, which the link
  // from id 1 leaves in front of A2, both take 60 days, so the finish moves from day 30 to day 70.
  SmallSchedule twice = march_project();
  twice.add(1, 30 * 8);
  twice.add(1, 10 * 8).code = "A1-again";
  twice.add(2, 10 * 8);
  twice.link(1, 2);
  const HealthReport tr = run_health_checks(twice.s, 1, {}, true);
  ASSERT_TRUE(tr.critical_path_test);
  EXPECT_EQ(tr.critical_path_test->activity_code, "A1");
  // Before: the later of 30 and 10 + 10, so day 30. After: the later of 60 and 60 + 10, so day 70.
  // If only one of the two were lengthened, the slip would be different.
  EXPECT_EQ(tr.critical_path_test->slip_days, 40.0);

  // Nothing to delay: the test record has no activity and no verdict, the check keeps its note.
  SmallSchedule milestones = march_project();
  milestones.add(1, 0, ActivityKind::StartMilestone);
  const HealthReport mr = run_health_checks(milestones.s, 1, {}, true);
  // The record exists but is empty, unlike the unscheduled project below, which has no record at
  // all.
  ASSERT_TRUE(mr.critical_path_test);
  EXPECT_FALSE(mr.critical_path_test->activity_id);
  EXPECT_FALSE(mr.critical_path_test->passed);
  EXPECT_FALSE(mr.critical_path_test->finish_after);
  EXPECT_FALSE(check_of(mr, "critical-path-test").passed);
  EXPECT_TRUE(check_of(mr, "critical-path-test").note.has_value());

  // A project the engine cannot schedule (no data date, no planned start) loses both engine checks.
  milestones.project().data_date.reset();
  milestones.project().plan_start.reset();
  const HealthReport unscheduled = run_health_checks(milestones.s, 1, {}, true);
  EXPECT_FALSE(unscheduled.critical_path_test);
  // The 19 checks less the two that need the engine and the three that need a data date.
  EXPECT_EQ(unscheduled.checks.size(), 14u);
}

}  // namespace
}  // namespace norvo::analytics
