/*
 * Condenses a run's per-iteration arrays and summed totals into its result record. mc_statistics
 * first lists the iterations with a finite finish, and the later parts read the arrays through
 * that list or through the finishes taken from it. parts_apart then spreads the independent parts
 * over pool threads; they share the result record, but each task writes fields or elements of its
 * own, which is why the vectors are sized beforehand. The convergence verdict, the merged warnings
 * and the confidence shares come after the pool has returned, since they read what the tasks
 * wrote.
 */
#include "norvo/risk/mc_statistics.hpp"
#include "norvo/model/schedule_queries.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <unordered_map>

#include "norvo/cpm/calendar.hpp"
#include "norvo/text/number.hpp"
#include "norvo/text/worker_pool.hpp"

namespace norvo::risk {

namespace {

// Slack added to a bound before comparing, so that a value equal to it but for rounding still
// counts. In days it is under a tenth of a second; cost amounts use the same figure.
constexpr double kTolerance = 1e-6;

// Days after the data date, the unit of the finish arrays: 2160 minutes after it give 1.5.
double days_of(const LocalDateTime& t, int64_t data_date) {
  return static_cast<double>(cpm::datetime_to_minutes(t) - data_date) / 1440.0;
}

// Callers pass the values in iteration order, before any sorting or selection: another order of
// adding could change the last bits of the mean.
double mean_of(const std::vector<double>& v) {
  double s = 0.0;
  for (double x : v) s += x;
  return v.empty() ? 0.0 : s / static_cast<double>(v.size());
}

// Equal bins from the smallest finish to the largest; the list must be ascending and not empty.
// Finishes from day 10 to day 30 give bins of 0.5 days, so 12.3 falls in bin 4, from 12.0 to 12.5.
std::vector<wire::FinishBin> finish_histogram(const std::vector<double>& sorted, int64_t data_date) {
  const double lo = sorted.front();
  // A width of at least one hour avoids dividing by zero when the finishes are equal; the bins
  // then reach past the largest finish.
  const double w = std::max((sorted.back() - lo) / static_cast<double>(kHistogramBins), 1.0 / 24.0);
  std::vector<uint64_t> counts(kHistogramBins, 0);
  for (double x : sorted) {
    // The largest finish comes out at about kHistogramBins and is brought back into the last bin.
    // The cap of 1e9 comes before the conversion, which would be undefined for a value too large
    // for size_t.
    const double at = std::floor((x - lo) / w);
    const auto bin =
        at < 0.0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(std::min(at, 1e9)), kHistogramBins - 1);
    ++counts[bin];
  }
  std::vector<wire::FinishBin> bins(kHistogramBins);
  uint64_t cumulative = 0;
  for (std::size_t i = 0; i < kHistogramBins; ++i) {
    cumulative += counts[i];
    bins[i].from = offset_datetime(data_date, lo + static_cast<double>(i) * w);
    bins[i].to = offset_datetime(data_date, lo + static_cast<double>(i + 1) * w);
    bins[i].count = counts[i];
    bins[i].cumulative_pct = static_cast<double>(cumulative) / static_cast<double>(sorted.size()) * 100.0;
  }
  return bins;
}

// Mean of the first c iterations, for growing c, from a running sum; each point's P80 is selected apart
// (convergence_p80), in linear time, so the points cost far less than the iterations they summarise.
std::vector<wire::ConvergencePoint> convergence_means(const std::vector<double>& v) {
  const std::size_t n = v.size();
  const std::size_t k_max = std::min(n, kMaxConvergencePoints);
  std::vector<wire::ConvergencePoint> points;
  double sum = 0.0;
  std::size_t summed = 0;
  for (std::size_t k = 1; k <= k_max; ++k) {
    // With n = 1000 the points fall at 20, 40 and so on up to 1000. With n below 50 the minimum of
    // 2 makes the first two points equal. The list must hold at least two values, or the sum would
    // read past its end; mc_statistics sees to that.
    const std::size_t c = std::max<std::size_t>(n * k / k_max, 2);
    for (; summed < c; ++summed) sum += v[summed];
    points.push_back({c, sum / static_cast<double>(c), 0.0});
  }
  return points;
}

// Selects in a copy, because selection reorders and other tasks are reading v at the same time.
void convergence_p80(const std::vector<double>& v, wire::ConvergencePoint& point) {
  std::vector<double> prefix(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(point.iteration));
  point.p80_days = select_percentile(prefix, 0.8);
}

}  // namespace

