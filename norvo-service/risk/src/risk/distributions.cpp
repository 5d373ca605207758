/*
 * Turns uniform draws into values of a three-point estimate by inverting its cumulative
 * distribution. make_estimate orders the bounds and, for a PERT shape, finds or builds a table in
 * the shared cache; the estimate keeps just the table's index, so sampling needs the tables of
 * that same cache. One sample overload works from the raw estimate, the other from constants
 * prepare_sampler worked out once, and the two must change together to go on giving equal values.
 */
#include "norvo/risk/distributions.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace norvo::risk {

namespace {

// round(1000 v), halves away from zero, saturating; NaN gives 0.
int64_t thousandths(double v) {
  const double r = std::round(v * 1000.0);
  if (std::isnan(r)) return 0;
  // This literal is 2^63, one above the largest int64_t, so equality must saturate too: converting
  // it would be undefined.
  if (r >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  if (r <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(r);
}

// Takes the width as six standard deviations: 4, 10 and 16 give 2, so z = 1 yields 12. Tails
// beyond the bounds land on the bounds.
double sample_normal(const ThreePointDistribution& d, double u, double w) {
  const double z = inverse_normal_cdf(u);
  return std::clamp(d.ml + z * (w / 6.0), d.min, d.max);
}

}  // namespace

ThreePointDistribution make_estimate(PertTableCache& cache, Distribution kind, double bound_a, double most_likely,
                                     double bound_b) {
  ThreePointDistribution d;
  d.kind = kind;
  if (std::isnan(bound_a)) bound_a = bound_b;
  if (std::isnan(bound_b)) bound_b = bound_a;
  d.min = std::min(bound_a, bound_b);
  d.max = std::max(bound_a, bound_b);
  d.ml = most_likely;
  if (!std::isnan(d.ml)) d.ml = std::clamp(d.ml, d.min, d.max);
  if (kind != Distribution::Pert || !(d.min < d.max)) return d;
  const double w = d.max - d.min;
  const double alpha = (d.ml - d.min) * 4.0 / w + 1.0;
  const double beta = (d.max - d.ml) * 4.0 / w + 1.0;
  // Shapes that round to the same thousandths share the table of whichever came first. For 0, 2
  // and 8, alpha is 2 and beta 4, so the key is (2000, 4000).
  const auto key = std::make_pair(thousandths(alpha), thousandths(beta));
  if (auto it = cache.index.find(key); it != cache.index.end()) {
    d.pert_table = it->second;
    return d;
  }
  const auto at = static_cast<uint32_t>(cache.tables.size());
  cache.index.emplace(key, at);
  cache.tables.push_back(build_pert_table(alpha, beta));
  d.pert_table = at;
  return d;
}

// Adds up the unnormalised density cell by cell with Simpson's rule, then divides by the total so
// that the last entry is 1. Shapes of at least 1, as make_estimate gives, keep the density finite
// at 0 and 1.
PertTable build_pert_table(double alpha, double beta) {
  const double p = alpha - 1.0;
  const double q = beta - 1.0;
  const auto f = [p, q](double x) { return std::pow(x, p) * std::pow(1.0 - x, q); };
  constexpr double h = 1.0 / 2048.0;
  PertTable t(kPertTableSize, 0.0);
  for (std::size_t i = 1; i < kPertTableSize; ++i) {
    const double a = static_cast<double>(i - 1) * h;
    const double b = static_cast<double>(i) * h;
    const double m = (a + b) * 0.5;
    t[i] = t[i - 1] + ((4.0 * f(m) + f(a)) + f(b)) * h / 6.0;
  }
  const double total = t.back();
  if (total > 0.0)
    for (double& v : t) v /= total;
  return t;
}

double sample(const ThreePointDistribution& d, double u, std::span<const PertTable> tables) {
  if (!(d.min < d.max)) return d.ml;
  const double w = d.max - d.min;
  switch (d.kind) {
    case Distribution::Triangular: {
      // The mode splits the area at f, and each side inverts its own quadratic. For 0, 2 and 8, f
      // is 0.25: u = 0.0625 gives 1 and u = 0.8125 gives 5.
      const double f = (d.ml - d.min) / w;
      if (u < f) return d.min + std::sqrt((d.ml - d.min) * (u * w));
      return d.max - std::sqrt((d.max - d.ml) * ((1.0 - u) * w));
    }
    case Distribution::Pert: {
      const PertTable& t = tables[*d.pert_table];
      // The first entry not below u closes the cell that holds it; the clamp leaves a cell to the
      // left even for u = 0. The value is then interpolated along that cell.
      const auto c = static_cast<std::size_t>(std::lower_bound(t.begin(), t.end(), u) - t.begin());
      const std::size_t k = std::clamp<std::size_t>(c, 1, kPertTableSize - 1);
      const double t0 = t[k - 1];
      const double t1 = t[k];
      const double frac = t1 > t0 ? (u - t0) / (t1 - t0) : 0.0;
      return d.min + w * ((static_cast<double>(k - 1) + frac) * (1.0 / 2048.0));
    }
    case Distribution::Uniform:
      return d.min + u * w;
    case Distribution::Normal:
      return sample_normal(d, u, w);
    case Distribution::Lognormal: {
      if (!(d.ml > 0.0 && d.ml < d.max)) return sample_normal(d, u, w);
      // ml is the median and max the 95th percentile (1.6448536 is the normal quantile of 0.95),
      // so about one draw in twenty exceeds max; just the lower bound is enforced.
      const double sigma = std::log(d.max / d.ml) / 1.6448536;
      const double v = d.ml * std::exp(inverse_normal_cdf(u) * sigma);
      if (std::isnan(v) || v < d.min) return d.min;
      return v;
    }
  }
  return d.ml;
}

PertGuide build_pert_guide(const PertTable& table) {
  PertGuide guide;
  guide.places.assign(kPertGuideSize, 0);
  // Comparisons with NaN are false, so is_sorted alone can miss one.
  guide.ordered = std::is_sorted(table.begin(), table.end()) &&
                  std::none_of(table.begin(), table.end(), [](double v) { return std::isnan(v); });
  // On an ordered table one walk finds every place the binary searches find; on any other the searches.
  std::size_t c = 0;
  for (std::size_t j = 0; j + 1 < kPertGuideSize; ++j) {
    const double at = static_cast<double>(j) / static_cast<double>(kPertGuideSteps);
    if (guide.ordered) {
      while (c < table.size() && table[c] < at) ++c;
    } else {
      c = static_cast<std::size_t>(std::lower_bound(table.begin(), table.end(), at) - table.begin());
    }
    guide.places[j] = static_cast<uint16_t>(c);
  }
  guide.places[kPertGuideSize - 1] = static_cast<uint16_t>(table.size());
  return guide;
}

// The sampler keeps pointers into the tables and guides, so both must outlive it and stay in
// place. Guides share the tables' indices.
Sampler prepare_sampler(const ThreePointDistribution& d, std::span<const PertTable> tables,
                        std::span<const PertGuide> guides) {
  Sampler s;
  s.d = d;
  s.degenerate = !(d.min < d.max);
  if (s.degenerate) return s;
  s.w = d.max - d.min;
  s.below = d.ml - d.min;
  s.above = d.max - d.ml;
  s.split = s.below / s.w;
  s.sixth = s.w / 6.0;
  if (d.kind == Distribution::Pert) {
    s.table = &tables[*d.pert_table];
    if (!guides.empty()) {
      s.guide = guides[*d.pert_table].places.data();
      s.ordered = guides[*d.pert_table].ordered;
    }
  }
  s.lognormal = d.kind == Distribution::Lognormal && d.ml > 0.0 && d.ml < d.max;
  if (s.lognormal) s.sigma = std::log(d.max / d.ml) / 1.6448536;
  return s;
}

// The same arithmetic as sample above, on the prepared constants.
double sample(const Sampler& s, double u) {
  const ThreePointDistribution& d = s.d;
  if (s.degenerate) return d.ml;
  switch (d.kind) {
    case Distribution::Triangular:
      if (u < s.split) return d.min + std::sqrt(s.below * (u * s.w));
      return d.max - std::sqrt(s.above * ((1.0 - u) * s.w));
    case Distribution::Pert:
      return sample_pert(s, u);
    case Distribution::Uniform:
      return d.min + u * s.w;
    case Distribution::Normal:
      return std::clamp(d.ml + inverse_normal_cdf(u) * s.sixth, d.min, d.max);
    case Distribution::Lognormal: {
      if (!s.lognormal) return std::clamp(d.ml + inverse_normal_cdf(u) * s.sixth, d.min, d.max);
      const double v = d.ml * std::exp(inverse_normal_cdf(u) * s.sigma);
      if (std::isnan(v) || v < d.min) return d.min;
      return v;
    }
  }
  return d.ml;
}

// Three rational approximations: the centre is odd in p - 0.5, and the upper tail is the lower one
// at 1 - p, negated.
double inverse_normal_cdf(double p) {
  constexpr double a1 = -3.969683028665376e+01, a2 = 2.209460984245205e+02, a3 = -2.759285104469687e+02,
                   a4 = 1.383577518672690e+02, a5 = -3.066479806614716e+01, a6 = 2.506628277459239e+00;
  constexpr double b1 = -5.447609879822406e+01, b2 = 1.615858368580409e+02, b3 = -1.556989798598866e+02,
                   b4 = 6.680131188771972e+01, b5 = -1.328068155288572e+01;
  constexpr double c1 = -7.784894002430293e-03, c2 = -3.223964580411365e-01, c3 = -2.400758277161838e+00,
                   c4 = -2.549732539343734e+00, c5 = 4.374664141464968e+00, c6 = 2.938163982698783e+00;
  constexpr double d1 = 7.784695709041462e-03, d2 = 3.224671290700398e-01, d3 = 2.445134137142996e+00,
                   d4 = 3.754408661907416e+00;
  // Keeps both logarithms finite at p = 0 and p = 1; results stay within about 7 either way.
  p = std::clamp(p, 1e-12, 1.0 - 1e-12);
  const auto tail = [&](double q) {
    return (((((c1 * q + c2) * q + c3) * q + c4) * q + c5) * q + c6) / ((((d1 * q + d2) * q + d3) * q + d4) * q + 1.0);
  };
  if (p < 0.02425) return tail(std::sqrt(-2.0 * std::log(p)));
  if (p <= 0.97575) {
    const double q = p - 0.5;
    const double r = q * q;
    return (((((a1 * r + a2) * r + a3) * r + a4) * r + a5) * r + a6) * q /
           (((((b1 * r + b2) * r + b3) * r + b4) * r + b5) * r + 1.0);
  }
  return -tail(std::sqrt(-2.0 * std::log(1.0 - p)));
}

// The polynomial gives the upper tail beyond |z|, mirrored by sign. At z = 0, t is 1 and the
// result 0.5.
double normal_cdf(double z) {
  const double t = 1.0 / (1.0 + 0.2316419 * std::fabs(z));
  const double d = std::exp(-z * z * 0.5) * 0.3989422804 * t;
  const double q = ((((1.330274429 * t - 1.821255978) * t + 1.781477937) * t - 0.356563782) * t + 0.31938153) * d;
  return z < 0.0 ? q : 1.0 - q;
}

}  // namespace norvo::risk
