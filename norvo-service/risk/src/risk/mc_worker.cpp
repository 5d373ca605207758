#include "norvo/risk/mc_worker.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include "norvo/cpm/lib.hpp"
#include "norvo/risk/random_stream.hpp"

namespace norvo::risk {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// max(x, 0), an undefined x giving 0.
double floor_zero(double x) { return x > 0.0 ? x : 0.0; }

// What one dating of the network gave.
struct Dated {
  bool ok = false;
  double finish = kNaN;
};

// The worker's own engine state: one pass and one duration array in network order.
class Dater {
 public:
  explicit Dater(const McPlan& plan)
      : plan_(plan), net_(*plan.network), pass_(net_), durations_(net_.durations()), open_(net_.size(), 0) {
    for (std::size_t p = 0; p < net_.size(); ++p) open_[p] = net_.scheduled[p] && !net_.activities[p].completed;
    milestone_.assign(plan.sensitivity_positions.size(), 0);
    for (std::size_t q = 0; q < plan.sensitivity_positions.size(); ++q) {
      const uint32_t pos = plan.sensitivity_positions[q];
      milestone_[q] = pos != kNoPosition && net_.activities[pos].milestone();
    }
  }

  Dated date(std::span<const double> hours) {
    if (plan_.one_shot_schedule) return date_one_shot(hours);
    for (std::size_t q = 0; q < hours.size(); ++q) {
      const uint32_t pos = plan_.sensitivity_positions[q];
      if (pos == kNoPosition) continue;
      // As CpmNetwork::duration_minutes turns hours into minutes: milestones, NaN and negative hours give 0.
      const double h = hours[q];
      durations_[pos] = milestone_[q] || std::isnan(h) || h < 0.0 ? 0 : cpm::hours_to_minutes(h);
    }
    Dated d;
    if (!cpm::run_pass(net_, durations_, pass_)) return d;
    d.ok = true;
    if (!net_.order.empty()) d.finish = offset(pass_.project_finish());
    return d;
  }

  double milestone(uint32_t pos) const {
    if (plan_.one_shot_schedule) {
      if (pos >= result_.activities.size() || !result_.activities[pos].early_finish) return kNaN;
      return offset(cpm::datetime_to_minutes(*result_.activities[pos].early_finish));
    }
    if (pos >= net_.size() || !net_.scheduled[pos]) return kNaN;
    return offset(pass_.early(pos).finish);
  }

  // Adds 1 at every position whose activity was critical.
  void count_critical(std::vector<uint32_t>& counts) const {
    if (plan_.one_shot_schedule) {
      const std::size_t n = std::min(counts.size(), result_.activities.size());
      for (std::size_t p = 0; p < n; ++p) counts[p] += result_.activities[p].critical ? 1u : 0u;
      return;
    }
    const auto critical = pass_.critical();
    const std::size_t n = std::min(counts.size(), net_.size());
    for (std::size_t p = 0; p < n; ++p) counts[p] += open_[p] & critical[p];  // flags of 0 and 1
  }

 private:
  double offset(int64_t minutes) const { return static_cast<double>(minutes - plan_.data_date) / 1440.0; }

  Dated date_one_shot(std::span<const double> hours) {
    cpm::DurationOverrides overrides;
    for (std::size_t q = 0; q < hours.size(); ++q) overrides[plan_.sensitivity_ids[q]] = hours[q];
    auto r = cpm::schedule_project(*plan_.one_shot_schedule, plan_.project_id, net_.options, &overrides);
    Dated d;
    if (!r) return d;
    result_ = std::move(*r);
    d.ok = true;
    if (result_.project_finish) d.finish = offset(cpm::datetime_to_minutes(*result_.project_finish));
    return d;
  }