// Rounds to whole minutes, so 1.5 days add 2160. NaN gives the data date itself and has to be
// replaced before the clamp, which would let it through to an undefined conversion; infinities end
// at the limit.
LocalDateTime offset_datetime(int64_t data_date, double offset_days) {
  constexpr double kLimit = 4.0e15;  // minutes: far beyond any schedule, well inside the date range
  double minutes = std::round(offset_days * 1440.0);
  if (std::isnan(minutes)) minutes = 0.0;
  minutes = std::clamp(minutes, -kLimit, kLimit);
  return cpm::minutes_to_datetime(data_date + static_cast<int64_t>(minutes));
}

double percentile_of_sorted(const std::vector<double>& x, double q) {
  if (x.empty()) return 0.0;
  // h is the fractional rank, from 0 to n - 1. For 10, 20, 30, 40, 50 and q = 0.8 it is 3.2, so
  // the result is 0.2 * 50 + 0.8 * 40 = 42.
  const double h = static_cast<double>(x.size() - 1) * q;
  const auto lo = static_cast<std::size_t>(std::floor(h));
  const double f = h - static_cast<double>(lo);
  if (lo + 1 < x.size()) return f * x[lo + 1] + (1.0 - f) * x[lo];
  return x[std::min(lo, x.size() - 1)];
}

double select_percentile(std::vector<double>& x, double q) {
  if (x.empty()) return 0.0;
  const double h = static_cast<double>(x.size() - 1) * q;
  const auto lo = std::min(static_cast<std::size_t>(std::floor(h)), x.size() - 1);
  const double f = h - static_cast<double>(lo);
  const auto at = x.begin() + static_cast<std::ptrdiff_t>(lo);
  // Puts the value of rank lo in its place with nothing smaller after it, so the next rank is
  // simply the minimum of the rest. The formula is the one of percentile_of_sorted, without the
  // cost of a full sort.
  std::nth_element(x.begin(), at, x.end());
  if (lo + 1 >= x.size()) return *at;
  return f * *std::min_element(at + 1, x.end()) + (1.0 - f) * *at;
}

std::vector<double> select_percentiles(std::vector<double>& x, std::span<const double> fractions) {
  std::vector<double> out(fractions.size(), 0.0);
  if (x.empty()) return out;
  // Ranks already in place: everything before one is no greater than it, everything after no smaller.
  std::vector<std::size_t> placed;
  // Brings one rank into place by partitioning just the gap between its placed neighbours. Of 101
  // values, rank 50 takes the whole range; rank 10 then needs [0, 50), rank 80 needs [51, 101) and
  // rank 90 needs [81, 101).
  const auto place = [&](std::size_t rank) {
    const auto after = std::upper_bound(placed.begin(), placed.end(), rank);
    // Close or repeated fractions can share a rank, which needs no second selection.
    if (after != placed.begin() && *(after - 1) == rank) return;
    const std::size_t from = after == placed.begin() ? 0 : *(after - 1) + 1;
    const std::size_t to = after == placed.end() ? x.size() : *after;
    const auto begin = x.begin();
    std::nth_element(begin + static_cast<std::ptrdiff_t>(from), begin + static_cast<std::ptrdiff_t>(rank),
                     begin + static_cast<std::ptrdiff_t>(to));
    // Inserting here keeps the list ascending, as the binary searches over it require.
    placed.insert(after, rank);
  };
  for (std::size_t i = 0; i < fractions.size(); ++i) {
    const double h = static_cast<double>(x.size() - 1) * fractions[i];
    const auto lo = std::min(static_cast<std::size_t>(std::floor(h)), x.size() - 1);
    const double f = h - static_cast<double>(lo);
    place(lo);
    // The last rank has no next value to interpolate with.
    if (lo + 1 >= x.size()) {
      out[i] = x[lo];
      continue;
    }
    // The next value is the smallest of those after lo up to the next placed rank, or that rank's own.
    const auto after = std::upper_bound(placed.begin(), placed.end(), lo);
    const std::size_t to = after == placed.end() ? x.size() : *after;
    const double next = to == lo + 1 ? x[to]
                                     : *std::min_element(x.begin() + static_cast<std::ptrdiff_t>(lo + 1),
                                                         x.begin() + static_cast<std::ptrdiff_t>(to));
    out[i] = f * next + (1.0 - f) * x[lo];
  }
  return out;
}

