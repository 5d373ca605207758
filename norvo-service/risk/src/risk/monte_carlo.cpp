/*
 * Simulates one project's schedule, and its cost when asked, over many iterations and hands the
 * collected arrays to mc_statistics. run_monte_carlo applies any edits to a copy of the schedule,
 * then builds the network and its dates without uncertainty while the helpers here turn rules,
 * estimates and risks into an McPlan. Once both halves are joined, the plan gets its sensitivity
 * index, cost model and milestones, in that order where one needs another. Worker threads then
 * share the plan, the iteration blocks and the result arrays. Their totals are merged so that the
 * floating-point sums do not depend on which thread ran which block.
 */
#include "norvo/risk/monte_carlo.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>

#include "norvo/analytics/hours_per_day.hpp"
#include "norvo/analytics/scope.hpp"
#include "norvo/base/unicode_case.hpp"
#include "norvo/cpm/lib.hpp"
#include "norvo/planning/activity_costs.hpp"
#include "norvo/planning/apply_edits.hpp"
#include "norvo/risk/mc_statistics.hpp"
#include "norvo/risk/mc_worker.hpp"
#include "norvo/text/number.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo::risk {

namespace {

// Estimates and risks are checked here by hand because they name activities directly; rules get
// their activities from resolve_scope instead.
bool closed_or_not_task(const Activity& a) {
  return a.status == ActivityStatus::Completed || a.kind == ActivityKind::StartMilestone ||
         a.kind == ActivityKind::FinishMilestone || a.kind == ActivityKind::LevelOfEffort ||
         a.kind == ActivityKind::WbsSummary;
}

// Used when the configuration gives no seed. The nanosecond count is reduced modulo 2^32, so the
// seed fits in 32 bits; a clock set before the epoch gives 42 rather than a negative count cast to
// unsigned.
uint64_t clock_seed() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  if (since.count() < 0) return 42;
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count()) %
         (uint64_t{1} << 32);
}

// A configured 0 means one thread per hardware thread, and hardware_concurrency may itself return
// 0 when it cannot tell, hence the second fallback to 1. The cap by iterations avoids threads with
// nothing to do: 16 configured for 10 iterations gives at most 10.
uint64_t thread_count(uint64_t configured, uint64_t iterations) {
  uint64_t t = configured;
  if (t == 0) {
    t = std::thread::hardware_concurrency();
    if (t == 0) t = 1;
  }
  return std::min({t, kMaxThreads, iterations});
}

// The match is exact and case-sensitive; any other text, including an empty one, falls through to
// Both.
CostCategory category_of(const std::string& c) {
  if (c == "labour") return CostCategory::Labour;
  if (c == "nonlabour") return CostCategory::Nonlabour;
  if (c == "indirect") return CostCategory::Indirect;
  return CostCategory::Both;
}

// Percentages become multipliers around 1: -10, 0 and 25 give 0.9, 1.0 and 1.25.
ThreePointDistribution factor_estimate(PertTableCache& cache, wire::Distribution d, double min_pct, double ml_pct,
                                       double max_pct) {
  return make_estimate(cache, d, 1.0 + min_pct / 100.0, 1.0 + ml_pct / 100.0, 1.0 + max_pct / 100.0);
}

// One worker thread's outcome.
struct WorkerOutcome {
  BlockTotals totals;
  // Set from inside the thread, because an exception that leaves a thread function terminates the
  // process.
  bool failed = false;
};

using HoursOf = std::function<double(const Activity&)>;

// Activity IDs without regard to case; the later of two equal codes wins.
class CodeIndex {
 public:
  // Stores positions into schedule.activities and a reference to the schedule, so the schedule
  // must outlive the index and its activity list must not change meanwhile. Activities of other
  // projects are left out, so their codes cannot be matched.
  CodeIndex(const Schedule& schedule, int64_t project_id) : schedule_(schedule) {
    for (std::size_t i = 0; i < schedule.activities.size(); ++i)
      if (schedule.activities[i].project_id == project_id)
        by_code_[base::unicode_lower(schedule.activities[i].code)] = i;
  }
  // The text is trimmed and lowercased before the lookup, so " a100 " finds "A100". Returns null
  // when no activity of the project has the code.
  const Activity* find(const std::string& text) const {
    auto it = by_code_.find(base::unicode_lower(trim_white_space(text)));
    return it == by_code_.end() ? nullptr : &schedule_.activities[it->second];
  }

