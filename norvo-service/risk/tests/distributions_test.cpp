/*
 * Checks the random streams, the three-point estimates and the sampling that turns a uniform draw
 * into a duration. Some tests pin exact values or bits, because seeded runs must repeat; others
 * draw many samples and compare them with closed forms. Estimates go through a PertTableCache,
 * whose tables must be passed again to sample, since a PERT estimate holds only an index into
 * them. All streams are seeded, so the statistical tests give the same outcome on each run.
 */
#include "norvo/risk/distributions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "norvo/risk/random_stream.hpp"

namespace norvo::risk {
namespace {

using wire::Distribution;

TEST(RandomStream, GoldenDrawsForASeed) {
  // Pinned values (checked against an independent SplitMix64): a change here changes every seeded run.
  RandomStream s(iteration_origin(42, 0));
  const double first = s.draw();
  const double second = s.draw();
  EXPECT_DOUBLE_EQ(first, 0x1.89314185f9b00p-10);
  EXPECT_DOUBLE_EQ(second, 0x1.caf267f1f4b80p-9);
  RandomStream t(iteration_origin(42, 1));
  EXPECT_DOUBLE_EQ(t.draw(), 0x1.4c61d217010d8p-1);
  // The cost stream starts from the same iteration origin with the mask mixed in, so that cost
  // draws do not repeat the iteration's other draws.
  RandomStream cost(iteration_origin(42, 0) ^ kCostStreamMask);
  EXPECT_NE(cost.draw(), first);
}

TEST(RandomStream, NeighbouringIterationsAreNotShiftedCopies) {
  // With the raw origin, seed 0 made iteration g+1's first draw iteration g's second one.
  for (uint64_t seed : {uint64_t{0}, uint64_t{1} << 63, uint64_t{7}}) {
    RandomStream a(iteration_origin(seed, 10));
    RandomStream b(iteration_origin(seed, 11));
    // Dropping a's first draw lines its second up with b's first, the pair that would be equal if
    // the streams were shifted copies.
    a.draw();
    EXPECT_NE(a.draw(), b.draw()) << seed;
  }
  // Draws are strictly inside (0, 1) and have the uniform's mean and variance.
  RandomStream s(iteration_origin(0, 0));
  double sum = 0, sq = 0;
  const int n = 200000;
  for (int i = 0; i < n; ++i) {
    const double u = s.draw();
    ASSERT_GT(u, 0.0);
    ASSERT_LT(u, 1.0);
    sum += u;
    sq += u * u;
  }
  // Four standard errors of the mean: the root of 1 / 12 / 200000 is about 0.00065, so the mean
  // may be off by about 0.0026.
  EXPECT_NEAR(sum / n, 0.5, 4 * std::sqrt(1.0 / 12 / n));
  EXPECT_NEAR(sq / n - (sum / n) * (sum / n), 1.0 / 12, 0.002);
}

TEST(MakeEstimate, OrdersBoundsClampsAndSharesPertTables) {
  PertTableCache cache;
  // Bounds given the wrong way round are swapped, so 30, 20, 10 comes back as 10, 20, 30.
  const auto a = make_estimate(cache, Distribution::Triangular, 30, 20, 10);
  EXPECT_EQ(a.min, 10);
  EXPECT_EQ(a.ml, 20);
  EXPECT_EQ(a.max, 30);
  // A most likely value outside the bounds is pulled to the nearer one, here 35 to 20.
  EXPECT_EQ(make_estimate(cache, Distribution::Uniform, 10, 35, 20).ml, 20);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A NaN bound collapses the range onto the other bound. With no width there is no PERT table,
  // and sample gives 7 whatever the draw.
  const auto degenerate = make_estimate(cache, Distribution::Pert, nan, 5, 7);
  EXPECT_EQ(degenerate.min, 7);
  EXPECT_EQ(degenerate.max, 7);
  EXPECT_FALSE(degenerate.pert_table);
  for (double u : {0.01, 0.5, 0.99}) EXPECT_EQ(sample(degenerate, u, cache.tables), 7);

  // (2.0004, 3.9996) and (2.0001, 3.9999) round to the key (2000, 4000).
  const auto p1 = make_estimate(cache, Distribution::Pert, 0, 0.2501, 1);
  const auto p2 = make_estimate(cache, Distribution::Pert, 0, 0.250025, 1);
  ASSERT_TRUE(p1.pert_table && p2.pert_table);
  EXPECT_EQ(*p1.pert_table, *p2.pert_table);
  // One entry also shows that the degenerate estimate above added no table.
  EXPECT_EQ(cache.tables.size(), 1u);
  // ml at min: alpha 1, beta 5, still normalised to end at 1.
  const auto edge = make_estimate(cache, Distribution::Pert, 0, 0, 1);
  EXPECT_EQ(cache.tables[*edge.pert_table].front(), 0.0);
  EXPECT_DOUBLE_EQ(cache.tables[*edge.pert_table].back(), 1.0);
  for (double u : {1e-9, 0.3, 1 - 1e-9}) {
    const double v = sample(edge, u, cache.tables);
    EXPECT_GE(v, 0.0);
    EXPECT_LE(v, 1.0);
  }
}

TEST(Sample, BranchesAndClamps) {
  PertTableCache cache;
  const auto low = make_estimate(cache, Distribution::Triangular, 0, 0, 10);  // F = 0: upper branch only
  // The upper branch is max - sqrt((1 - u)(max - min)(max - ml)), here 10 - sqrt(50), about 2.93.
  EXPECT_DOUBLE_EQ(sample(low, 0.5, cache.tables), 10 - std::sqrt(10 * 5.0));
  const auto high = make_estimate(cache, Distribution::Triangular, 0, 10, 10);  // F = 1: lower branch only
  EXPECT_DOUBLE_EQ(sample(high, 0.5, cache.tables), std::sqrt(10 * 5.0));
  const auto normal = make_estimate(cache, Distribution::Normal, 0, 5, 10);
  // The deviation is a sixth of the range, 1.67, so the draws at 0.001 and 0.999 would land near
  // -0.15 and 10.15 without the clamp.
  EXPECT_EQ(sample(normal, 0.001, cache.tables), 0.0);
  EXPECT_EQ(sample(normal, 0.999, cache.tables), 10.0);
  // Lognormal with ml at a bound or not positive behaves as normal; otherwise it may pass max.
  for (auto [mn, ml, mx] : {std::tuple{0.0, 10.0, 10.0}, std::tuple{-5.0, 0.0, 5.0}}) {
    const auto ln = make_estimate(cache, Distribution::Lognormal, mn, ml, mx);
    const auto nm = make_estimate(cache, Distribution::Normal, mn, ml, mx);
    for (double u : {0.1, 0.5, 0.9}) EXPECT_EQ(sample(ln, u, cache.tables), sample(nm, u, cache.tables));
  }
  const auto ln = make_estimate(cache, Distribution::Lognormal, 1, 2, 4);
  // The most likely value serves as the median and max as the 95th percentile, not as a limit: at
  // 0.999 the sample is about 7.4.
  EXPECT_NEAR(sample(ln, 0.95, cache.tables), 4.0, 1e-6);
  EXPECT_GT(sample(ln, 0.999, cache.tables), 4.0);
}

TEST(Sample, APreparedSamplerGivesTheSameBitsAsTheRecord) {
  PertTableCache cache;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    Distribution kind;
    double a, ml, b;
  };
  const Case cases[] = {{Distribution::Triangular, 2, 3, 9}, {Distribution::Triangular, 2, 2, 9},
                        {Distribution::Pert, 1, 3, 9},       {Distribution::Pert, 0.9, 1.0, 1.25},
                        {Distribution::Uniform, -4, 0, 4},   {Distribution::Normal, 5, 6, 10},
                        {Distribution::Lognormal, 1, 3, 9},  {Distribution::Lognormal, -2, 0, 5},  // as a normal
                        {Distribution::Lognormal, 1, 9, 9},  {Distribution::Triangular, 7, 7, 7},  // degenerate
                        {Distribution::Normal, nan, 4, 8},   {Distribution::Pert, 1, nan, 9}};     // a NaN table
  std::vector<ThreePointDistribution> records;
  for (const Case& c : cases) records.push_back(make_estimate(cache, c.kind, c.a, c.ml, c.b));
  // With and without the PERT tables' guides; u on the guide's steps, at 0 and 1 and beside them too.
  std::vector<PertGuide> guides;
  for (const PertTable& t : cache.tables) {
    // A guide has the same index as its table, so the order of cache.tables must be kept.
    guides.push_back(build_pert_guide(t));
    // Each place is where a binary search for its step lands, on ordered tables and the NaN one alike.
    for (std::size_t j = 0; j + 1 < kPertGuideSize; ++j) {
      const double at = static_cast<double>(j) / static_cast<double>(kPertGuideSteps);
      ASSERT_EQ(guides.back().places[j], std::lower_bound(t.begin(), t.end(), at) - t.begin()) << j;
    }
  }
  std::vector<double> fixed = {0.0, 1e-12, 0.001, 0.02425, 0.25, 0.5, 0.97575, 0.999, 1 - 1e-12, 1.0};
  for (std::size_t j = 1; j < kPertGuideSteps; j += 97) {
    const double step = static_cast<double>(j) / static_cast<double>(kPertGuideSteps);
    fixed.push_back(step);
    // The nearest double below a step falls in the guide's previous interval, where an off-by-one
    // in the lookup would show.
    fixed.push_back(std::nextafter(step, 0.0));
  }
  // The stream runs on across records and samplers, so each pairing is tried with fresh draws: 12
  // records, 2 samplers and 200 draws make 4800.
  RandomStream stream(iteration_origin(9, 3));
  for (const ThreePointDistribution& d : records) {
    for (const Sampler& prepared : {prepare_sampler(d, cache.tables), prepare_sampler(d, cache.tables, guides)}) {
      for (double u : fixed) {
        // Bits are compared because NaN is not equal to itself, which would fail the NaN cases,
        // and because 0.0 == -0.0 would hide a difference in sign.
        EXPECT_EQ(std::bit_cast<uint64_t>(sample(prepared, u)), std::bit_cast<uint64_t>(sample(d, u, cache.tables)))
            << u;
      }
      for (int k = 0; k < 200; ++k) {
        const double u = stream.draw();
        ASSERT_EQ(std::bit_cast<uint64_t>(sample(prepared, u)), std::bit_cast<uint64_t>(sample(d, u, cache.tables)))
            << u;
      }
    }
  }
}

TEST(NormalFunctions, KnownValues) {
  EXPECT_EQ(inverse_normal_cdf(0.5), 0.0);
  // A draw of 0 is treated as 1e-12, which keeps the result finite, near -7.03, instead of minus
  // infinity.
  EXPECT_EQ(inverse_normal_cdf(0.0), inverse_normal_cdf(1e-12));
  EXPECT_NEAR(inverse_normal_cdf(1e-12), -7.0345, 1e-3);
  EXPECT_NEAR(inverse_normal_cdf(0.95), 1.6448536, 1e-6);
  // The expected value is the approximation's own, not the exact 0.5. A more accurate normal_cdf
  // would fail here, and would also change seeded results that use it.
  EXPECT_NEAR(normal_cdf(0), 0.5000000005, 1e-10);
  EXPECT_NEAR(normal_cdf(1), 0.8413447404, 1e-9);
  EXPECT_NEAR(normal_cdf(-1), 0.1586552596, 1e-9);
}

// Many draws of each shape against its mean and quantiles in closed form, tolerances from the sample size.
TEST(Sample, MomentsAndQuantilesMatchClosedForms) {
  // A NaN in mean, sd or median marks a figure that is not checked for that shape.
  struct Case {
    Distribution kind;
    double a, m, b;
    double mean, sd;
    double median;
  };
  const double tri_var = (2.0 * 2.0 + 5.0 * 5.0 + 12.0 * 12.0 - 2 * 5 - 2 * 12 - 5 * 12) / 18.0;
  // The mode lies at F = 3 / 10, below one half, so the median is on the upper branch: 12 -
  // sqrt(35), about 6.08.
  const double tri_median = 12 - std::sqrt((12 - 2) * (12 - 5) / 2.0);
  const double pert_mean = (2 + 4 * 5 + 12) / 6.0;
  // PERT is a beta distribution stretched over the range: alpha 2.2 and beta 3.8 always add up to
  // 6, and the deviation comes to about 1.82.
  const double alpha = 1 + 4 * (5 - 2) / 10.0, beta = 1 + 4 * (12 - 5) / 10.0;
  const double pert_sd = 10 * std::sqrt(alpha * beta / ((alpha + beta) * (alpha + beta) * (alpha + beta + 1)));
  const std::vector<Case> cases = {
      {Distribution::Triangular, 2, 5, 12, (2 + 5 + 12) / 3.0, std::sqrt(tri_var), tri_median},
      {Distribution::Uniform, 2, 5, 12, 7.0, 10 / std::sqrt(12.0), 7.0},
      {Distribution::Pert, 2, 5, 12, pert_mean, pert_sd, std::nan("")},
      {Distribution::Normal, 0, 5, 10, 5.0, 10 / 6.0, 5.0},
      {Distribution::Lognormal, 0.5, 2, 4, std::nan(""), std::nan(""), 2.0},
  };
  for (const Case& c : cases) {
    PertTableCache cache;
    const auto d = make_estimate(cache, c.kind, c.a, c.m, c.b);
    RandomStream s(iteration_origin(99, 0));
    const int n = 100000;
    std::vector<double> v(n);
    double sum = 0;
    for (double& x : v) {
      x = sample(d, s.draw(), cache.tables);
      sum += x;
    }
    // Sorting puts the extremes at the ends and the median at n / 2, which the checks below rely
    // on.
    std::sort(v.begin(), v.end());
    const double mean = sum / n;
    double ss = 0;
    for (double x : v) ss += (x - mean) * (x - mean);
    const double sd = std::sqrt(ss / (n - 1));
    const auto name = static_cast<int>(c.kind);
    EXPECT_GE(v.front(), c.a) << name;
    // The lognormal is held at its lower bound but may pass max, so only the other shapes are
    // checked against c.b.
    if (c.kind != Distribution::Lognormal) {
      EXPECT_LE(v.back(), c.b) << name;
    }
    if (!std::isnan(c.mean)) {
      // Five standard errors: for the uniform case, with a deviation of 2.89, that is about 0.046.
      EXPECT_NEAR(mean, c.mean, 5 * c.sd / std::sqrt(n)) << name;
    }
    if (!std::isnan(c.sd)) {
      EXPECT_NEAR(sd, c.sd, 0.02 * c.sd) << name;
    }  // the normal's clamp trims ~0.3 %
    if (!std::isnan(c.median)) {
      EXPECT_NEAR(v[n / 2], c.median, 0.03) << name;
    }
  }
}

TEST(Sample, CorrelatedDrawsCarryTheRuleCorrelation) {
  // Two activities of one rule: z = own sqrt(1 - c) + shared sqrt(c) correlates their draws by c.
  PertTableCache cache;
  const auto d = make_estimate(cache, Distribution::Triangular, 0.9, 1.0, 1.3);
  const double c = 0.64;
  double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  const int n = 50000;
  for (int g = 0; g < n; ++g) {
    RandomStream s(iteration_origin(5, static_cast<uint64_t>(g)));
    // The shared part is drawn once per iteration, before each activity's own part. The weights
    // 0.6 and 0.8 have squares that add up to 1, so the mix stays standard normal and normal_cdf
    // turns it into a uniform draw.
    const double shared = s.normal();
    const double x = sample(d, normal_cdf(s.normal() * std::sqrt(1 - c) + shared * std::sqrt(c)), cache.tables);
    const double y = sample(d, normal_cdf(s.normal() * std::sqrt(1 - c) + shared * std::sqrt(c)), cache.tables);
    sx += x, sy += y, sxx += x * x, syy += y * y, sxy += x * y;
  }
  const double cov = sxy / n - sx / n * sy / n;
  const double r = cov / std::sqrt((sxx / n - sx / n * sx / n) * (syy / n - sy / n * sy / n));
  // The correlation is exact for the normals; passing them through the triangular shape shifts it
  // slightly, so the tolerance covers more than sampling noise.
  EXPECT_NEAR(r, c, 0.03);
}

}  // namespace
}  // namespace norvo::risk