double share_at_or_below(const std::vector<double>& sorted, double bound) {
  if (sorted.empty()) return 0.0;
  // upper_bound counts values equal to the bound as well: for 1, 2, 2, 3 and a bound of 2 the
  // share is 75.
  const auto count = std::upper_bound(sorted.begin(), sorted.end(), bound) - sorted.begin();
  return static_cast<double>(count) / static_cast<double>(sorted.size()) * 100.0;
}

void sort_total_order(std::vector<double>& values) {
  // Plain < is no valid ordering for std::sort once a NaN is present. Here non-finite values,
  // negative infinity included, count as equal to each other and greater than a finite one.
  std::sort(values.begin(), values.end(), [](double a, double b) {
    const bool fa = std::isfinite(a), fb = std::isfinite(b);
    if (fa != fb) return fa;
    if (!fa) return false;
    return a < b;
  });
}

namespace {

using ActivitiesById = std::unordered_map<int64_t, const Activity*>;

// The finish distribution of the valid iterations' finishes v (s: the same, ascending).
void finish_distribution(const std::vector<double>& v, const std::vector<double>& s, int64_t dd, wire::McResult& r) {
  // The mean comes from v, in iteration order, and the percentiles, least and greatest finish from
  // the sorted s.
  const double mean = mean_of(v);
  double ss = 0.0;
  for (double x : v) ss += (x - mean) * (x - mean);
  r.finish.mean_days = mean;
  // Sample deviation with the divisor n - 1; mc_statistics has already turned away runs with fewer
  // than two finishes.
  r.finish.stdev_days = std::sqrt(ss / (static_cast<double>(v.size()) - 1.0));
  // The place in the list is the percent: entry 80 is the P80, and entries 0 and 100 are the least
  // and greatest finish.
  for (int p = 0; p <= 100; ++p)
    r.finish.percentiles.push_back(offset_datetime(dd, percentile_of_sorted(s, p / 100.0)));
  r.finish.mean = offset_datetime(dd, mean);
  r.finish.min = offset_datetime(dd, s.front());
  r.finish.max = offset_datetime(dd, s.back());
  r.histogram = finish_histogram(s, dd);
}

// One milestone's spread over the valid iterations and its chance of meeting its deterministic date.
wire::MilestoneStats milestone_row(const StatisticsInput& in, const std::vector<uint64_t>& valid,
                                   const ActivitiesById& by_id, std::size_t k) {
  const int64_t dd = in.plan.data_date;
  const cpm::CpmActivityResult& det = in.deterministic.activities[in.plan.milestone_positions[k]];
  const double* finishes = in.arrays.milestones[k].get();
  // A milestone may lack a finite date in an iteration whose project finish is finite, so its
  // figures are taken over its own dated iterations and not over the whole valid list.
  std::vector<double> values;
  values.reserve(valid.size());
  for (uint64_t i : valid)
    if (std::isfinite(finishes[i])) values.push_back(finishes[i]);
  // The mean and the share before the percentiles, which reorder the values.
  const double milestone_mean = mean_of(values);
  wire::MilestoneStats m;
  if (const auto it = by_id.find(det.activity_id); it != by_id.end()) {
    m.code = it->second->code;
    m.name = it->second->name;
  }
  m.deterministic = det.early_finish;
  // The values are not sorted here, so the share is counted in one walk. A milestone without a
  // deterministic date has nothing to meet and gets 0.
  if (m.deterministic) {
    const double bound = days_of(*m.deterministic, dd) + kTolerance;
    std::size_t on_time = 0;
    for (double x : values) on_time += x <= bound ? 1 : 0;
    if (!values.empty()) m.confidence_pct = static_cast<double>(on_time) / static_cast<double>(values.size()) * 100.0;
  } else {
    m.confidence_pct = 0.0;
  }
  // The median first: the others are selected within the half it leaves them.
  constexpr double kFractions[] = {0.5, 0.1, 0.8, 0.9};
  const std::vector<double> at = select_percentiles(values, kFractions);
  // The answers follow the order of kFractions, not ascending order: at[0] is the median and at[1]
  // the P10. Without any values they are 0, which puts these dates on the data date.
  m.p50 = offset_datetime(dd, at[0]);
  m.p10 = offset_datetime(dd, at[1]);
  m.p80 = offset_datetime(dd, at[2]);
  m.p90 = offset_datetime(dd, at[3]);
  m.mean = offset_datetime(dd, milestone_mean);
  return m;
}

// One activity's criticality, its mean duration and, when uncertain, its correlation with the finish.
struct FinishMoments {
  // The plain sum of the finishes in days; activity_row divides it by the iteration count itself.
  double sum = 0.0;
  // Divided by n, not n - 1, to match the activity's variance and covariance, so that the divisor
  // cancels in the correlation.
  double variance = 0.0;
};

// Joins two indexings: p, the position in the deterministic result, finds the criticality count,
// while sens_of maps the activity's id to its place in the sensitivity sums. nd must count the
// same iterations as those sums hold, since the means are quotients of the two.
wire::ActivityStats activity_row(const StatisticsInput& in, const Activity& a, std::size_t p, double nd,
                                 const FinishMoments& finish, const std::unordered_map<int64_t, std::size_t>& sens_of) {
  wire::ActivityStats row;
  row.code = a.code;
  row.name = a.name;
  const uint32_t c = p < in.totals.criticality.size() ? in.totals.criticality[p] : 0;
  row.criticality_pct = static_cast<double>(c) / nd * 100.0;
  const double h = in.hours_per_day(a);
  // Durations are held in hours and reported in days: 40 hours at 8 per day are 5 days.
  row.base_days = a.remaining_duration_hrs / h;
  row.mean_days = row.base_days;
  const auto q = sens_of.find(a.id);
  // Without sensitivity sums the mean stays at the base duration and no correlation is given.
  if (q == sens_of.end()) return row;
  row.uncertain = true;
  const double mean_x = in.totals.sums.sum[q->second] / nd;
  const double var_x = in.totals.sums.sum_sq[q->second] / nd - mean_x * mean_x;
  row.mean_days = mean_x / h;
  // As differences of rounded sums, the variances of a constant can come out as a tiny positive or
  // negative number; the thresholds keep these from the square root and the division.
  if (var_x > 1e-12 && finish.variance > 1e-12) {
    // Covariance over the product of the deviations. Durations of 8 and 16 hours with finishes 1
    // and 3 have means 12 and 2 and a mean product of 28: the covariance is 4, the deviations are
    // 4 and 1, and the correlation is 1.
    const double corr = (in.totals.sums.sum_product[q->second] / nd - mean_x * finish.sum / nd) /
                        (std::sqrt(finish.variance) * std::sqrt(var_x));
    if (std::isfinite(corr)) {
      row.correlation = corr;
      // Percent times correlation: critical in half the iterations with a correlation of 0.6 gives
      // 0.3.
      row.cruciality = row.criticality_pct * corr / 100.0;
    }
  }
  return row;
}

// Criticality and sensitivity: the most critical activities (then the most correlated), with the
// strongest drivers added when they are not among them.
std::vector<wire::ActivityStats> activity_stats(const StatisticsInput& in, const std::vector<double>& v,
                                                const ActivitiesById& by_id) {
  const double nd = static_cast<double>(v.size());
  double s_f = 0.0, s_ff = 0.0;
  for (double x : v) {
    s_f += x;
    s_ff += x * x;
  }
  const FinishMoments finish{s_f, s_ff / nd - (s_f / nd) * (s_f / nd)};
  std::unordered_map<int64_t, std::size_t> sens_of;
  for (std::size_t q = 0; q < in.plan.sensitivity_ids.size(); ++q) sens_of.emplace(in.plan.sensitivity_ids[q], q);
  std::vector<wire::ActivityStats> candidates;
  for (std::size_t p = 0; p < in.deterministic.activities.size(); ++p) {
    const auto it = by_id.find(in.deterministic.activities[p].activity_id);
    if (it == by_id.end()) continue;
    wire::ActivityStats row = activity_row(in, *it->second, p, nd, finish, sens_of);
    // An activity that was not critical in any iteration and has no correlation gets no row.
    if (row.correlation || row.criticality_pct > 0.0) candidates.push_back(std::move(row));
  }
  // Orders of the candidates by place, the records copied only into the rows kept.
  const auto abs_corr = [&](std::size_t k) {
    return candidates[k].correlation ? std::fabs(*candidates[k].correlation) : 0.0;
  };
  std::vector<std::size_t> ordered(candidates.size());
  for (std::size_t k = 0; k < ordered.size(); ++k) ordered[k] = k;
  // The stable sort leaves ties in network order, so equal runs list their rows alike.
  std::stable_sort(ordered.begin(), ordered.end(), [&](std::size_t a, std::size_t b) {
    if (candidates[a].criticality_pct != candidates[b].criticality_pct)
      return candidates[a].criticality_pct > candidates[b].criticality_pct;
    return abs_corr(a) > abs_corr(b);
  });
  // The cut comes before the drivers are added, so the list can grow past this limit by up to
  // kMaxDriverRows, and its tail is then not in order of criticality.
  if (ordered.size() > kMaxActivityRows) ordered.resize(kMaxActivityRows);
  std::vector<std::size_t> drivers;
  for (std::size_t k = 0; k < candidates.size(); ++k)
    if (candidates[k].correlation) drivers.push_back(k);
  std::stable_sort(drivers.begin(), drivers.end(),
                   [&](std::size_t a, std::size_t b) { return abs_corr(a) > abs_corr(b); });
  for (std::size_t i = 0; i < drivers.size() && i < kMaxDriverRows; ++i) {
    const std::string& code = candidates[drivers[i]].code;
    const bool listed =
        std::any_of(ordered.begin(), ordered.end(), [&](std::size_t o) { return candidates[o].code == code; });
    if (!listed) ordered.push_back(drivers[i]);
  }
  std::vector<wire::ActivityStats> rows;
  rows.reserve(ordered.size());
  for (const std::size_t k : ordered) rows.push_back(candidates[k]);
  return rows;
}

// One risk event: how often it occurred and the mean finish with and without it.
wire::RiskImpact risk_row(const StatisticsInput& in, const std::vector<uint64_t>& valid, std::size_t k) {
  const int64_t dd = in.plan.data_date;
  const double nd = static_cast<double>(valid.size());
  // The same k picks the event in the configuration, in the occurrence arrays and, through the
  // task count in parts_apart, in the plan, so the three must keep one order.
  const wire::RiskInput& input = in.config.risks[k];
  double c1 = 0, f1 = 0, c0 = 0, f0 = 0;
  for (uint64_t i : valid) {
    if (in.arrays.occurred[k][i]) {
      c1 += 1;
      f1 += in.arrays.finish[i];
    } else {
      c0 += 1;
      f0 += in.arrays.finish[i];
    }
  }
  wire::RiskImpact row;
  row.id = input.id;
  row.code = input.code;
  row.title = input.title;
  row.probability_pct = input.probability * 100.0;
  row.occurred_pct = c1 / nd * 100.0;
  // A mean is set just for a group that has iterations; an event that occurred in none of them, or
  // in all, has no impact either.
  if (c1 > 0) row.mean_finish_with = offset_datetime(dd, f1 / c1);
  if (c0 > 0) row.mean_finish_without = offset_datetime(dd, f0 / c0);
  if (c1 > 0 && c0 > 0) {
    row.mean_impact_days = f1 / c1 - f0 / c0;
    // Weighted by the configured probability, not by the observed share: means of 12 and 10 days
    // at 0.3 give an impact of 2 and 0.6 expected days.
    row.expected_days = *row.mean_impact_days * input.probability;
  }
  return row;
}

// Convergence: the run has converged when its P80 and mean moved little over the last fifth of it.
void convergence(std::size_t n, wire::McResult& r, std::vector<std::string>& warnings) {
  // The reference is the first point at or past four fifths of the run: with 1000 iterations, the
  // point at 800 is compared with the one at 1000. The P80 figures must already be filled in.
  const std::size_t reference_at = 4 * n / 5;
  const wire::ConvergencePoint* reference = &r.convergence.back();
  for (const auto& p : r.convergence)
    if (p.iteration >= reference_at) {
      reference = &p;
      break;
    }
  const double d_p80 = std::fabs(r.convergence.back().p80_days - reference->p80_days);
  const double d_mean = std::fabs(r.convergence.back().mean_days - reference->mean_days);
  // A run under 200 iterations gets the warning however little its figures moved.
  r.converged = n >= 200 && d_p80 <= 0.5 && d_mean <= 0.25;
  if (!r.converged)
    warnings.push_back("Results have not converged (P80 moved " + fixed_decimals_text(d_p80, 1) +
                       " days over the last 20% of iterations) — run more iterations");
}

// The parts of the result that are made apart from each other, as one list of tasks on up to `helpers`
// pool threads besides the caller, the longest first: the activity rows, the cost, the finish distribution
// (which sorts the finishes into `sorted`), then a milestone row, a risk row or a convergence point each.
void parts_apart(const StatisticsInput& in, const std::vector<uint64_t>& valid, const std::vector<double>& v,
                 const ActivitiesById& by_id, unsigned helpers, wire::McResult& r, std::vector<double>& sorted,
                 std::vector<std::string>& cost_warnings) {
  const std::size_t n_milestones = in.plan.milestone_positions.size();
  const std::size_t n_risks = in.plan.risks.size();
  // Sized before the tasks start, because they write elements by index at the same time and a
  // growing vector would move them. The convergence points are made here too, with their means,
  // leaving the P80 to the tasks.
  r.milestones.resize(n_milestones);
  r.risks.resize(n_risks);
  r.convergence = convergence_means(v);
  constexpr std::size_t kFirst = 3;  // the activity rows, the cost and the finish distribution
  const std::size_t count = kFirst + n_milestones + n_risks + r.convergence.size();
  // The index selects the part: with 2 milestones and 3 risks, tasks 0 to 2 are the fixed parts, 3
  // and 4 the milestones, 5 to 7 the risks, and the convergence points start at 8.
  for_each_index_on_pool(count, helpers, [&](std::size_t i) {
    if (i == 0) {
      r.activities = activity_stats(in, v, by_id);
    } else if (i == 1) {
      if (in.config.cost)
        r.cost = mc_cost_statistics(in.plan, in.arrays, valid, in.config, in.deterministic, cost_warnings);
    } else if (i == 2) {
      sorted = v;
      std::sort(sorted.begin(), sorted.end());
      finish_distribution(v, sorted, in.plan.data_date, r);
    } else if (i < kFirst + n_milestones) {
      r.milestones[i - kFirst] = milestone_row(in, valid, by_id, i - kFirst);
    } else if (i < kFirst + n_milestones + n_risks) {
      r.risks[i - kFirst - n_milestones] = risk_row(in, valid, i - kFirst - n_milestones);
    } else {
      convergence_p80(v, r.convergence[i - kFirst - n_milestones - n_risks]);
    }
  });
}

}  // namespace