 private:
  const Schedule& schedule_;
  std::unordered_map<std::string, std::size_t> by_code_;
};

// Rules, then estimates: one entry per activity, the last rule winning and an estimate over every rule.
void add_uncertainty(McPlan& plan, const Schedule& working, int64_t project_id, const wire::McConfig& config,
                     const HoursOf& hours_per_day, const CodeIndex& codes, std::vector<std::string>& warnings) {
  // Keyed by activity id, which keeps one entry per activity and later fills plan.uncertain in
  // ascending id order, whatever the order of the rules.
  std::map<int64_t, UncertainActivity> entries;
  for (std::size_t p = 0; p < config.rules.size(); ++p) {
    const wire::UncertaintyRule& rule = config.rules[p];
    if (!rule.enabled) continue;
    const auto selected = analytics::resolve_scope(working, project_id, rule.scope, false, false);
    // The rule number counts from 1 and includes disabled rules, so it matches the rule's place in
    // the configuration.
    if (selected.empty()) warnings.push_back("Uncertainty rule " + uint_text(p + 1) + " matches no open activities");
    const ThreePointDistribution d =
        factor_estimate(plan.schedule_tables, rule.dist, rule.min_pct, rule.ml_pct, rule.max_pct);
    // std::clamp passes NaN through, since every comparison with it is false; the isnan test below
    // turns it into 0.
    const double c = std::clamp(rule.correlation, 0.0, 1.0);
    for (std::size_t index : selected) {
      const Activity& a = working.activities[index];
      UncertainActivity ua;
      ua.distribution = d;
      ua.correlated = rule.correlation > 0.0;
      // The group is the rule's position among all rules, disabled ones included, which keeps it
      // below the group_count that run_monte_carlo sets from config.rules.size().
      ua.correlation_group = static_cast<uint32_t>(p);
      ua.activity_id = a.id;
      ua.base_hours = a.remaining_duration_hrs;
      ua.hours_per_day = hours_per_day(a);
      ua.correlation = std::isnan(c) ? 0.0 : c;
      // Marks the distribution as multipliers, such as 0.9 to 1.25; the estimates below hold days
      // and set this to false.
      ua.is_factor = true;
      entries[a.id] = ua;
    }
  }
  for (const wire::ActivityEstimate& e : config.estimates) {
    const Activity* a = codes.find(e.activity);
    if (!a) {
      warnings.push_back("Estimate for " + e.activity + " ignored: activity not found");
      continue;
    }
    if (closed_or_not_task(*a)) {
      warnings.push_back("Estimate for " + a->code + " ignored: completed, milestone or level of effort");
      continue;
    }
    UncertainActivity ua;
    ua.distribution = make_estimate(plan.schedule_tables, e.dist, e.min_days, e.ml_days, e.max_days);
    ua.activity_id = a->id;
    ua.base_hours = a->remaining_duration_hrs;
    ua.hours_per_day = hours_per_day(*a);
    ua.is_factor = false;
    // Replaces the whole entry, so nothing of an earlier rule, its correlation group included,
    // carries over to an estimated activity.
    entries[a->id] = ua;
  }
  for (auto& [id, ua] : entries) plan.uncertain.push_back(ua);
}

