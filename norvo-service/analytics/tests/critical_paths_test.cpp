#include <gtest/gtest.h>

#include <algorithm>
#include "analytics_fixture.hpp"

#include "norvo/analytics/critical_json.hpp"
#include "norvo/analytics/critical_paths.hpp"
#include "norvo/analytics/trace_logic.hpp"
#include "norvo/cpm/lib.hpp"
#include "norvo/cpm/reconcile.hpp"

namespace norvo::analytics {
namespace {

using test_support::at;
using test_support::SmallSchedule;
using testing::march_project;
using Ids = std::vector<int64_t>;

// A1 (2d) -> A2 (3d) -> A4 (1d); A1 -> A3 (1d) -> A4; A5 (1d) -> A4. Total floats: A3 2 days, A5 4.
SmallSchedule network() {
  SmallSchedule b = march_project();
  b.add(1, 2 * 8);
  b.add(2, 3 * 8);
  b.add(3, 8);
  b.add(4, 8);
  b.add(5, 8);
  b.link(1, 2);
  b.link(2, 4);
  b.link(1, 3);
  b.link(3, 4);
  b.link(5, 4);
  return b;
}

struct EngineRun {
  cpm::CpmResult result;
  cpm::ReconcileReport report;
};

EngineRun engine(const Schedule& s) {
  auto outcome = cpm::reconcile_project(s, 1);
  EXPECT_TRUE(outcome.ok() && *outcome);
  return {(*outcome)->result, (*outcome)->report};
}

CriticalPathResult paths(const Schedule& s, std::optional<int64_t> target, uint64_t max_paths = 10, double near = 10) {
  const EngineRun run = engine(s);
  return find_critical_paths(s, 1, run.result, run.report, target, max_paths, near);
}

const CriticalActivityRow* row_of(const CriticalPathResult& r, int64_t id) {
  for (const CriticalActivityRow& row : r.activities)
    if (row.id == id) return &row;
  return nullptr;
}

TEST(CriticalPaths, FloatPathsToTheFinish) {
  SmallSchedule b = network();
  b.s.activities[0].total_float_hrs = 0;   // critical for P6 too
  b.s.activities[4].total_float_hrs = -8;  // critical for P6 only
  const CriticalPathResult r = paths(b.s, std::nullopt);
  ASSERT_EQ(r.paths.size(), 3u);
  EXPECT_EQ(r.paths[0].index, 1u);
  EXPECT_EQ(r.paths[0].activity_ids, (Ids{1, 2, 4}));
  EXPECT_EQ(r.paths[0].float_days, 0.0);
  EXPECT_EQ(r.paths[0].start, at(2024, 3, 4, 8));
  EXPECT_EQ(r.paths[0].finish, at(2024, 3, 11, 16));
  EXPECT_EQ(r.paths[1].activity_ids, (Ids{3}));
  EXPECT_EQ(r.paths[1].float_days, 2.0);
  EXPECT_EQ(r.paths[2].activity_ids, (Ids{5}));
  EXPECT_EQ(r.paths[2].float_days, 4.0);

  EXPECT_EQ(r.target.name, "Project finish");
  EXPECT_FALSE(r.target.activity_id);
  EXPECT_FALSE(r.target.code);
  EXPECT_EQ(r.target.date, at(2024, 3, 11, 16));
  EXPECT_EQ(r.norvo_finish, r.target.date);
  EXPECT_EQ(r.critical_count, 3u);
  EXPECT_EQ(r.near_critical_count, 2u);
  EXPECT_EQ(r.incomplete_count, 5u);
  EXPECT_EQ(r.agreement.both, 1u);
  EXPECT_EQ(r.agreement.norvo_only, 2u);
  EXPECT_EQ(r.agreement.p6_only, 1u);
  EXPECT_EQ(r.agreement.neither, 1u);
  ASSERT_EQ(r.activities.size(), 5u);
  const CriticalActivityRow& a3 = *row_of(r, 3);
  EXPECT_EQ(a3.path, 2u);
  EXPECT_EQ(a3.float_to_target_days, 2.0);
  EXPECT_EQ(a3.total_float_days, 2.0);
  EXPECT_TRUE(a3.near_critical);
  EXPECT_FALSE(a3.critical);
  EXPECT_EQ(r.relationships.size(), 5u);
  EXPECT_FALSE(r.truncated);

  // One path: the smallest float, the smallest id among equals.
  const CriticalPathResult one = paths(b.s, std::nullopt, 1);
  ASSERT_EQ(one.paths.size(), 1u);
  EXPECT_EQ(one.paths[0].activity_ids, (Ids{1, 2, 4}));
  // Near-critical limits: the threshold plus exactly 4 days takes A5 in; below zero nothing is near.
  EXPECT_EQ(paths(b.s, std::nullopt, 10, 4).near_critical_count, 2u);
  EXPECT_EQ(paths(b.s, std::nullopt, 10, 3.9).near_critical_count, 1u);
  EXPECT_EQ(paths(b.s, std::nullopt, 10, -1).near_critical_count, 0u);
}

TEST(CriticalPaths, FloatToAChosenTarget) {
  SmallSchedule b = network();
  CriticalPathResult r = paths(b.s, 2);
  EXPECT_EQ(r.target.activity_id, 2);
  EXPECT_EQ(r.target.code, "A2");
  EXPECT_EQ(r.target.date, at(2024, 3, 8, 16));
  ASSERT_EQ(r.paths.size(), 1u);  // only A1 leads to A2
  EXPECT_EQ(r.paths[0].activity_ids, (Ids{1, 2}));
  EXPECT_EQ(row_of(r, 1)->float_to_target_days, 0.0);
  EXPECT_FALSE(row_of(r, 3)->float_to_target_days);  // near-critical, but no chain to A2
  EXPECT_FALSE(row_of(r, 4));
  EXPECT_EQ(r.activities.size(), 4u);

  // Positive slack adds up along the chain; a negative slack adds nothing.
  b.s.activities[3].primary_constraint = Constraint{ConstraintKind::MandatoryStart, at(2024, 3, 8, 8), "CS_MANDSTART"};
  r = paths(b.s, 4);
  EXPECT_EQ(row_of(r, 2)->float_to_target_days, 0.0);
  EXPECT_EQ(row_of(r, 5)->float_to_target_days, 3.0);
  EXPECT_EQ(row_of(r, 3)->float_to_target_days, 1.0);

  // A completed target has no links: it is a path of its own.
  SmallSchedule done = network();
  Activity& a4 = done.s.activities[3];
  a4.status = ActivityStatus::Completed;
  a4.actual_start = at(2024, 3, 1, 8);
  a4.actual_finish = at(2024, 3, 1, 16);
  r = paths(done.s, 4);
  ASSERT_EQ(r.paths.size(), 1u);
  EXPECT_EQ(r.paths[0].activity_ids, (Ids{4}));
  EXPECT_EQ(r.paths[0].float_days, 0.0);
  EXPECT_EQ(r.target.date, at(2024, 3, 1, 16));
  EXPECT_EQ(row_of(r, 4)->path, 1u);
  EXPECT_EQ(row_of(r, 4)->float_to_target_days, 0.0);

  // A target that is not an activity of the project: the target record is the project finish, and
  // the one path holds that id alone at float 0, without dates or a row.
  const CriticalPathResult none = paths(b.s, std::nullopt);
  r = paths(b.s, 999);
  EXPECT_EQ(r.target.name, "Project finish");
  EXPECT_FALSE(r.target.activity_id);
  EXPECT_FALSE(r.target.code);
  EXPECT_EQ(r.target.date, none.target.date);
  ASSERT_EQ(r.paths.size(), 1u);
  EXPECT_EQ(r.paths[0].activity_ids, (Ids{999}));
  EXPECT_EQ(r.paths[0].float_days, 0.0);
  EXPECT_FALSE(r.paths[0].start);
  EXPECT_FALSE(r.paths[0].finish);
  EXPECT_FALSE(row_of(r, 999));
  EXPECT_EQ(r.critical_count, none.critical_count);
}

TEST(CriticalPaths, TargetsAndTheRowCap) {
  SmallSchedule b = march_project();
  b.add(1);
  b.add(11, 0, ActivityKind::FinishMilestone).code = "MB";
  b.add(12, 0, ActivityKind::FinishMilestone).code = "MA";
  Activity& done = b.add(13, 0, ActivityKind::StartMilestone);
  done.status = ActivityStatus::Completed;
  done.actual_start = done.actual_finish = at(2024, 3, 1, 8);
  b.link(1, 11);
  b.link(1, 12);
  const CriticalPathResult r = paths(b.s, std::nullopt);
  ASSERT_EQ(r.targets.size(), 2u);
  EXPECT_EQ(r.targets[0].code, "MA");
  EXPECT_EQ(r.targets[1].code, "MB");
  EXPECT_EQ(r.targets[0].date, at(2024, 3, 4, 16));

  // 4,001 activities in one driving chain: the 4,000 lowest ids are kept, and only their links.
  SmallSchedule big = march_project();
  big.chain(4001);
  const CriticalPathResult capped = paths(big.s, std::nullopt, 1);
  EXPECT_TRUE(capped.truncated);
  ASSERT_EQ(capped.activities.size(), 4000u);
  EXPECT_EQ(capped.activities.back().id, 4000);
  EXPECT_EQ(capped.relationships.size(), 3999u);
  EXPECT_EQ(capped.paths[0].activity_ids.size(), 4001u);
}

TEST(CriticalPaths, ActivityRows) {
  SmallSchedule b = network();
  b.s.calendars.push_back(test_support::day_calendar(2, 0.0));
  WbsNode node;
  node.id = 7;
  node.code = "W.1";
  node.name = "Civil";
  b.s.wbs.push_back(node);
  Activity& a1 = b.s.activities[0];
  a1.wbs_id = 7;
  a1.calendar_id = 2;  // 0 hours a day counts 8
  a1.status = ActivityStatus::InProgress;
  a1.actual_start = at(2024, 3, 1, 8);
  a1.remaining_duration_hrs = 12;
  const EngineRun run = engine(b.s);
  const CriticalIndex index = build_critical_index(b.s, 1, run.result.activities, 10);
  const auto row = build_activity_row(index, 1, 4.0, 3);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->wbs, "W.1 Civil");
  EXPECT_EQ(row->start, at(2024, 3, 1, 8));  // the actual start wins
  EXPECT_EQ(row->remaining_days, 1.5);
  EXPECT_EQ(row->float_to_target_days, 0.5);
  EXPECT_EQ(row->path, 3u);
  EXPECT_FALSE(build_activity_row(index, 999, std::nullopt, std::nullopt));
}

// Activities are found by id whatever the order of the engine's answers, with another project's
// activities and links to them about; of two records with one id the later answers.
TEST(CriticalPaths, FoundByIdWhateverTheOrder) {
  SmallSchedule b = network();
  b.s.activities[2].total_float_hrs = 0;  // A3: critical for P6 only
  const EngineRun run = engine(b.s);
  const auto reply = [&](const Schedule& s, const cpm::CpmResult& result, std::optional<int64_t> target) {
    return critical_path_result_to_json(find_critical_paths(s, 1, result, run.report, target, 10, 10)).dump();
  };
  Schedule mixed = b.s;
  Activity other = b.s.activities[0];
  other.id = 50;
  other.project_id = 2;
  mixed.activities.insert(mixed.activities.begin(), other);
  cpm::CpmResult reordered = run.result;
  std::reverse(reordered.activities.begin(), reordered.activities.end());
  reordered.links.push_back({.predecessor_id = 50, .successor_id = 2, .driving = true});
  for (const std::optional<int64_t> target : {std::optional<int64_t>{}, std::optional<int64_t>{4}})
    EXPECT_EQ(reply(mixed, reordered, target), reply(b.s, run.result, target));

  Activity& later = b.add(3);
  later.code = "A3 later";
  later.total_float_hrs = 100;
  const CriticalPathResult r = find_critical_paths(b.s, 1, run.result, run.report, std::nullopt, 10, 10);
  ASSERT_TRUE(row_of(r, 3));
  EXPECT_EQ(row_of(r, 3)->code, "A3 later");
  EXPECT_EQ(row_of(r, 3)->p6_total_float_days, 12.5);
  EXPECT_EQ(r.agreement.p6_only, 0u);
  EXPECT_EQ(r.incomplete_count, 5u);
  const TraceResult t = trace_logic(b.s, 1, run.result, {3, true, true, true, 150, 10});
  ASSERT_FALSE(t.activities.empty());
  EXPECT_EQ(t.activities[0].code, "A3 later");

  // A project without activities: no path but the one of a target that is not there.
  SmallSchedule empty = march_project();
  const cpm::CpmResult none;
  const CriticalPathResult e = find_critical_paths(empty.s, 1, none, run.report, std::nullopt, 10, 10);
  EXPECT_TRUE(e.paths.empty());
  EXPECT_TRUE(e.activities.empty());
  EXPECT_EQ(e.incomplete_count, 0u);
  EXPECT_EQ(find_critical_paths(empty.s, 1, none, run.report, 7, 10, 10).paths[0].activity_ids, (Ids{7}));
  EXPECT_TRUE(trace_logic(empty.s, 1, none, {7, true, true, true, 150, 10}).activities.empty());
}

}  // namespace
}  // namespace norvo::analytics