Result<wire::McResult> mc_statistics(StatisticsInput in) {
  const McPlan& plan = in.plan;
  const McArrays& arrays = in.arrays;
  const int64_t dd = plan.data_date;

  std::vector<uint64_t> valid;
  for (uint64_t i = 0; i < arrays.finish.size(); ++i)
    if (std::isfinite(arrays.finish[i])) valid.push_back(i);
  const std::size_t n = valid.size();
  // The standard deviation divides by n - 1, so one finish is not enough.
  if (n < 2) {
    if (in.cancelled) return Error("simulation cancelled before any results");
    return Error("no iteration produced a finish date");
  }

  wire::McResult r;
  r.iterations = n;
  r.seed = in.seed;
  r.threads = in.threads;
  r.cancelled = in.cancelled;
  r.data_date = cpm::minutes_to_datetime(dd);
  r.deterministic_finish = in.deterministic.project_finish;
  r.target = in.config.target;

  std::vector<double> v;
  v.reserve(n);
  for (uint64_t i : valid) v.push_back(arrays.finish[i]);
  // The project's activities by id, the later of equal ids.
  ActivitiesById by_id;
  for (const Activity& a : in.working.activities)
    if (a.project_id == plan.project_id) by_id[a.id] = &a;

  // The run's threads: the statistics made apart from each other use as many.
  const auto helpers = static_cast<unsigned>(std::min<uint64_t>(in.threads > 0 ? in.threads - 1 : 0, 64));
  std::vector<double> s;  // the finishes, ascending
  std::vector<std::string> cost_warnings;
  parts_apart(in, valid, v, by_id, helpers, r, s, cost_warnings);
  convergence(n, r, in.warnings);
  // The cost task fills a list of its own, and merging it here puts its warning after the
  // convergence one whatever the timing of the threads.
  in.warnings.insert(in.warnings.end(), cost_warnings.begin(), cost_warnings.end());

  if (in.deterministic.project_finish)
    r.deterministic_confidence_pct = share_at_or_below(s, days_of(*in.deterministic.project_finish, dd) + kTolerance);
  if (in.config.target) r.target_confidence_pct = share_at_or_below(s, days_of(*in.config.target, dd) + kTolerance);
  if (const Project* p = find_project(in.stored, plan.project_id)) r.p6_finish = p->scheduled_end;
  r.uncertain_activities = plan.uncertain.size();
  r.network_activities = in.deterministic.activities.size();
  r.warnings = std::move(in.warnings);
  r.elapsed_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - in.started).count();
  return r;
}