void add_risks(McPlan& plan, const wire::McConfig& config, const HoursOf& hours_per_day, const CodeIndex& codes,
               std::vector<std::string>& warnings) {
  // Every configured risk ends up in the plan, even one without targets, so positions in
  // plan.risks equal positions in config.risks and a risk that carries only cost is kept.
  for (const wire::RiskInput& input : config.risks) {
    RiskEvent risk;
    for (const std::string& text : input.activities) {
      const Activity* a = codes.find(text);
      if (!a) {
        warnings.push_back("Risk " + input.code + ": activity " + text + " not found");
      } else if (closed_or_not_task(*a)) {
        warnings.push_back("Risk " + input.code + ": " + a->code +
                           " cannot take extra duration (completed, milestone or level of effort) — map the risk to "
                           "the activity before it");
      } else {
        // The target's sensitivity gets its real value in index_sensitivity, once all sampled
        // activities are known.
        risk.targets.push_back({a->id, hours_per_day(*a), 0});
      }
    }
    if (risk.targets.empty())
      warnings.push_back("Risk " + input.code + " '" + input.title +
                         "' is not linked to any open activity and has no schedule effect");
    // A cost is made only when the most likely or the maximum value is nonzero; a minimum alone
    // does not create one.
    if (input.cost_ml != 0.0 || input.cost_max != 0.0)
      risk.cost = make_estimate(plan.schedule_tables, input.dist, input.cost_min, input.cost_ml, input.cost_max);
    risk.schedule = make_estimate(plan.schedule_tables, input.dist, input.min_days, input.ml_days, input.max_days);
    // NaN counts as 0, and values outside the range are pulled in, so 1.4 becomes certain.
    risk.probability = std::isnan(input.probability) ? 0.0 : std::clamp(input.probability, 0.0, 1.0);
    // The sign tells an opportunity from a threat, so the three-point values are passed on as
    // entered.
    risk.sign = input.opportunity ? -1.0 : 1.0;
    plan.risks.push_back(std::move(risk));
  }
}

// The sensitivity index of every sampled activity, in id order, and where each entry points into it.
std::unordered_map<int64_t, uint32_t> index_sensitivity(McPlan& plan, const cpm::CpmNetwork& network,
                                                        const std::unordered_map<int64_t, double>& base_hours) {
  // The set removes duplicates, as an activity may have both an uncertainty entry and several
  // risks, and its order fixes the index.
  std::set<int64_t> ids;
  for (const auto& ua : plan.uncertain) ids.insert(ua.activity_id);
  for (const auto& r : plan.risks)
    for (const auto& t : r.targets) ids.insert(t.activity_id);
  std::unordered_map<int64_t, uint32_t> sensitivity;
  for (int64_t id : ids) {
    // The size before the push is the new entry's index: ids 7 and 12 get 0 and 1. The three
    // sensitivity vectors of the plan must grow together, since one index serves them all.
    sensitivity[id] = static_cast<uint32_t>(plan.sensitivity_ids.size());
    plan.sensitivity_ids.push_back(id);
    plan.sensitivity_positions.push_back(network.position_of(id).value_or(kNoPosition));
    const auto b = base_hours.find(id);
    plan.sensitivity_base_hours.push_back(b == base_hours.end() ? 0.0 : b->second);
  }
  // at() cannot throw here, because the ids were collected from these same entries and targets.
  for (auto& ua : plan.uncertain) ua.sensitivity = sensitivity.at(ua.activity_id);
  for (auto& r : plan.risks)
    for (auto& t : r.targets) t.sensitivity = sensitivity.at(t.activity_id);
  return sensitivity;
}

// Needs the map returned by index_sensitivity. The plan is changed only through its cost_tables
// cache; the caller stores the returned model.
CostModel cost_model(McPlan& plan, const Schedule& working, int64_t project_id, const wire::CostConfig& config,
                     const std::unordered_map<int64_t, planning::ActivityCosts>& costs,
                     const std::unordered_map<int64_t, double>& base_hours,
                     const std::unordered_map<int64_t, uint32_t>& sensitivity) {
  CostModel model;
  model.indirect_per_day = config.indirect_per_day;
  model.escalation_pct_per_year = config.escalation_pct_per_year;
  model.labour_scales_with_duration = config.labour_scales_with_duration;
  for (const Activity& a : working.activities) {
    if (a.project_id != project_id) continue;
    const auto it = costs.find(a.id);
    // Activities with no cost left to spend are left out of the model.
    if (it == costs.end() || it->second.remaining_cost == 0.0) continue;
    ActivityCost c;
    c.activity_id = a.id;
    const auto b = base_hours.find(a.id);
    c.base_hours = b != base_hours.end() ? b->second : 0.0;
    c.labour = it->second.labour_remaining_cost;
    // Everything that is not labour: 1000 remaining with 600 labour gives 400.
    c.nonlabour = it->second.remaining_cost - it->second.labour_remaining_cost;
    // An activity that is never sampled has no index and keeps the field's initial value.
    if (auto s = sensitivity.find(a.id); s != sensitivity.end()) c.sensitivity = s->second;
    model.activities.push_back(c);
  }
  for (const wire::CostRule& rule : config.rules)
    model.rules.push_back({rule.category, category_of(rule.category),
                           factor_estimate(plan.cost_tables, rule.dist, rule.min_pct, rule.ml_pct, rule.max_pct)});
  return model;
}

