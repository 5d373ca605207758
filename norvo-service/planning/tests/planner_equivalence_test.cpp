// The planners' fast paths against the one-shot engine pass over the edited schedule: one changed
// duration, one patched link and one patched constraint re-dated on the prepared network give what
// schedule_project gives for the schedule with the same change (finish, longest path, driving links);
// and every planner's own last dates equal the replay of its edits.
#include <gtest/gtest.h>

#include "norvo/cpm/lib.hpp"
#include "norvo/planning/compression_network.hpp"
#include "norvo/planning/compression_run.hpp"
#include "norvo/planning/resources_loading.hpp"
#include "norvo/test_support/generate.hpp"
#include "planner_fixture.hpp"

namespace norvo::planning {
namespace {

using namespace testing;

// Matches activities and links by index, so both results must list them in the same order. A size
// mismatch ends only this helper, before the loops could read past the shorter vector; the calling
// test goes on.
void expect_same(const cpm::CpmResult& fast, const cpm::CpmResult& full, const std::string& what) {
  EXPECT_EQ(fast.project_finish, full.project_finish) << what;
  ASSERT_EQ(fast.activities.size(), full.activities.size()) << what;
  for (size_t i = 0; i < fast.activities.size(); ++i) {
    EXPECT_EQ(fast.activities[i].early_start, full.activities[i].early_start) << what << " " << i;
    EXPECT_EQ(fast.activities[i].on_longest_path, full.activities[i].on_longest_path) << what << " " << i;
  }
  ASSERT_EQ(fast.links.size(), full.links.size()) << what;
  for (size_t i = 0; i < fast.links.size(); ++i) EXPECT_EQ(fast.links[i].driving, full.links[i].driving) << what;
}

// Three schedules that differ by seed; only the one from seed 13 is generated with `loops` set.
std::vector<Schedule> generated() {
  std::vector<Schedule> out;
  for (uint64_t seed : {11, 12, 13}) {
    cpm::test::GenerateSpec spec;
    spec.activities = 300;
    spec.links = 450;
    spec.loops = seed == 13;
    out.push_back(cpm::test::generate_schedule(seed, spec));
  }
  return out;
}

// Each change is made twice, in a copy of the schedule for the full pass and in place on one
// network shared by all checks of that schedule. Constraint and link patches must therefore be
// undone before the next check, or later comparisons would carry them along.
TEST(PlannerEquivalence, OneChangeOnThePreparedNetworkEqualsTheOneShotPass) {
  for (const Schedule& s : generated()) {
    const wire::PreparedRun run = prepare(s, 1);
    const Schedule& base = run.engine_schedule;
    const auto options = cpm::cpm_options_for_project(base, 1);
    ASSERT_TRUE(options);
    CompressionNetwork network(cpm::prepare_network(base, 1, *options));
    int checked = 0;
    // On 300 activities the stride of 15 tries indices 0, 15, up to 285, so the samples are spread
    // over the whole schedule.
    for (size_t i = 0; i < base.activities.size() && checked < 20; i += 15) {
      const Activity& a = base.activities[i];
      // Cutting 8 hours must leave some work: 16 becomes 8, while an activity with exactly 8 left
      // is skipped.
      if (a.status == ActivityStatus::Completed || a.remaining_duration_hrs <= 8) continue;
      // The network has its own numbering, so index i of the schedule can't be used on it.
      const auto at = network.net().position_of(a.id);
      if (!at) continue;
      ++checked;
      // A crash: one shorter duration.
      Schedule edited = base;
      edited.activities[i].remaining_duration_hrs -= 8;
      auto full = cpm::schedule_project(edited, 1, *options);
      ASSERT_TRUE(full.ok());
      // Takes the new duration, not the cut. No undo follows, and the constraint check below
      // starts from an uncrashed copy, so it relies on this call leaving the network's durations
      // as they were.
      const auto finish = network.crash_finish(*at, a.remaining_duration_hrs - 8);
      ASSERT_TRUE(finish);
      EXPECT_EQ(cpm::minutes_to_datetime(*finish), full->project_finish) << a.code;
      // A levelling move: the primary constraint replaced by a start-on-or-after.
      edited = base;
      edited.activities[i].primary_constraint =
          Constraint{ConstraintKind::StartOnOrAfter, base.projects[0].data_date.value(), "CS_MSOA"};
      // Only the day changes, so the date stays in the data date's month: 3 March would become 20
      // March.
      edited.activities[i].primary_constraint->date->day = 20;
      full = cpm::schedule_project(edited, 1, *options);
      // Both constraints are passed together, so the unchanged secondary one goes along with the
      // new primary.
      ASSERT_TRUE(cpm::set_constraints(network.net(), *at, edited.activities[i].primary_constraint,
                                       edited.activities[i].secondary_constraint));
      auto fast = network.result();
      ASSERT_TRUE(fast.ok() && full.ok());
      expect_same(*fast, *full, "constraint on " + a.code);
      // `a` refers to the untouched base, so it still holds the original constraints.
      ASSERT_TRUE(cpm::set_constraints(network.net(), *at, a.primary_constraint, a.secondary_constraint));
    }
    // Guards against a test that passes because the skips above left almost nothing to compare.
    EXPECT_GT(checked, 5);
    // A fast-track: each FS link of a pair with one link turned into SS with a lag.
    int links = 0;
    for (uint32_t l = 0; l < network.net().links.size() && links < 10; l += 7) {
      const auto& link = network.net().links[l];
      if (link.kind != RelationshipKind::FS) continue;
      // Link ends are positions in the network's activities; the IDs lead back to the relationship
      // in the schedule.
      const int64_t pred = network.net().activities[link.predecessor].id,
                    succ = network.net().activities[link.successor].id;
      size_t pair = 0, index = 0;
      for (size_t r = 0; r < base.relationships.size(); ++r)
        if (base.relationships[r].predecessor_id == pred && base.relationships[r].successor_id == succ)
          ++pair, index = r;
      // With two links between the same pair, `index` would hold just the later one, which may not
      // be link l.
      if (pair != 1) continue;
      ++links;
      Schedule edited = base;
      edited.relationships[index].kind = RelationshipKind::SS;
      edited.relationships[index].lag_hrs = 12;
      auto full = cpm::schedule_project(edited, 1, *options);
      // Read before the patch overwrites it. The kind needs no saving, as only FS links get this
      // far.
      const double old_lag = network.net().link_lag_hrs[l];
      ASSERT_TRUE(cpm::set_link(network.net(), l, RelationshipKind::SS, 12));
      auto fast = network.result();
      ASSERT_TRUE(fast.ok() && full.ok());
      expect_same(*fast, *full, "link " + std::to_string(l));
      ASSERT_TRUE(cpm::set_link(network.net(), l, RelationshipKind::FS, old_lag));
    }
    EXPECT_GT(links, 3);
  }
}

TEST(PlannerEquivalence, PlannersLastDatesEqualTheirReplayedEdits) {
  std::vector<Schedule> schedules = generated();
  // A fixture that can't be read is left out, and the test still runs on the generated schedules.
  for (const char* name : {"takt.xer", "wk2.xer"})
    if (auto s = read_fixture(name)) schedules.push_back(std::move(*s));
  for (const Schedule& s : schedules) {
    const int64_t project = s.projects.at(0).id;
    const wire::PreparedRun run = prepare(s, project);
    wire::CompressionConfig config;
    config.days_to_save = 15;
    config.crash_cost_per_day = 10;
    auto compressed = run_compression(run, project, config, "base");
    ASSERT_TRUE(compressed.ok());
    // With no steps there is no last finish to compare, and back() on an empty vector is
    // undefined.
    if (!compressed->steps.empty()) {
      EXPECT_EQ(compressed->result.scenario_finish, compressed->steps.back().finish) << s.projects[0].short_name;
    }

    // Levelling against a made-up limit on every resource that has work; generated projects have none.
    wire::LevelConfig level;
    for (const Resource& r : s.resources) level.limits[std::to_string(r.id)] = 6.0;
    // Bounds the work on the larger schedules; the finishes compared below must agree even when
    // levelling stops at this cap.
    level.max_iterations = 40;
    auto levelled = run_levelling(run, project, level, "base");
    ASSERT_TRUE(levelled.ok());
    EXPECT_EQ(levelled->after.finish, levelled->result.scenario_finish) << s.projects[0].short_name;
  }
}

}  // namespace
}  // namespace norvo::planning
