// The demand grid kept up to date across re-datings equals the grid made afresh from each result, to the
// last digit: spreads, lines and the grid's length, while activities move and the finish moves; kept from
// results and kept from the passes of one prepared network alike.
#include <gtest/gtest.h>

#include <random>

#include "norvo/cpm/lib.hpp"
#include "norvo/planning/demand_tracker.hpp"
#include "norvo/test_support/generate.hpp"
#include "planner_fixture.hpp"

namespace norvo::planning {
namespace {

using namespace testing;

void expect_same_grid(const DailyDemand& kept, const DailyDemand& fresh, const std::string& what) {
  EXPECT_EQ(kept.first_day, fresh.first_day) << what;
  EXPECT_EQ(kept.days, fresh.days) << what;
  EXPECT_EQ(kept.demand, fresh.demand) << what;  // exact: the same sums in the same order
  ASSERT_EQ(kept.spreads.size(), fresh.spreads.size()) << what;
  for (auto a = kept.spreads.begin(), b = fresh.spreads.begin(); a != kept.spreads.end(); ++a, ++b) {
    ASSERT_EQ(a->first, b->first) << what;
    ASSERT_EQ(a->second.size(), b->second.size()) << what << " activity " << a->first;
    for (size_t i = 0; i < a->second.size(); ++i) {
      EXPECT_EQ(a->second[i].resource_id, b->second[i].resource_id) << what;
      EXPECT_EQ(a->second[i].first_day, b->second[i].first_day) << what;
      EXPECT_EQ(a->second[i].units, b->second[i].units) << what;
    }
  }
}

Schedule with_resources(uint64_t seed) {
  cpm::test::GenerateSpec spec;
  spec.activities = 200;
  spec.links = 300;
  Schedule s = cpm::test::generate_schedule(seed, spec);
  std::mt19937_64 rng(seed);
  for (int64_t r = 1; r <= 8; ++r) add_resource(s, 700 + r, "R" + std::to_string(r));
  for (const Activity& a : s.activities)
    for (int k = 0; k < 2; ++k)
      assign(s, a.id, 701 + static_cast<int64_t>(rng() % 8), 1.0 + static_cast<double>(rng() % 7) / 3.0);
  return s;
}

TEST(DemandTracker, FollowsMovedActivitiesExactlyAsAFreshGrid) {
  for (uint64_t seed : {21, 22}) {
    const Schedule base = with_resources(seed);
    const wire::PreparedRun run = prepare(base, 1);
    Schedule edited = run.engine_schedule;
    const ResourceContext context = build_resource_context(edited, 1);
    const auto options = cpm::cpm_options_for_project(edited, 1);
    ASSERT_TRUE(options);
    DemandTracker tracker(context);
    DemandTracker from_passes(context);
    cpm::CpmNetwork net = cpm::prepare_network(edited, 1, *options);
    cpm::CpmPass pass(net);
    const std::vector<int64_t> durations = net.durations();
    std::mt19937_64 rng(seed * 7);
    for (int step = 0; step < 12; ++step) {
      auto result = cpm::schedule_project(edited, 1, *options);
      ASSERT_TRUE(result.ok());
      const std::string what = "seed " + std::to_string(seed) + " step " + std::to_string(step);
      const DailyDemand fresh = spread_resource_demand(context, *result);
      expect_same_grid(tracker.update(*result), fresh, what);
      ASSERT_TRUE(cpm::run_pass(net, durations, pass).ok());
      expect_same_grid(from_passes.update(net, pass), fresh, what + " (pass)");
      // Push a few open activities later; every fourth step a long way, so the finish and the grid grow.
      for (int k = 0; k < 3; ++k) {
        Activity& a = edited.activities[rng() % edited.activities.size()];
        if (a.actual_start || a.status == ActivityStatus::Completed) continue;
        const auto row = std::find_if(result->activities.begin(), result->activities.end(),
                                      [&](const cpm::CpmActivityResult& r) { return r.activity_id == a.id; });
        if (row == result->activities.end() || !row->early_start) continue;
        const int64_t days = step % 4 == 3 ? 60 : 1 + static_cast<int64_t>(rng() % 5);
        a.primary_constraint = Constraint{
            ConstraintKind::StartOnOrAfter,
            cpm::minutes_to_datetime(cpm::datetime_to_minutes(*row->early_start) + days * cpm::kMinutesPerDay),
            "CS_MSOA"};
        ASSERT_TRUE(
            cpm::set_constraints(net, *net.position_of(a.id), a.primary_constraint, a.secondary_constraint).ok());
      }
      // And once, pull every moved activity back, so the finish and the grid shrink again.
      if (step == 8)
        for (Activity& a : edited.activities) {
          a.primary_constraint = std::nullopt;
          if (const auto at = net.position_of(a.id)) {
            ASSERT_TRUE(cpm::set_constraints(net, *at, a.primary_constraint, a.secondary_constraint).ok());
          }
        }
    }
  }
}

// Activities whose rows leave the result (or lose their dates) lose their spreads, and have them made
// again when they return; the others keep theirs, and the grid is always the fresh one.
TEST(DemandTracker, SpreadsLostAndMadeAgainAsActivitiesLeaveAndReturn) {
  const wire::PreparedRun run = prepare(with_resources(23), 1);
  const ResourceContext context = build_resource_context(run.engine_schedule, 1);
  DemandTracker tracker(context);
  auto without = [&](int every, int from, bool drop_dates) {
    cpm::CpmResult r = run.base_result;
    for (size_t i = static_cast<size_t>(from); i < r.activities.size(); i += static_cast<size_t>(every))
      if (drop_dates)
        r.activities[i].early_start.reset();
      else
        r.activities[i].activity_id = -1;
    return r;
  };
  const std::vector<std::pair<std::string, cpm::CpmResult>> steps = {{"whole", run.base_result},
                                                                     {"every fifth gone", without(5, 0, false)},
                                                                     {"whole again", run.base_result},
                                                                     {"every third undated", without(3, 1, true)},
                                                                     {"others gone", without(4, 2, false)},
                                                                     {"whole at last", run.base_result}};
  for (const auto& [what, result] : steps)
    expect_same_grid(tracker.update(result), spread_resource_demand(context, result), what);
}

}  // namespace
}  // namespace norvo::planning