// Open milestones by deterministic early finish, at most the reported number.
void add_milestones(McPlan& plan, const cpm::CpmNetwork& network, const cpm::CpmResult& deterministic,
                    std::vector<std::string>& warnings) {
  std::vector<std::pair<int64_t, uint32_t>> milestones;
  // p is used for both lists, so it relies on the result holding activities in network order; the
  // position, not the id, goes into the plan.
  for (uint32_t p = 0; p < deterministic.activities.size(); ++p) {
    const auto& r = deterministic.activities[p];
    const cpm::NetworkActivity& na = network.activities[p];
    if (!na.milestone() || na.completed || !r.early_finish) continue;
    milestones.emplace_back(cpm::datetime_to_minutes(*r.early_finish), p);
  }
  // Milestones that finish in the same minute stay in network order, so the cut below is
  // repeatable.
  std::stable_sort(milestones.begin(), milestones.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  if (milestones.size() > kMaxMilestones) {
    warnings.push_back(uint_text(milestones.size()) + " open milestones; statistics are reported for the first 60");
    milestones.resize(kMaxMilestones);
  }
  for (const auto& m : milestones) plan.milestone_positions.push_back(m.second);
}

// The workers over the run's blocks; fails when a thread cannot start or a worker throws.
Result<std::vector<WorkerOutcome>> run_workers(const McPlan& plan, uint64_t threads, IterationBlocks& blocks,
                                               McArrays& arrays, std::atomic<uint64_t>& progress,
                                               const std::atomic<bool>& cancel) {
  // Sized before any thread starts, and each worker writes only its own element, so no lock is
  // needed.
  std::vector<WorkerOutcome> outcomes(threads);
  bool spawn_failed = false;
  {
    // The inner scope ends by destroying the vector, and jthread joins on destruction; every
    // outcome is therefore complete before the checks below read it.
    std::vector<std::jthread> workers;
    workers.reserve(threads);
    for (uint64_t t = 0; t < threads; ++t) {
      try {
        // t is captured by value because the loop changes it while the thread runs.
        workers.emplace_back([&, t] {
          try {
            outcomes[t].totals = run_iteration_blocks(plan, blocks, arrays, progress, cancel);
          } catch (...) {
            outcomes[t].failed = true;
          }
        });
      } catch (const std::system_error&) {
        // Threads already started are not stopped here; they are joined at the end of the scope
        // and their work is then dropped with the error.
        spawn_failed = true;
        break;
      }
    }
  }
  if (spawn_failed) return Error(kSpawnFailedMessage);
  for (const auto& o : outcomes)
    if (o.failed) return Error(kWorkerFailedMessage);
  // Reached only after all workers have joined and none failed, so this thread has the blocks to
  // itself, and it must come before sum_totals reads them.
  blocks.add_pending();
  return outcomes;
}

// Criticality counts add in any order; the sums add block by block, in block order.
BlockTotals sum_totals(const std::vector<WorkerOutcome>& outcomes, const IterationBlocks& blocks,
                       std::size_t network_size, std::size_t n_sens) {
  // Floating-point addition depends on order, so summing per thread would make the last digits
  // vary with the number of threads and their timing. The integer counts have no such problem.
  BlockTotals totals;
  totals.criticality.assign(network_size, 0);
  totals.sums.sum.assign(n_sens, 0.0);
  totals.sums.sum_sq.assign(n_sens, 0.0);
  totals.sums.sum_product.assign(n_sens, 0.0);
  for (const auto& o : outcomes) {
    // The double bound allows for a worker whose criticality list is shorter than the network, or
    // empty.
    for (std::size_t p = 0; p < o.totals.criticality.size() && p < totals.criticality.size(); ++p)
      totals.criticality[p] += o.totals.criticality[p];
    totals.undated += o.totals.undated;
  }
  for (const BlockState& block : blocks.blocks()) {
    const SensitivitySums& b = block.sums;
    for (std::size_t q = 0; q < b.sum.size(); ++q) {
      totals.sums.sum[q] += b.sum[q];
      totals.sums.sum_sq[q] += b.sum_sq[q];
      totals.sums.sum_product[q] += b.sum_product[q];
    }
  }
  return totals;
}

}  // namespace

