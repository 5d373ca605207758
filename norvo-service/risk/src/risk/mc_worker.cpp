#include "norvo/risk/mc_worker.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <tuple>
#include <utility>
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
    // As CpmNetwork::duration_minutes turns hours into minutes, a milestone takes 0 whatever it is given.
    for (std::size_t q = 0; q < plan.sensitivity_positions.size(); ++q) {
      const uint32_t pos = plan.sensitivity_positions[q];
      if (pos == kNoPosition) continue;
      if (net_.activities[pos].milestone()) {
        durations_[pos] = 0;
      } else {
        converted_.push_back({static_cast<uint32_t>(q), pos});
      }
    }
  }

  Dated date(std::span<const double> hours) {
    if (plan_.one_shot_schedule) return date_one_shot(hours);
    for (const Converted& c : converted_) {
      // NaN and negative hours give 0.
      const double h = hours[c.sensitivity];
      durations_[c.position] = std::isnan(h) || h < 0.0 ? 0 : cpm::hours_to_minutes(h);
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
  struct Converted {
    uint32_t sensitivity = 0, position = 0;
  };
  std::vector<Converted> converted_;  // the sampled durations in the network that are not milestones
  cpm::CpmResult result_;             // the one-shot reference only
};

// What the draws of one run share, worked out once per worker. The uniforms of an iteration are drawn in
// activity order, then sampled kind by kind: every triangular activity in one branch-free loop over the
// distinct triangles, the others by kind through their prepared samplers.
struct Draws {
  // Per uncertain activity, in draw order: whether it draws a correlated normal (two draws) rather than one
  // uniform, and where its uniform goes in the iteration's array of uniforms (triangles first).
  std::vector<uint8_t> correlated;
  std::vector<uint32_t> slot;
  // Per correlated activity, in draw order: its group and the weights of its own and its group's normal
  // (the square roots of 1 - r and r).
  std::vector<uint32_t> group;
  std::vector<double> own_weight, shared_weight;

  // A triangle's constants, as the prepared sampler holds them: entry 0 of each pair serves u below the
  // split, entry 1 the rest.
  struct Triangle {
    double split = 0.0, w = 0.0;
    double bound[2] = {0.0, 0.0};  // min, max
    double side[2] = {0.0, 0.0};   // below, above: the distances of the most-likely value from the bounds
  };
  // Where a sample goes: its sensitivity entry, its shape (a triangle or a sampler) and what the sample is
  // multiplied by (the base hours of a factor, the hours per day of an estimate in days).
  struct Target {
    uint32_t sensitivity = 0;
    uint32_t shape = 0;
    double scale = 0.0;
  };
  std::vector<Triangle> triangles;           // distinct shapes
  std::vector<Sampler> samplers;             // distinct shapes of every other kind, and the degenerate ones
  std::vector<Target> triangular;            // slots [0, triangular.size())
  std::vector<Target> others;                // the slots after them, by kind
  std::size_t pert_begin = 0, pert_end = 0;  // where the PERT activities stand among the others
  std::vector<uint32_t> fixed;  // sensitivity entries no activity samples: each iteration starts them afresh

  std::vector<Sampler> risk_schedule, risk_cost, cost_rules;
  std::vector<PertGuide> schedule_guides, cost_guides;  // per PERT table, where its searches start
  double nonlabour = 0.0;

  explicit Draws(const McPlan& plan) {
    std::span<const PertTable> tables(plan.schedule_tables.tables);
    for (const PertTable& t : tables) schedule_guides.push_back(build_pert_guide(t));
    const std::span<const PertGuide> guides(schedule_guides);
    add_uncertain(plan, tables, guides);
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

  // Turns the iteration's uniforms into hours at the activities' sensitivity entries.
  void sample_into(std::span<const double> uniforms, std::span<double> hours) const {
    const std::size_t n = triangular.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Target& t = triangular[i];
      const Triangle& s = triangles[t.shape];
      // As sample does: min + sqrt(below · u·w) below the split, max - sqrt(above · (1 - u)·w) from it on
      // (max + -r is max - r). The side is picked by index, not by a branch that half of the draws miss.
      const double u = uniforms[i];
      const std::size_t high = u < s.split ? 0 : 1;
      const double part[2] = {u, 1.0 - u};
      const double r = std::sqrt(s.side[high] * (part[high] * s.w));
      const double signed_r[2] = {r, -r};
      hours[t.sensitivity] = floor_zero(s.bound[high] + signed_r[high]) * t.scale;
    }
    const auto others_into = [&](std::size_t from, std::size_t to, auto sample_of) {
      for (std::size_t j = from; j < to; ++j) {
        const Target& t = others[j];
        hours[t.sensitivity] = floor_zero(sample_of(samplers[t.shape], uniforms[n + j])) * t.scale;
      }
    };
    const auto any = [](const Sampler& s, double u) { return sample(s, u); };
    others_into(0, pert_begin, any);
    others_into(pert_begin, pert_end, [](const Sampler& s, double u) { return sample_pert(s, u); });
    others_into(pert_end, others.size(), any);
  }

 private:
  void add_uncertain(const McPlan& plan, std::span<const PertTable> tables, std::span<const PertGuide> guides) {
    using Key = std::tuple<int, uint64_t, uint64_t, uint64_t, uint32_t>;
    std::map<Key, uint32_t> triangle_of, sampler_of;
    std::vector<std::pair<Distribution, std::size_t>> other_order;  // kind, place in `others`
    std::vector<uint8_t> sampled(plan.sensitivity_ids.size(), 0);
    std::vector<std::size_t> other_of(plan.uncertain.size(), SIZE_MAX);
    for (std::size_t k = 0; k < plan.uncertain.size(); ++k) {
      const UncertainActivity& ua = plan.uncertain[k];
      const bool is_correlated = ua.correlated && ua.correlation > 0.0;
      correlated.push_back(is_correlated ? 1 : 0);
      if (is_correlated) {
        group.push_back(ua.correlation_group);
        own_weight.push_back(std::sqrt(1.0 - ua.correlation));
        shared_weight.push_back(std::sqrt(ua.correlation));
      }
      sampled[ua.sensitivity] = 1;
      const ThreePointDistribution& d = ua.distribution;
      const Key key{static_cast<int>(d.kind), std::bit_cast<uint64_t>(d.min), std::bit_cast<uint64_t>(d.ml),
                    std::bit_cast<uint64_t>(d.max), d.pert_table.value_or(UINT32_MAX)};
      const Sampler s = prepare_sampler(d, tables, guides);
      Target t{ua.sensitivity, 0, ua.is_factor ? ua.base_hours : ua.hours_per_day};
      if (d.kind == Distribution::Triangular && !s.degenerate) {
        auto [it, added] = triangle_of.try_emplace(key, static_cast<uint32_t>(triangles.size()));
        if (added) triangles.push_back({s.split, s.w, {d.min, d.max}, {s.below, s.above}});
        t.shape = it->second;
        slot.push_back(static_cast<uint32_t>(triangular.size()));
        triangular.push_back(t);
      } else {
        auto [it, added] = sampler_of.try_emplace(key, static_cast<uint32_t>(samplers.size()));
        if (added) samplers.push_back(s);
        t.shape = it->second;
        other_of[k] = others.size();
        slot.push_back(0);  // set below, once the order of the others is known
        other_order.emplace_back(s.degenerate ? Distribution::Triangular : d.kind, others.size());
        others.push_back(t);
      }
    }
    // The others by kind, each kind in activity order, so that their samplers' branches repeat.
    std::stable_sort(other_order.begin(), other_order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Target> by_kind;
    std::vector<uint32_t> place(others.size(), 0);
    for (const auto& [kind, at] : other_order) {
      if (kind == Distribution::Pert && pert_end == 0) pert_begin = by_kind.size();
      if (kind == Distribution::Pert) pert_end = by_kind.size() + 1;
      place[at] = static_cast<uint32_t>(by_kind.size());
      by_kind.push_back(others[at]);
    }
    others = std::move(by_kind);
    for (std::size_t k = 0; k < plan.uncertain.size(); ++k)
      if (other_of[k] != SIZE_MAX) slot[k] = static_cast<uint32_t>(triangular.size()) + place[other_of[k]];
    for (std::size_t q = 0; q < sampled.size(); ++q)
      if (!sampled[q]) fixed.push_back(static_cast<uint32_t>(q));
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
      case CostCategory::Labour:
        f_labour *= f;
        break;
      case CostCategory::Nonlabour:
        f_nonlabour *= f;
        break;
      case CostCategory::Indirect:
        f_indirect *= f;
        break;
      case CostCategory::Both:
        f_labour *= f;
        f_nonlabour *= f;
        break;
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

// Adds one iteration's durations to the block's sums, entry by entry: the three arrays are the block's own,
// apart from the durations, so each runs as one plain loop.
void add_sums(std::span<const double> hours, double finish, SensitivitySums& block) {
  const double* d = hours.data();
  double* sum = block.sum.data();
  double* sum_sq = block.sum_sq.data();
  double* sum_product = block.sum_product.data();
  const std::size_t n = hours.size();
  for (std::size_t q = 0; q < n; ++q) sum[q] += d[q];
  for (std::size_t q = 0; q < n; ++q) sum_sq[q] += d[q] * d[q];
  for (std::size_t q = 0; q < n; ++q) sum_product[q] += d[q] * finish;
}

// What a block may keep waiting, in bytes of durations: the window of a project with many sampled
// activities is short, and never shorter than a few iterations.
constexpr uint64_t kPendingBytes = uint64_t{8} << 20;
constexpr uint64_t kShortestWindow = 16;

}  // namespace

IterationBlocks::IterationBlocks(uint64_t iterations, std::size_t sensitivity_count, uint64_t window)
    : blocks_(std::make_unique<BlockState[]>(kAccumulationBlocks)),
      sensitivity_count_(sensitivity_count),
      window_(window > 0 ? window
                         : std::max(kShortestWindow, kPendingBytes / (sizeof(double) * (sensitivity_count + 1)))) {
  for (uint32_t b = 0; b < kAccumulationBlocks; ++b) {
    BlockState& block = blocks_[b];
    block.begin = accumulation_block_start(iterations, b);
    block.end = accumulation_block_start(iterations, b + 1);
    block.next.store(block.begin, std::memory_order_relaxed);
    block.added.store(block.begin, std::memory_order_relaxed);
  }
}

// Whether a worker may take an iteration of a block, and how many are left to hand out.
bool IterationBlocks::may_take(const BlockState& b, uint64_t& left) const {
  const uint64_t next = b.next.load(std::memory_order_relaxed);
  if (next >= b.end) return false;
  left = b.end - next;
  return next - b.added.load(std::memory_order_acquire) < window_;
}

BlockState* IterationBlocks::claim(BlockState* current, uint64_t& g) {
  uint64_t left = 0;
  // The worker's own block while it lasts.
  if (current && may_take(*current, left)) {
    g = current->next.fetch_add(1, std::memory_order_relaxed);
    if (g < current->end) return current;
  }
  // A block of its own.
  for (uint32_t b; (b = next_block_.fetch_add(1, std::memory_order_relaxed)) < kAccumulationBlocks;) {
    BlockState& block = blocks_[b];
    g = block.next.fetch_add(1, std::memory_order_relaxed);
    if (g < block.end) return &block;
  }
  // None left to take: one iteration of the block with the most left. A block whose window is full has
  // its first waiting iteration still running, and the worker that runs it comes back here.
  for (;;) {
    BlockState* most = nullptr;
    uint64_t most_left = 0;
    for (uint32_t b = 0; b < kAccumulationBlocks; ++b)
      if (may_take(blocks_[b], left) && left > most_left) {
        most = &blocks_[b];
        most_left = left;
      }
    if (!most) return nullptr;
    g = most->next.fetch_add(1, std::memory_order_relaxed);
    if (g < most->end) return most;
  }
}

void IterationBlocks::add(BlockState& block, std::span<const double> hours, double finish) const {
  if (block.sums.sum.empty()) {
    block.sums.sum.assign(sensitivity_count_, 0.0);
    block.sums.sum_sq.assign(sensitivity_count_, 0.0);
    block.sums.sum_product.assign(sensitivity_count_, 0.0);
  }
  add_sums(hours, finish, block.sums);
}

void IterationBlocks::finish(BlockState& block, uint64_t g, std::span<const double> hours, double finish, bool summed) {
  std::lock_guard lock(block.mutex);
  if (g != block.added.load(std::memory_order_relaxed)) {
    PendingIteration& p = block.pending[g];
    if (summed) p.hours.assign(hours.begin(), hours.end());
    p.finish = finish;
    p.summed = summed;
    return;
  }
  if (summed) add(block, hours, finish);
  uint64_t added = g + 1;
  for (auto it = block.pending.begin(); it != block.pending.end() && it->first == added;
       it = block.pending.erase(it), ++added)
    if (it->second.summed) add(block, it->second.hours, it->second.finish);
  block.added.store(added, std::memory_order_release);
}

void IterationBlocks::add_pending() {
  for (uint32_t b = 0; b < kAccumulationBlocks; ++b) {
    BlockState& block = blocks_[b];
    for (const auto& [g, p] : block.pending)
      if (p.summed) add(block, p.hours, p.finish);
    block.pending.clear();
  }
}

BlockTotals run_iteration_blocks(const McPlan& plan, IterationBlocks& blocks, McArrays& arrays,
                                 std::atomic<uint64_t>& progress, const std::atomic<bool>& cancel) {
  BlockTotals totals;
  totals.criticality.assign(plan.network->size(), 0);
  Dater dater(plan);
  const Draws draws(plan);
  std::vector<double> shared(plan.group_count, 0.0);
  std::vector<double> hours(plan.sensitivity_base_hours.begin(), plan.sensitivity_base_hours.end());
  const std::size_t n_uncertain = plan.uncertain.size();
  std::vector<double> uniforms(n_uncertain, 0.0);
  std::vector<uint8_t> occurred(plan.risks.size(), 0);

  BlockState* block = nullptr;
  uint64_t g = 0;
  while (!cancel.load(std::memory_order_relaxed) && (block = blocks.claim(block, g))) {
    RandomStream stream(iteration_origin(plan.seed, g));
    for (double& z : shared) z = stream.normal();
    for (const uint32_t q : draws.fixed) hours[q] = plan.sensitivity_base_hours[q];
    std::size_t c = 0;  // the correlated activities so far
    for (std::size_t k = 0; k < n_uncertain; ++k) {
      double u = 0.0;
      if (draws.correlated[k]) {
        const double own = stream.normal();
        const double z = own * draws.own_weight[c] + shared[draws.group[c]] * draws.shared_weight[c];
        ++c;
        u = normal_cdf(z);
      } else {
        u = stream.draw();
      }
      uniforms[draws.slot[k]] = u;
    }
    draws.sample_into(uniforms, hours);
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
    const bool summed = dated.ok && std::isfinite(dated.finish);
    if (summed) dater.count_critical(totals.criticality);
    if (!dated.ok) ++totals.undated;
    blocks.finish(*block, g, hours, dated.finish, summed);
    progress.fetch_add(1, std::memory_order_relaxed);
  }
  return totals;
}

}  // namespace norvo::risk