  const McPlan& plan_;
  const cpm::CpmNetwork& net_;
  cpm::CpmPass pass_;
  std::vector<int64_t> durations_;
  std::vector<uint8_t> open_;  // per position: scheduled and not completed, the work that can be critical
  std::vector<uint8_t> milestone_;  // per sampled duration: whether its activity is a milestone (always 0)
  cpm::CpmResult result_;      // the one-shot reference only
};

// What the draws of one run share, worked out once per worker: per uncertain activity its sampler and
// the weights of its own and its group's normal (the square roots of 1 - r and r); per risk event the
// samplers of its schedule and cost impacts; per cost rule its factor's sampler; the non-labour cost,
// which sampling leaves alone.
struct Draws {
  struct Uncertain {
    Sampler sampler;
    double own_weight = 0.0, shared_weight = 0.0;
    bool correlated = false;
  };
  std::vector<Uncertain> uncertain;
  std::vector<Sampler> risk_schedule, risk_cost, cost_rules;
  std::vector<PertGuide> schedule_guides, cost_guides;  // per PERT table, where its searches start
  double nonlabour = 0.0;

  explicit Draws(const McPlan& plan) {
    std::span<const PertTable> tables(plan.schedule_tables.tables);
    for (const PertTable& t : tables) schedule_guides.push_back(build_pert_guide(t));
    const std::span<const PertGuide> guides(schedule_guides);
    for (const UncertainActivity& ua : plan.uncertain) {
      Uncertain u;
      u.sampler = prepare_sampler(ua.distribution, tables, guides);
      u.correlated = ua.correlated && ua.correlation > 0.0;
      if (u.correlated) {
        u.own_weight = std::sqrt(1.0 - ua.correlation);
        u.shared_weight = std::sqrt(ua.correlation);
      }
      uncertain.push_back(u);
    }
    for (const RiskEvent& risk : plan.risks) {
      risk_schedule.push_back(prepare_sampler(risk.schedule, tables, guides));
      risk_cost.push_back(risk.cost ? prepare_sampler(*risk.cost, tables, guides) : Sampler{});
    }
    if (plan.cost) {
      std::span<const PertTable> cost_tables(plan.cost_tables.tables);
      for (const PertTable& t : cost_tables) cost_guides.push_back(build_pert_guide(t));
      for (const CostFactorRule& rule : plan.cost->rules) {
        cost_rules.push_back(prepare_sampler(rule.factor, cost_tables, cost_guides));
      }
      for (const ActivityCost& a : plan.cost->activities) nonlabour += a.nonlabour;  // in the order of the model
    }
  }
};

wire::CostBreakdown iteration_cost(const McPlan& plan, const CostModel& model, const Draws& draws, uint64_t g,
                                   double finish, std::span<const double> hours, std::span<const uint8_t> occurred) {
  RandomStream stream(iteration_origin(plan.seed, g) ^ kCostStreamMask);
  double f_labour = 1.0, f_nonlabour = 1.0, f_indirect = 1.0;
  for (std::size_t k = 0; k < model.rules.size(); ++k) {
    const CostFactorRule& rule = model.rules[k];
    const double f = floor_zero(sample(draws.cost_rules[k], stream.draw()));
    switch (rule.applies_to) {
      case CostCategory::Labour: f_labour *= f; break;
      case CostCategory::Nonlabour: f_nonlabour *= f; break;
      case CostCategory::Indirect: f_indirect *= f; break;
      case CostCategory::Both: f_labour *= f; f_nonlabour *= f; break;
    }
  }
  double labour = 0.0;
  for (const ActivityCost& a : model.activities) {
    double ratio = 1.0;
    if (model.labour_scales_with_duration && a.base_hours > 0.0) {
      const double h = a.sensitivity != kNoPosition ? hours[a.sensitivity] : a.base_hours;
      ratio = h / a.base_hours;
    }
    labour += ratio * a.labour;
  }
  const double nonlabour = draws.nonlabour;
  double risk_cost = 0.0;
  for (std::size_t r = 0; r < plan.risks.size(); ++r) {
    const double u = stream.draw();
    const RiskEvent& risk = plan.risks[r];
    if (occurred[r] && risk.cost) risk_cost += sample(draws.risk_cost[r], u) * risk.sign;
  }
  const double days = floor_zero(finish);
  wire::CostBreakdown b;
  b.labour = f_labour * labour;
  b.nonlabour = f_nonlabour * nonlabour;
  b.indirect = f_indirect * (days * model.indirect_per_day);
  b.risk_events = risk_cost;
  b.escalation = (std::pow(1.0 + model.escalation_pct_per_year / 100.0, days * 0.5 / 365.25) - 1.0) *
                 ((b.labour + b.nonlabour) + b.risk_events);
  return b;
}

}  // namespace