// Compares message text, so run_workers must keep returning exactly these two constants for its
// failures to be recognised.
bool is_abnormal_end(const Error& error) {
  return error.message == kWorkerFailedMessage || error.message == kSpawnFailedMessage;
}

// Out-of-range requests are adjusted rather than refused; 0 becomes kMinIterations.
uint64_t clamp_iterations(uint64_t configured) { return std::clamp(configured, kMinIterations, kMaxIterations); }

// Returns an error when the project has no data date, when the network cannot be dated, or when
// the workers fail; an exception from preparing the network is rethrown. A cancelled run is not an
// error: it still goes to mc_statistics, with the flag set.
Result<wire::McResult> run_monte_carlo(const wire::PreparedRun& prepared, int64_t project_id,
                                       const wire::McConfig& config, std::atomic<uint64_t>& progress,
                                       const std::atomic<bool>& cancel, const McRunOptions& options) {
  const auto started = std::chrono::steady_clock::now();
  const uint64_t n = clamp_iterations(config.iterations);
  McPlan plan;
  plan.seed = config.seed ? *config.seed : clock_seed();
  plan.project_id = project_id;
  std::vector<std::string> warnings;

  // The prepared schedule itself, or an edited copy of it.
  std::optional<Schedule> edited;
  if (!config.edits.empty()) {
    // The prepared schedule is const and stays untouched; the copy is paid for only when there are
    // edits. An edit that fails becomes a warning and the run goes on.
    edited = prepared.engine_schedule;
    for (const auto& outcome : planning::apply_edits(*edited, project_id, config.edits))
      if (!outcome.ok) warnings.push_back("Scenario change not applied: " + outcome.message);
  }
  // Binds to one of the two without copying. The code index and the plan may point into it, so
  // edited must not change from here on.
  const Schedule& working = edited ? *edited : prepared.engine_schedule;

  const auto cpm_options = cpm::cpm_options_for_project(working, project_id);
  if (!cpm_options) return Error("project has no data date");
  const uint64_t threads = thread_count(config.threads, n);

  // The network and its dates without uncertainty, on a thread of their own when the run has several,
  // while the draws are set up.
  std::optional<cpm::CpmNetwork> network;
  // These results are written by the preparing thread and must not be read before the join below.
  cpm::CpmResult deterministic;
  std::optional<Error> undated;
  std::exception_ptr prepare_failed;
  const auto prepare = [&] {
    try {
      network.emplace(cpm::prepare_network(working, project_id, *cpm_options));
      cpm::CpmPass pass(*network);
      if (auto st = cpm::run_pass(*network, network->durations(), pass); !st) {
        undated = st.take_error();
      } else {
        deterministic = cpm::pass_result(*network, pass, 0.0);
      }
    } catch (...) {
      // Carries the exception to the calling thread, which rethrows it after the join.
      prepare_failed = std::current_exception();
    }
  };
  // Declared after everything the lambda writes, so if the setup below throws, the destructor
  // joins the thread before those objects are destroyed.
  std::jthread preparing;
  if (threads > 1) {
    try {
      preparing = std::jthread(prepare);
    } catch (const std::system_error&) {
      // With no thread to be had, the work is done here, only later rather than in parallel.
      prepare();
    }
  } else {
    prepare();
  }

  // Hours per day.
  const analytics::HoursPerDayTable hpd = analytics::calendar_hours_per_day(working);
  // An activity's own calendar decides first, then the project's default calendar, then 8 hours.
  double project_hpd = 8.0;
  for (const Project& p : working.projects)
    if (p.id == project_id && p.default_calendar_id)
      if (auto it = hpd.find(*p.default_calendar_id); it != hpd.end()) project_hpd = it->second;
  const std::function<double(const Activity&)> hours_per_day = [&](const Activity& a) {
    if (a.calendar_id)
      if (auto it = hpd.find(*a.calendar_id); it != hpd.end()) return it->second;
    return project_hpd;
  };

  // Kept apart so that the engine's warnings, known only after the join, can still be listed
  // first.
  std::vector<std::string> plan_warnings;
  const CodeIndex codes(working, project_id);
  add_uncertainty(plan, working, project_id, config, hours_per_day, codes, plan_warnings);
  add_risks(plan, config, hours_per_day, codes, plan_warnings);
  std::unordered_map<int64_t, planning::ActivityCosts> costs;
  if (config.cost) costs = planning::activity_cost_map(working, project_id);

  // From here on the network and its dates may be read. The failures are checked first, since
  // either one leaves the deterministic result unfilled.
  if (preparing.joinable()) preparing.join();
  if (prepare_failed) std::rethrow_exception(prepare_failed);
  if (undated) return std::move(*undated);
  // Points into the local optional, so the network must not be rebuilt while the plan is in use.
  plan.network = &*network;
  for (const cpm::CpmWarning& w : deterministic.warnings)
    if (w.severity != "info") warnings.push_back("Engine: " + w.message + " (" + uint_text(w.count) + ")");
  warnings.insert(warnings.end(), plan_warnings.begin(), plan_warnings.end());
  plan.data_date = cpm::datetime_to_minutes(deterministic.data_date);

  // The sensitivity index and the durations each entry starts from.
  std::unordered_map<int64_t, double> base_hours;
  for (const Activity& a : working.activities)
    if (a.project_id == project_id) base_hours[a.id] = a.remaining_duration_hrs;
  const auto sensitivity = index_sensitivity(plan, *network, base_hours);

  if (config.cost) plan.cost = cost_model(plan, working, project_id, *config.cost, costs, base_hours, sensitivity);

  add_milestones(plan, *network, deterministic, warnings);
  plan.group_count = static_cast<uint32_t>(config.rules.size());
  if (options.one_shot_reference) plan.one_shot_schedule = &working;

  // The arrays, then the workers over whole accumulation blocks.
  McArrays arrays;
  // A slot that no worker writes stays NaN and cannot be taken for a real finish at 0.
  arrays.finish.assign(n, std::nan(""));
  // Unlike the finishes, these arrays start uninitialised, so an element has a meaning only where
  // a worker wrote it.
  for (std::size_t k = 0; k < plan.milestone_positions.size(); ++k)
    arrays.milestones.push_back(std::make_unique_for_overwrite<double[]>(n));
  // One byte per iteration lets threads write neighbouring elements without a data race, which
  // packed bits would not.
  arrays.occurred.assign(plan.risks.size(), std::vector<uint8_t>(n, 0));
  if (plan.cost) arrays.cost.assign(n, wire::CostBreakdown{});
  IterationBlocks blocks(n, plan.sensitivity_ids.size());
  auto outcomes = run_workers(plan, threads, blocks, arrays, progress, cancel);
  if (!outcomes) return outcomes.take_error();

  BlockTotals totals = sum_totals(*outcomes, blocks, network->size(), plan.sensitivity_ids.size());
  if (totals.undated > 0)
    warnings.push_back(uint_text(totals.undated) +
                       " iterations could not be dated (a sampled duration out of range) and were left out");

  // Read once after the workers have ended, so the statistics see a single answer even if the flag
  // changes later.
  const bool cancelled = cancel.load();
  // The warnings are moved in here, so anything to be reported must be added before this point.
  StatisticsInput input{plan,
                        arrays,
                        totals,
                        deterministic,
                        working,
                        hours_per_day,
                        config,
                        prepared.stored_schedule,
                        plan.seed,
                        threads,
                        started,
                        cancelled,
                        std::move(warnings)};
  return mc_statistics(std::move(input));
}

}  // namespace norvo::risk
