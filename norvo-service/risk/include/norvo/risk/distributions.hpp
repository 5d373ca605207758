#pragma once
// Three-point estimates and their inverse-distribution samplers.
//
// Every uncertain quantity of a simulation is a lower bound, a most-likely value and an upper bound with one
// of five shapes. make_estimate builds the record (ordering the bounds, clamping the most-likely value and,
// for PERT, sharing a tabulated beta distribution through a cache); sample turns a uniform u in (0, 1) into
// a value. sample, inverse_normal_cdf and normal_cdf are pure and safe on any number of threads.
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "norvo/wire/mc_config.hpp"

namespace norvo::risk {

using wire::Distribution;

// The beta distribution function on [0, 1] at x = i / 2048, i = 0..2048.
inline constexpr std::size_t kPertTableSize = 2049;
using PertTable = std::vector<double>;

struct ThreePointDistribution {
  std::optional<uint32_t> pert_table;  // index into the tables of the cache that built it
  double min = 0.0;
  double ml = 0.0;
  double max = 0.0;
  Distribution kind = Distribution::Triangular;
};

// Tables of one group of records that are sampled together; only ever appended to.
struct PertTableCache {
  std::vector<PertTable> tables;
  std::map<std::pair<int64_t, int64_t>, uint32_t> index;  // (round(1000 alpha), round(1000 beta))
};

// Bounds in either order; a NaN bound is ignored (both bounds NaN is a caller's fault and gives a record
// degenerate at NaN).
ThreePointDistribution make_estimate(PertTableCache& cache, Distribution kind, double bound_a, double most_likely,
                                     double bound_b);

// One value for u in (0, 1); `tables` are those of the cache that built the record.
double sample(const ThreePointDistribution& d, double u, std::span<const PertTable> tables);

// Where a PERT table's search starts and ends for each step of u: place j is the first place whose value is
// at least j / kPertGuideSteps (j = 0..kPertGuideSteps), and the last place the table's size. Whether the
// table is ordered (no NaN, values that never fall) is worked out with it, once per table.
inline constexpr std::size_t kPertGuideSteps = 2048;
inline constexpr std::size_t kPertGuideSize = kPertGuideSteps + 2;
struct PertGuide {
  std::vector<uint16_t> places;
  bool ordered = false;
};
PertGuide build_pert_guide(const PertTable& table);

// A record with what its samples share worked out once: the width, the distances of the most-likely value
// from the bounds, the triangle's split, the lognormal's sigma and the PERT table itself with its guide when
// one is given. Sampling it gives exactly what sample gives for the record. Valid while the tables and
// guides it was prepared from live.
struct Sampler {
  ThreePointDistribution d;
  const PertTable* table = nullptr;
  const uint16_t* guide = nullptr;
  double w = 0.0, below = 0.0, above = 0.0, split = 0.0, sixth = 0.0, sigma = 0.0;
  bool degenerate = true;
  bool lognormal = false;  // a lognormal whose most-likely value lies inside (0, max)
  bool ordered = false;    // a PERT table without NaN whose values never fall
};
// guides, when not empty, holds build_pert_guide of each of the tables.
Sampler prepare_sampler(const ThreePointDistribution& d, std::span<const PertTable> tables,
                        std::span<const PertGuide> guides = {});
double sample(const Sampler& s, double u);

// The PERT branch of sample on a prepared, non-degenerate PERT record: inline for loops that sample one kind.
inline double sample_pert(const Sampler& s, double u) {
  const PertTable& t = *s.table;
  // For u in [j / steps, (j + 1) / steps) the first value not below u lies between the guide's entries j
  // and j + 1 (u * steps is exact: a power of two).
  std::size_t c = 0;
  if (s.guide != nullptr && u >= 0.0 && u <= 1.0) {
    const auto j = static_cast<std::size_t>(u * static_cast<double>(kPertGuideSteps));
    c = s.guide[j];
    const std::size_t to = s.guide[j + 1];
    // A slice holds one or two places on average: on an ordered table a scan finds what the binary search
    // finds, without its missed branches.
    if (s.ordered) {
      while (c < to && t[c] < u) ++c;
    } else {
      c = static_cast<std::size_t>(std::lower_bound(t.begin() + c, t.begin() + to, u) - t.begin());
    }
  } else {
    c = static_cast<std::size_t>(std::lower_bound(t.begin(), t.end(), u) - t.begin());
  }
  const std::size_t k = std::clamp<std::size_t>(c, 1, kPertTableSize - 1);
  const double t0 = t[k - 1];
  const double t1 = t[k];
  const double frac = t1 > t0 ? (u - t0) / (t1 - t0) : 0.0;
  return s.d.min + s.w * ((static_cast<double>(k - 1) + frac) * (1.0 / 2048.0));
}

// The table of the beta distribution with exponents alpha - 1 and beta - 1 (Simpson's rule per step).
PertTable build_pert_table(double alpha, double beta);

// Acklam's rational approximation, p clamped into [1e-12, 1 - 1e-12].
double inverse_normal_cdf(double p);
// Abramowitz and Stegun 26.2.17.
double normal_cdf(double z);

}  // namespace norvo::risk