BlockTotals run_iteration_block(const McPlan& plan, uint64_t iterations, uint32_t first_block, uint32_t end_block,
                                McArrays& arrays, std::span<SensitivitySums> sums, std::atomic<uint64_t>& progress,
                                const std::atomic<bool>& cancel) {
  const std::size_t n_sens = plan.sensitivity_ids.size();
  BlockTotals totals;
  totals.criticality.assign(plan.network->size(), 0);
  Dater dater(plan);
  const Draws draws(plan);
  std::vector<double> shared(plan.group_count, 0.0);
  std::vector<double> hours(n_sens, 0.0);
  std::vector<uint8_t> occurred(plan.risks.size(), 0);

  for (uint32_t b = first_block; b < end_block; ++b) {
    SensitivitySums& block = sums[b];
    block.sum.assign(n_sens, 0.0);
    block.sum_sq.assign(n_sens, 0.0);
    block.sum_product.assign(n_sens, 0.0);
    const uint64_t end = accumulation_block_start(iterations, b + 1);
    for (uint64_t g = accumulation_block_start(iterations, b); g < end; ++g) {
      if (cancel.load(std::memory_order_relaxed)) return totals;
      RandomStream stream(iteration_origin(plan.seed, g));
      for (double& z : shared) z = stream.normal();
      hours.assign(plan.sensitivity_base_hours.begin(), plan.sensitivity_base_hours.end());
      for (std::size_t k = 0; k < plan.uncertain.size(); ++k) {
        const UncertainActivity& ua = plan.uncertain[k];
        const Draws::Uncertain& du = draws.uncertain[k];
        double u = 0.0;
        if (du.correlated) {
          const double own = stream.normal();
          const double z = own * du.own_weight + shared[ua.correlation_group] * du.shared_weight;
          u = normal_cdf(z);
        } else {
          u = stream.draw();
        }
        const double s = floor_zero(sample(du.sampler, u));
        hours[ua.sensitivity] = s * (ua.is_factor ? ua.base_hours : ua.hours_per_day);
      }
      for (std::size_t r = 0; r < plan.risks.size(); ++r) {
        const RiskEvent& risk = plan.risks[r];
        const double u1 = stream.draw();
        const double u2 = stream.draw();
        occurred[r] = risk.probability > u1 ? 1 : 0;
        arrays.occurred[r][g] = occurred[r];
        if (!occurred[r]) continue;
        const double impact = sample(draws.risk_schedule[r], u2) * risk.sign;
        for (const RiskTarget& t : risk.targets)
          hours[t.sensitivity] = floor_zero(hours[t.sensitivity] + t.hours_per_day * impact);
      }

      const Dated dated = dater.date(hours);
      arrays.finish[g] = dated.ok ? dated.finish : kNaN;
      if (plan.cost) arrays.cost[g] = iteration_cost(plan, *plan.cost, draws, g, arrays.finish[g], hours, occurred);
      for (std::size_t k = 0; k < plan.milestone_positions.size(); ++k)
        arrays.milestones[k][g] = dated.ok ? dater.milestone(plan.milestone_positions[k]) : kNaN;
      if (dated.ok && std::isfinite(dated.finish)) {
        dater.count_critical(totals.criticality);
        for (std::size_t q = 0; q < n_sens; ++q) {
          const double d = hours[q];
          block.sum[q] += d;
          block.sum_sq[q] += d * d;
          block.sum_product[q] += d * dated.finish;
        }
      } else if (!dated.ok) {
        ++totals.undated;
      }
      progress.fetch_add(1, std::memory_order_relaxed);
    }
  }
  return totals;
}

}  // namespace norvo::risk
