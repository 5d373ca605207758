#include "norvo/risk/monte_carlo.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "mc_fixture.hpp"
#include "norvo/risk/mc_statistics.hpp"
#include "norvo/test_support/generate.hpp"
#include "norvo/wire/mc_result.hpp"

namespace norvo::risk {
namespace {

using namespace testing;
using wire::Distribution;

Result<wire::McResult> run(const wire::PreparedRun& p, const wire::McConfig& c, McRunOptions o = {}) {
  std::atomic<uint64_t> progress{0};
  std::atomic<bool> cancel{false};
  return run_monte_carlo(p, 1, c, progress, cancel, o);
}

// The result without what depends on the machine: elapsed time and thread count.
nlohmann::json comparable(const wire::McResult& r) {
  auto j = wire::mc_result_to_json(r);
  j.erase("elapsedMs");
  j.erase("threads");
  return j;
}

// A chain of `count` activities with B1 (id 30, a copy of A2) on a branch from A1 that rejoins the chain at
// the activity with id `rejoin`.
Schedule chain_with_branch(int count, int64_t rejoin) {
  Schedule s = chain_schedule(count);
  Activity b = s.activities[1];
  b.id = 30;
  b.code = "B1";
  s.activities.push_back(b);
  Relationship r1 = s.relationships[0];
  r1.id = 300;
  r1.successor_id = 30;
  Relationship r2 = r1;
  r2.id = 301;
  r2.predecessor_id = 30;
  r2.successor_id = rejoin;
  s.relationships.push_back(r1);
  s.relationships.push_back(r2);
  return s;
}

TEST(MonteCarlo, FinishOfOneActivityAndOfAChainMatchTheClosedForm) {
  const double tri_mean = (1 + 2 + 6) / 3.0;
  const double tri_var = (1 + 4 + 36 - 2 - 6 - 12) / 18.0;
  for (int count : {1, 3}) {
    const auto p = prepared(chain_schedule(count));
    wire::McConfig c;
    c.iterations = 20000;
    c.seed = 11;
    for (int i = 0; i < count; ++i) c.estimates.push_back(estimate(numbered("a", i + 1), 1, 2, 6));
    auto r = run(p, c);
    ASSERT_TRUE(r) << r.error().text();
    const double sd = std::sqrt(count * tri_var);
    EXPECT_EQ(r->iterations, 20000u);
    EXPECT_NEAR(r->finish.mean_days, count * tri_mean, 4 * sd / std::sqrt(20000.0)) << count;
    EXPECT_NEAR(r->finish.stdev_days, sd, 0.02 * sd) << count;
    EXPECT_EQ(r->uncertain_activities, static_cast<uint64_t>(count));
    ASSERT_EQ(r->milestones.size(), 1u);
    EXPECT_EQ(r->milestones[0].code, "M1");
    EXPECT_EQ(r->milestones[0].p50, r->finish.percentiles[50]);  // the milestone ends the chain
    EXPECT_EQ(r->p6_finish, day(20));
    EXPECT_TRUE(r->converged);
    for (const auto& a : r->activities) EXPECT_DOUBLE_EQ(a.criticality_pct, 100.0) << a.code;
  }
}

TEST(MonteCarlo, SeededRunIsIdenticalForAnyThreadCountAndEqualsOneShotPasses) {
  // A parallel branch so that criticality and the correlation of a rule matter.
  Schedule s = chain_with_branch(4, 14);
  s.expenses.push_back(Expense{1, 11, 1, "steel", 1000, 0, 1000});
  const auto p = prepared(s);
  wire::McConfig c;
  c.iterations = 3000;
  c.seed = 0;  // the seed whose raw streams were shifted copies
  wire::UncertaintyRule rule;
  rule.scope.kind = "all";
  rule.dist = Distribution::Pert;
  rule.min_pct = -10;
  rule.ml_pct = 0;
  rule.max_pct = 40;
  rule.correlation = 0.5;
  c.rules.push_back(rule);
  c.estimates.push_back(estimate("B1", 1, 2, 5, Distribution::Lognormal));
  c.risks.push_back(wire::RiskInput{
      "7", "R-007", "Late steel", 0.3, Distribution::Triangular, 1, 2, 4, {"A2"}, false, 100, 200, 400});
  c.cost = wire::CostConfig{{{"", "labour", Distribution::Uniform, 0, 5, 10}}, true, 50, 3, 5000};

  std::optional<nlohmann::json> first;
  for (uint64_t threads : {1, 3, 8}) {
    c.threads = threads;
    auto r = run(p, c);
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_EQ(r->threads, threads);
    if (!first) {
      first = comparable(*r);
      continue;
    }
    EXPECT_EQ(comparable(*r), *first) << threads;  // bit for bit, sensitivity sums included
  }
  c.threads = 3;
  auto reference = run(p, c, McRunOptions{true});
  ASSERT_TRUE(reference) << reference.error().text();
  EXPECT_EQ(comparable(*reference), *first);
}

// Every way a duration is drawn in one seeded run: rules of each kind, two correlated groups, a degenerate
// estimate, a delay and an opportunity with costs, every cost category. The figures are those this seed has
// always given; a change to how the draws are made must leave them alone.
// On a project shaped like a constraint-heavy export (a third constrained, six calendars with links across
// them, progress and many milestones), the workers take blocks as they come free and the statistics run on
// several threads: every figure is still the same for any thread count.
TEST(MonteCarlo, ExportShapedRunIsIdenticalForAnyThreadCount) {
  const Schedule s = cpm::test::generate_constrained_export(23, 800, 1'200);
  const auto p = prepared(s);
  wire::McConfig c;
  c.iterations = 1500;
  c.seed = 9;
  wire::UncertaintyRule rule;
  rule.scope.kind = "all";
  rule.dist = Distribution::Triangular;
  rule.min_pct = -10;
  rule.max_pct = 30;
  rule.correlation = 0.4;
  c.rules.push_back(rule);
  for (int i = 0; i < 5; ++i) {
    const Activity& a = s.activities[static_cast<std::size_t>(100 + 97 * i)];
    c.risks.push_back(wire::RiskInput{std::to_string(i),
                                      "R-" + std::to_string(i),
                                      "risk",
                                      0.2 + 0.1 * i,
                                      Distribution::Triangular,
                                      1,
                                      2,
                                      6,
                                      {a.code},
                                      false,
                                      100,
                                      200,
                                      400});
  }
  c.cost = wire::CostConfig{{{"", "labour", Distribution::Uniform, 0, 5, 10}}, true, 50, 3, std::nullopt};
  std::optional<nlohmann::json> first;
  for (uint64_t threads : {1, 2, 5, 8}) {
    c.threads = threads;
    auto r = run(p, c);
    ASSERT_TRUE(r) << r.error().text();
    ASSERT_GT(r->milestones.size(), 10u);
    if (!first) {
      first = comparable(*r);
      continue;
    }
    EXPECT_EQ(comparable(*r), *first) << threads;
  }
}

TEST(MonteCarlo, SeededFiguresStayTheSame) {
  // B1 on a branch from A1, so that it and the chain are each critical in some iterations.
  Schedule s = chain_with_branch(6, 12);
  s.expenses.push_back(Expense{1, 12, 1, "steel", 1000, 0, 1000});
  const auto p = prepared(s);
  wire::McConfig c;
  c.iterations = 2000;
  c.seed = 12345;
  c.threads = 2;
  const auto rule = [](std::vector<std::string> codes, Distribution d, double lo, double ml, double hi, double r) {
    wire::UncertaintyRule u;
    u.scope.kind = codes.empty() ? "all" : "activities";
    u.scope.activities = std::move(codes);
    u.dist = d;
    u.min_pct = lo;
    u.ml_pct = ml;
    u.max_pct = hi;
    u.correlation = r;
    return u;
  };
  c.rules = {rule({}, Distribution::Triangular, -10, 0, 30, 0), rule({"A2", "A3"}, Distribution::Pert, -5, 0, 40, 0.7),
             rule({"A4"}, Distribution::Normal, -20, 0, 20, 0),
             rule({"A5", "B1"}, Distribution::Uniform, 0, 5, 25, 0.4)};
  c.estimates = {estimate("A6", 1, 2, 6, Distribution::Lognormal), estimate("A1", 2, 2, 2)};
  c.risks.push_back(
      wire::RiskInput{"1", "R-1", "Late steel", 0.4, Distribution::Pert, 1, 2, 5, {"A3", "B1"}, false, 100, 300, 900});
  c.risks.push_back(
      wire::RiskInput{"2", "O-1", "Early crane", 0.3, Distribution::Triangular, 0.5, 1, 2, {"A5"}, true, 50, 80, 200});
  c.cost = wire::CostConfig{{{"", "labour", Distribution::Pert, -5, 0, 15},
                             {"", "nonlabour", Distribution::Normal, -10, 0, 10},
                             {"", "indirect", Distribution::Uniform, 0, 5, 20},
                             {"", "", Distribution::Triangular, 0, 1, 4}},
                            true,
                            40,
                            3,
                            std::nullopt};
  auto r = run(p, c);
  ASSERT_TRUE(r) << r.error().text();
  ASSERT_TRUE(r->cost);
  // Exact, as hexadecimal floating point: the finish and cost mean and deviation, then per activity its mean
  // duration, criticality and correlation with the finish (-1 for none).
  char line[160];
  std::snprintf(line, sizeof line, "finish %a %a cost %a %a\n", r->finish.mean_days, r->finish.stdev_days,
                r->cost->mean, r->cost->stdev);
  std::string figures = line;
  for (const auto& a : r->activities) {
    std::snprintf(line, sizeof line, "%s %a %a %a\n", a.code.c_str(), a.mean_days, a.criticality_pct,
                  a.correlation.value_or(-1.0));
    figures += line;
  }
  EXPECT_EQ(figures,
            "finish 0x1.d5c4e247ffa3p+3 0x1.97bb0b5008d23p+1 cost 0x1.bb1a9783ad5fep+10 0x1.40f3280f3e064p+8\n"
            "A3 0x1.80e3c08a8ae35p+1 0x1.9p+6 0x1.853a5b9bbb10ep-1\n"
            "A6 0x1.4fc95c522a0fbp+1 0x1.9p+6 0x1.3e2a5dc5e9238p-1\n"
            "A5 0x1.e127827772bc7p+0 0x1.9p+6 0x1.9b5cc2e45c71cp-3\n"
            "A4 0x1.002ffd9fa18d6p+1 0x1.9p+6 0x1.eb0f5bd915b8ep-6\n"
            "A1 0x1p+1 0x1.9p+6 -0x1p+0\n"
            "M1 0x0p+0 0x1.9p+6 -0x1p+0\n"
            "B1 0x1.9305f88a59474p+1 0x1.4fp+6 0x1.86a6330a102a1p-1\n"
            "A2 0x1.0f0ee090b8f4cp+1 0x1.059999999999ap+4 0x1.48de7a75bbe6ap-5\n");
}

TEST(MonteCarlo, WarningsForInputsThatDoNotApply) {
  Schedule s = chain_schedule(2);
  s.activities[0].status = ActivityStatus::Completed;
  const auto p = prepared(s);
  wire::McConfig c;
  c.iterations = 5;  // runs 10
  c.seed = 3;
  wire::UncertaintyRule off;
  off.enabled = false;
  off.scope.kind = "all";
  wire::UncertaintyRule none;
  none.scope.kind = "activities";
  none.scope.activities = {"nope"};
  c.rules = {off, none};
  c.estimates = {estimate(" zz ", 1, 2, 3), estimate("M1", 1, 2, 3), estimate(" a2 ", 1, 2, 3)};
  c.risks.push_back(
      wire::RiskInput{"1", "R-1", "Done already", 1.0, Distribution::Triangular, 1, 1, 1, {"A1"}, false, 0, 0, 0});
  auto r = run(p, c);
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(r->iterations, 10u);
  const std::vector<std::string> expected = {
      "Uncertainty rule 2 matches no open activities",
      "Estimate for  zz  ignored: activity not found",
      "Estimate for M1 ignored: completed, milestone or level of effort",
      "Risk R-1: A1 cannot take extra duration (completed, milestone or level of effort) — map the risk to the "
      "activity before it",
      "Risk R-1 'Done already' is not linked to any open activity and has no schedule effect",
      "Results have not converged (P80 moved 0.1 days over the last 20% of iterations) — run more iterations"};
  EXPECT_EQ(r->warnings, expected);
  EXPECT_EQ(r->uncertain_activities, 1u);  // A2, matched trimmed and without regard to case
  ASSERT_EQ(r->risks.size(), 1u);
  EXPECT_DOUBLE_EQ(r->risks[0].occurred_pct, 100.0);
  EXPECT_FALSE(r->risks[0].mean_finish_without);
  EXPECT_FALSE(r->risks[0].mean_impact_days);
}

TEST(MonteCarlo, CancelledAndUndatableRuns) {
  const auto p = prepared(chain_schedule(2));
  wire::McConfig c;
  c.iterations = 100;
  c.seed = 1;
  std::atomic<uint64_t> progress{0};
  std::atomic<bool> cancel{true};
  auto r = run_monte_carlo(p, 1, c, progress, cancel);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "simulation cancelled before any results");
  EXPECT_EQ(progress.load(), 0u);

  // Absurd samples: the engine cannot date them; they are counted and left out.
  c.estimates.push_back(estimate("A1", 1, 1e300, 1e305, Distribution::Uniform));
  auto absurd = run(p, c);
  ASSERT_FALSE(absurd);
  EXPECT_EQ(absurd.error().text(), "no iteration produced a finish date");

  Schedule none = chain_schedule(1);
  none.projects[0].data_date.reset();
  none.projects[0].plan_start.reset();
  auto undated = run(prepared(none), c);
  ASSERT_FALSE(undated);
  EXPECT_EQ(undated.error().text(), "project has no data date");
}

TEST(MonteCarlo, CostOfADeterministicRun) {
  Schedule s = chain_schedule(1, 10);
  s.expenses.push_back(Expense{1, 10, 1, "crane", 1000, 0, 1000});
  const auto p = prepared(s);
  wire::McConfig c;
  c.iterations = 50;
  c.seed = 5;
  c.cost = wire::CostConfig{};
  c.cost->indirect_per_day = 10;
  auto r = run(p, c);
  ASSERT_TRUE(r) << r.error().text();
  ASSERT_TRUE(r->cost);
  // No uncertainty: every iteration costs 1000 + 10 days x 10.
  EXPECT_DOUBLE_EQ(r->cost->deterministic, 1100);
  EXPECT_DOUBLE_EQ(r->cost->mean, 1100);
  EXPECT_DOUBLE_EQ(r->cost->confidence_pct, 100);
  EXPECT_EQ(r->cost->histogram[0].count, 50u);
  EXPECT_EQ(r->cost->scatter.size(), 50u);
  EXPECT_EQ(r->cost->joint_date, *r->deterministic_finish);
  EXPECT_TRUE(r->cost->cost_data);
  EXPECT_DOUBLE_EQ(r->finish.stdev_days, 0);
  EXPECT_EQ(r->histogram[0].count, 50u);
  EXPECT_DOUBLE_EQ(r->histogram[0].cumulative_pct, 100);
  for (const auto& a : r->activities) EXPECT_FALSE(a.correlation);

  s.expenses.clear();
  c.cost->indirect_per_day = 0;
  auto empty = run(prepared(s), c);
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty->cost->cost_data);
  EXPECT_EQ(empty->warnings.back(),
            "No cost data: the project has no resource or expense costs, and no indirect or risk costs were entered");
}

TEST(McStatistics, PercentileShareAndTotalOrder) {
  const std::vector<double> x = {1, 2, 3, 4};
  EXPECT_DOUBLE_EQ(percentile_of_sorted(x, 0), 1);
  EXPECT_DOUBLE_EQ(percentile_of_sorted(x, 0.5), 2.5);
  EXPECT_DOUBLE_EQ(percentile_of_sorted(x, 0.8), 3.4);
  EXPECT_DOUBLE_EQ(percentile_of_sorted(x, 1), 4);
  EXPECT_DOUBLE_EQ(percentile_of_sorted({}, 0.5), 0);
  EXPECT_DOUBLE_EQ(share_at_or_below(x, 2 + 1e-6), 50);
  // Selection gives the percentile of the sorted list bit for bit, ties and single values included.
  for (const std::size_t size : {1u, 2u, 5u, 101u, 1000u}) {
    std::vector<double> values(size);
    for (std::size_t i = 0; i < size; ++i) values[i] = static_cast<double>((i * 7919) % 97) / 7.0;
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    for (const double q : {0.0, 0.1, 0.5, 0.8, 0.9, 1.0}) {
      std::vector<double> shuffled = values;
      EXPECT_EQ(select_percentile(shuffled, q), percentile_of_sorted(sorted, q)) << size << " values at " << q;
    }
    // Several at once, in any order and with repeats, each within what the ones before left.
    const std::vector<double> fractions = {0.5, 0.1, 0.8, 0.9, 0.0, 1.0, 0.5, 0.85, 0.05};
    std::vector<double> shuffled = values;
    const std::vector<double> at = select_percentiles(shuffled, fractions);
    for (std::size_t i = 0; i < fractions.size(); ++i)
      EXPECT_EQ(at[i], percentile_of_sorted(sorted, fractions[i])) << size << " values at " << fractions[i];
  }
  std::vector<double> none;
  EXPECT_EQ(select_percentile(none, 0.5), 0.0);
  EXPECT_EQ(select_percentiles(none, std::vector<double>{0.5}), std::vector<double>{0.0});
  std::vector<double> v = {3, std::nan(""), 1, INFINITY, 2};
  sort_total_order(v);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[2], 3);
  EXPECT_FALSE(std::isfinite(v[3]));
  EXPECT_FALSE(std::isfinite(v[4]));
}

TEST(MonteCarlo, CapsOnIterationsAndThreads) {
  EXPECT_EQ(clamp_iterations(0), 10u);
  EXPECT_EQ(clamp_iterations(250000), 100000u);
  const auto p = prepared(chain_schedule(1));
  wire::McConfig c;
  c.iterations = 10;
  c.threads = 200;
  c.seed = 1;
  auto r = run(p, c);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->threads, 10u);  // at most the iteration count
  EXPECT_EQ(r->histogram.size(), 40u);
  EXPECT_EQ(r->finish.percentiles.size(), 101u);
  EXPECT_EQ(r->convergence.size(), 10u);
}

}  // namespace
}  // namespace norvo::risk