wire::CostStats mc_cost_statistics(const McPlan& plan, const McArrays& arrays, const std::vector<uint64_t>& valid,
                                   const wire::McConfig& config, const cpm::CpmResult& deterministic,
                                   std::vector<std::string>& warnings) {
  const CostModel empty;
  const CostModel& model = plan.cost ? *plan.cost : empty;
  const int64_t dd = plan.data_date;
  // The breakdown means and the shares divide by this count, so the valid list must not be empty.
  const double nd = static_cast<double>(valid.size());
  wire::CostStats c;

  std::vector<double> totals;
  totals.reserve(valid.size());
  // totals[k] belongs to iteration valid[k]; the joint count and the scatter rely on that pairing,
  // so sorting is done on a copy.
  for (uint64_t i : valid) totals.push_back(arrays.cost[i].total());
  std::vector<double> sorted = totals;
  sort_total_order(sorted);

  const double mean = mean_of(totals);
  double ss = 0.0;
  for (double t : totals) ss += (t - mean) * (t - mean);
  c.mean = mean;
  c.stdev = std::sqrt(ss / std::max(nd - 1.0, 1.0));

  double labour = 0.0, nonlabour = 0.0;
  for (const ActivityCost& a : model.activities) {
    labour += a.labour;
    nonlabour += a.nonlabour;
  }
  double d = 0.0;
  // A finish before the data date counts as no duration.
  if (deterministic.project_finish) d = std::max(days_of(*deterministic.project_finish, dd), 0.0);
  // Compounds the yearly rate over half the duration, as if the cost fell at its midpoint. At 4
  // percent and 730.5 days the exponent is 1 and the factor 1.04, so a direct cost of 100000 adds
  // 4000. Indirect cost is not escalated.
  const double e = std::pow(1.0 + model.escalation_pct_per_year / 100.0, 0.5 * d / 365.25);
  c.deterministic_breakdown = {labour, nonlabour, d * model.indirect_per_day, 0.0, (e - 1.0) * (labour + nonlabour)};
  c.deterministic = labour + nonlabour + d * model.indirect_per_day + (e - 1.0) * (labour + nonlabour);

  for (uint64_t i : valid) {
    const wire::CostBreakdown& b = arrays.cost[i];
    c.mean_breakdown.labour += b.labour;
    c.mean_breakdown.nonlabour += b.nonlabour;
    c.mean_breakdown.indirect += b.indirect;
    c.mean_breakdown.risk_events += b.risk_events;
    c.mean_breakdown.escalation += b.escalation;
  }
  c.mean_breakdown.labour /= nd;
  c.mean_breakdown.nonlabour /= nd;
  c.mean_breakdown.indirect /= nd;
  c.mean_breakdown.risk_events /= nd;
  c.mean_breakdown.escalation /= nd;

  // Order statistics over the finite totals only; non-finite totals sort last and are left out of them.
  std::vector<double> finite(sorted.begin(),
                             std::find_if(sorted.begin(), sorted.end(), [](double x) { return !std::isfinite(x); }));
  // Divides by the valid iterations, not by the finite totals, so a non-finite total counts as
  // over the bound: with 5 of 100 such, the share cannot pass 95.
  const auto share = [&](double bound) {
    const auto count = std::upper_bound(finite.begin(), finite.end(), bound) - finite.begin();
    return static_cast<double>(count) / nd * 100.0;
  };
  c.confidence_pct = share(c.deterministic + kTolerance);
  for (int p = 0; p <= 100; ++p)
    c.percentiles.push_back(finite.empty() ? std::nan("") : percentile_of_sorted(finite, p / 100.0));
  const double lo = finite.empty() ? 0.0 : finite.front();
  const double hi = finite.empty() ? 0.0 : finite.back();
  // The tiny minimum width avoids dividing by zero when the totals are equal; they then fall in
  // the first bin.
  const double w = std::max((hi - lo) / static_cast<double>(kHistogramBins), 1e-9);
  std::vector<uint64_t> counts(kHistogramBins, 0);
  for (double t : finite) {
    const double at = std::floor((t - lo) / w);
    ++counts[at < 0.0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(std::min(at, 1e9)), kHistogramBins - 1)];
  }
  uint64_t cumulative = 0;
  for (std::size_t i = 0; i < kHistogramBins; ++i) {
    cumulative += counts[i];
    c.histogram.push_back({lo + static_cast<double>(i) * w, lo + static_cast<double>(i + 1) * w, counts[i],
                           static_cast<double>(cumulative) / nd * 100.0});
  }
  const std::optional<double> budget = config.cost ? config.cost->budget : std::nullopt;
  if (budget) {
    c.budget = budget;
    c.budget_confidence_pct = share(*budget + kTolerance);
  }
  // Without a budget the joint chance is measured against the deterministic cost; the date falls
  // back likewise from the target to the deterministic finish and then to the data date.
  c.joint_budget = budget ? *budget : c.deterministic;
  c.joint_date = config.target                  ? *config.target
                 : deterministic.project_finish ? *deterministic.project_finish
                                                : cpm::minutes_to_datetime(dd);
  const double b = days_of(c.joint_date, dd);
  uint64_t joint = 0;
  // Both limits must hold in the same iteration, so the joint share cannot exceed that of either
  // limit alone. A NaN total fails the comparison and is not counted.
  for (std::size_t k = 0; k < valid.size(); ++k)
    if (arrays.finish[valid[k]] <= b + kTolerance && totals[k] <= c.joint_budget + kTolerance) ++joint;
  c.joint_confidence_pct = static_cast<double>(joint) / nd * 100.0;

  // Thins the points evenly. With 10000 iterations the step is 6 and the cap is reached at k =
  // 8994, so the iterations after it are not plotted.
  const std::size_t step = std::max<std::size_t>(valid.size() / kMaxScatterPoints, 1);
  for (std::size_t k = 0; k < valid.size() && c.scatter.size() < kMaxScatterPoints; k += step)
    c.scatter.push_back({offset_datetime(dd, arrays.finish[valid[k]]), totals[k]});

  bool risk_cost = false;
  for (const RiskEvent& r : plan.risks) risk_cost = risk_cost || r.cost.has_value();
  // One source of cost is enough: direct, indirect or on a risk event. Without any, the record is
  // still returned, with the warning.
  c.cost_data = labour + nonlabour > 0.0 || model.indirect_per_day > 0.0 || risk_cost;
  if (!c.cost_data)
    warnings.push_back(
        "No cost data: the project has no resource or expense costs, and no indirect or risk costs were entered");
  return c;
}

}  // namespace norvo::risk
