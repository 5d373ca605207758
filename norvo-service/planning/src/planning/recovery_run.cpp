/*
 * Tries several ways of pulling a project back to a target date and ranks them. The caller's own
 * edits are run first as the base scenario, whose finish is what recovered days are counted from.
 * Each strategy is then drafted as a list of further edits and run as a scenario on top of the
 * base edits, so its finish comes from that run and not from the draft's own estimate. The
 * combined Saturday and compression strategy needs the overtime step before it, both for the plan
 * and for its measured result. Ranking comes last, and the first failing step ends the whole run
 * with its error.
 */
#include "norvo/planning/recovery_run.hpp"
#include "norvo/model/schedule_queries.hpp"

#include <algorithm>
#include <chrono>

#include "norvo/planning/compression_run.hpp"
#include "norvo/planning/optimise_helpers.hpp"
#include "norvo/planning/overtime_calendars.hpp"
#include "norvo/planning/scenario_run.hpp"
#include "norvo/text/number.hpp"

namespace norvo::planning {

namespace {

std::string whole(double value) {
  std::string out;
  append_fixed_decimals(out, value, 0);
  return out;
}

// True for edits that touch relationships. Their count is a tie-break in the ranking, which
// prefers plans that leave more of the network's logic alone.
bool is_logic(const wire::Edit& e) {
  return std::holds_alternative<wire::AddRelationshipEdit>(e.op) ||
         std::holds_alternative<wire::DeleteRelationshipEdit>(e.op) ||
         std::holds_alternative<wire::ModifyRelationshipEdit>(e.op);
}

// A strategy before it is measured. `edits` holds only what the strategy adds, because measure()
// puts the base edits in front; `cost` means little while `cost_known` is false.
struct Draft {
  std::string id, name, description;
  std::vector<wire::Edit> edits;
  double cost = 0.0;
  bool cost_known = false;
  std::vector<std::string> notes;
};

}  // namespace

// The reason for stopping comes first, then the compression's warnings in their own order. It
// stands outside the unnamed namespaces on both sides and so has external linkage.
std::vector<std::string> recovery_stop_note(const wire::CompressionResult& compression) {
  std::vector<std::string> notes{"Stopped: " + compression.stop_reason};
  notes.insert(notes.end(), compression.warnings.begin(), compression.warnings.end());
  return notes;
}

namespace {

// One recovery run: its inputs, the base it measures against and the strategies measured so far.
struct RecoveryRun {
  // The reference members point at the arguments and the result of run_recovery, so this struct
  // must not outlive that call.
  const wire::PreparedRun& prepared;
  int64_t project_id;
  const wire::RecoveryConfig& config;
  const std::string& base_label;
  const std::vector<wire::Edit>& base_edits;
  wire::RecoveryResult& out;
  std::vector<wire::RecoveryStrategy> strategies;
};

// A draft measured as a scenario of the base edits and its own.
Result<wire::RecoveryStrategy> measure(const RecoveryRun& run, Draft d) {
  // The base edits go first because the strategy's edits were worked out on top of them.
  std::vector<wire::Edit> all = run.base_edits;
  all.insert(all.end(), d.edits.begin(), d.edits.end());
  auto scenario = run_scenario(run.prepared, run.project_id, all, run.base_label, d.name);
  if (!scenario) return scenario.take_error();
  wire::RecoveryStrategy s;
  s.id = std::move(d.id);
  s.name = std::move(d.name);
  s.description = std::move(d.description);
  s.notes = std::move(d.notes);
  // An edit that could not be applied does not fail the strategy. It is still measured with what
  // did apply, and the note tells the reader what is missing.
  for (const auto& outcome : scenario->outcomes)
    if (!outcome.ok) s.notes.push_back("Not applied: " + outcome.message);
  s.finish = scenario->scenario_finish;
  s.critical = scenario->scenario_critical;
  s.milestones = std::move(scenario->milestones);
  // Counted from the strategy's finish to the base finish: 20 June against 30 June is 10 days, and
  // a strategy that finishes later than the base comes out negative. If either finish is missing
  // the value is 0.
  s.days_recovered = s.finish && run.out.base_finish ? days_between(s.finish, run.out.base_finish).value_or(0.0) : 0.0;
  // Finishing exactly on the target counts as met; having no finish does not.
  s.met = s.finish && *s.finish <= run.config.target;
  s.cost = d.cost;
  s.cost_known = d.cost_known;
  // Stays empty when no budget is set, which the ranking reads as within budget.
  if (run.config.budget) s.within_budget = s.cost <= *run.config.budget;
  s.changes = d.edits.size();
  // Both counts must be taken before the edits are moved out on the next step.
  s.logic_changes = static_cast<uint64_t>(std::count_if(d.edits.begin(), d.edits.end(), is_logic));
  s.edits = std::move(d.edits);
  return s;
}

// On failure nothing is stored, and the error passes up to end the run.
Status add(RecoveryRun& run, Draft d) {
  auto s = measure(run, std::move(d));
  if (!s) return s.take_error();
  run.strategies.push_back(std::move(*s));
  return ok_status();
}

// The compression toward the target from the given edits.
Result<wire::CompressionResult> compress(const RecoveryRun& run, bool crash, bool fast_track,
                                         std::vector<wire::Edit> edits) {
  // Starts from a copy of the configured settings, so percentage caps and prices carry over. The
  // target date replaces any wish for a number of days, and the flags select the method for this
  // one strategy.
  wire::CompressionConfig c = run.config.compression;
  c.target = run.config.target;
  c.days_to_save.reset();
  c.crash = crash;
  c.fast_track = fast_track;
  c.edits = std::move(edits);
  return run_compression(run.prepared, run.project_id, c, run.base_label);
}

Result<Draft> compression_draft(const RecoveryRun& run, const char* id, const char* name, std::string description,
                                bool crash, bool fast_track) {
  // Each compression starts again from the base edits. The edits that come back are treated as
  // additions only, since measure() adds the base edits itself.
  auto c = compress(run, crash, fast_track, run.base_edits);
  if (!c) return c.take_error();
  Draft d{id, name, std::move(description), std::move(c->edits), c->direct_cost, true, recovery_stop_note(*c)};
  // Crashing has a real price only if the schedule has cost data or a crash cost per day is
  // configured. A pure fast-track keeps its cost marked as known.
  if (crash) d.cost_known = c->cost_data || run.config.compression.crash_cost_per_day > 0.0;
  return d;
}

// Crashing, fast-tracking and both, as the compression settings ask.
Status add_compression_strategies(RecoveryRun& run) {
  const wire::CompressionConfig& cc = run.config.compression;
  if (cc.crash) {
    auto d = compression_draft(run, "crash", "Crash critical activities",
                               "Shorten critical activities by up to " + whole(cc.max_crash_pct) +
                                   "% (overtime / extra crew at +" + whole(cc.crash_premium_pct) + "% labour cost)",
                               true, false);
    if (!d) return d.take_error();
    if (Status st = add(run, std::move(*d)); !st) return st;
  }
  if (cc.fast_track) {
    auto d = compression_draft(
        run, "fast-track", "Fast-track critical sequences",
        "Overlap critical finish-to-start work by up to " + whole(cc.max_overlap_pct) + "% (FS \u2192 SS with lag)",
        false, true);
    if (!d) return d.take_error();
    d->notes.push_back("Fast-tracking adds rework and coordination risk \u2014 review each overlap");
    if (Status st = add(run, std::move(*d)); !st) return st;
  }
  // This is a fresh compression with both methods open at each step, not the two plans above
  // joined together, so its edits can differ from both.
  if (cc.crash && cc.fast_track) {
    auto d = compression_draft(run, "crash-fast-track", "Crash + fast-track",
                               "Cheapest mix of crashing and overlapping, step by step", true, true);
    if (!d) return d.take_error();
    if (Status st = add(run, std::move(*d)); !st) return st;
  }
  return ok_status();
}

// Saturday working and ten-hour days on critical work; the Saturday plan, when it changed anything.
Result<std::optional<OvertimePlan>> add_overtime_strategies(RecoveryRun& run) {
  const wire::RecoveryConfig& config = run.config;
  // Calendar copies take ids below every calendar the schedule or the base edits already use.
  const int64_t first_id = first_overtime_calendar_id(run.prepared.engine_schedule, run.base_edits);
  std::optional<OvertimePlan> six_day;
  if (config.six_day) {
    OvertimePlan plan = overtime_calendar_edits(run.prepared.engine_schedule, run.project_id,
                                                config.overtime_premium_pct, add_saturday_week, "+ Saturday", first_id);
    // An empty plan means there was nothing to move to a Saturday calendar. The strategy is then
    // left out, and the empty return value also switches off the combined strategy later.
    if (!plan.edits.empty()) {
      // Kept as a copy because the combined strategy needs the plan's edits, cost and notes after
      // this function returns.
      six_day = plan;
      if (Status st = add(
              run, Draft{"six-day", "Saturday working on critical work",
                         "Critical activities move to copies of their calendars with Saturday added (overtime at +" +
                             whole(config.overtime_premium_pct) + "%)",
                         plan.edits, plan.cost, plan.cost_known, plan.notes});
          !st)
        return st.take_error();
    }
  }
  if (config.ten_hour) {
    // Reusing the same first id as the Saturday plan causes no clash, because the two plans are
    // measured in separate scenarios and are not combined.
    OvertimePlan plan = overtime_calendar_edits(run.prepared.engine_schedule, run.project_id,
                                                config.overtime_premium_pct, extend_days_week, "10h days", first_id);
    if (!plan.edits.empty())
      if (Status st = add(run, Draft{"ten-hour", "Extended 10-hour days on critical work",
                                     "Two extra hours per work day for critical activities (overtime at +" +
                                         whole(config.overtime_premium_pct) + "%)",
                                     plan.edits, plan.cost, plan.cost_known, plan.notes});
          !st)
        return st.take_error();
  }
  return six_day;
}

Status add_productivity_strategy(RecoveryRun& run) {
  const double gain_pct = run.config.productivity_gain_pct;
  // Written as a negated comparison so that NaN is turned away along with zero and negative gains.
  if (!(gain_pct > 0.0)) return ok_status();
  wire::ProductivityFactor gain;
  gain.id = "gain";
  gain.label = "Critical work";
  gain.scope.kind = "critical";
  // A gain of 10% becomes a factor of 110.
  gain.factor_pct = 100.0 + gain_pct;
  return add(run, Draft{"productivity",
                        "Productivity +" + whole(gain_pct) + "% on critical work",
                        "Better methods, supervision or crew mix on critical activities",
                        collect_factor_edits({gain}),
                        0.0,
                        false,
                        {"Cost of achieving the productivity gain is not estimated"}});
}

// When Saturday working alone misses the target: Saturday working, then compression for the rest.
Status add_six_day_compression(RecoveryRun& run, const std::optional<OvertimePlan>& six_day) {
  const wire::CompressionConfig& cc = run.config.compression;
  if (!run.config.six_day || !(cc.crash || cc.fast_track) || !six_day) return ok_status();
  const wire::RecoveryStrategy* six_day_strategy = nullptr;
  // The pointer leads into run.strategies and is good only until the next add(), whose push_back
  // may move the elements. It is read here and not used again after that.
  for (const auto& s : run.strategies)
    if (s.id == "six-day") six_day_strategy = &s;
  // If Saturday working meets the target by itself, compressing further would only add cost and
  // changes.
  if (!six_day_strategy || six_day_strategy->met) return ok_status();
  // The compression has to see the Saturday calendars already in place, so that it looks only for
  // the time still missing.
  std::vector<wire::Edit> start = run.base_edits;
  start.insert(start.end(), six_day->edits.begin(), six_day->edits.end());
  auto c = compress(run, cc.crash, cc.fast_track, start);
  if (!c) return c.take_error();
  Draft d{"six-day-compress",
          "Saturday working + compression",
          "Saturday working on critical work, then crash / fast-track what is still missing",
          six_day->edits,
          round2(six_day->cost + c->direct_cost),
          six_day->cost_known || c->cost_data,
          recovery_stop_note(*c)};
  // The order follows how the edits were worked out: Saturday first, then the compression that was
  // built on it.
  d.edits.insert(d.edits.end(), c->edits.begin(), c->edits.end());
  d.notes.insert(d.notes.end(), six_day->notes.begin(), six_day->notes.end());
  return add(run, std::move(d));
}

// Those that meet the target first, then those within budget; met ones by cost, the others by days
// recovered; then fewer logic changes, then fewer changes. Ranks from 1.
void rank_strategies(std::vector<wire::RecoveryStrategy>& strategies) {
  std::stable_sort(strategies.begin(), strategies.end(),
                   [](const wire::RecoveryStrategy& a, const wire::RecoveryStrategy& b) {
                     // For example, a strategy that misses the target by a day ranks below each
                     // one that meets it, however cheap it is. Of two that meet it within budget,
                     // one at 3000 comes before one at 5000.
                     if (a.met != b.met) return a.met;
                     const bool a_ok = a.within_budget.value_or(true), b_ok = b.within_budget.value_or(true);
                     if (a_ok != b_ok) return a_ok;
                     if (a.met) {
                       // Asking in both directions separates "greater" from "equal", so only true
                       // ties go on to the change counts and the order stays consistent for the
                       // sort.
                       if (finite_first_less(a.cost, b.cost)) return true;
                       if (finite_first_less(b.cost, a.cost)) return false;
                     } else {
                       if (finite_first_less(a.days_recovered, b.days_recovered, true)) return true;
                       if (finite_first_less(b.days_recovered, a.days_recovered, true)) return false;
                     }
                     if (a.logic_changes != b.logic_changes) return a.logic_changes < b.logic_changes;
                     return a.changes < b.changes;
                   });
  for (size_t i = 0; i < strategies.size(); ++i) strategies[i].rank = i + 1;
}

}  // namespace

Result<wire::RecoveryResult> run_recovery(const wire::PreparedRun& prepared, int64_t project_id,
                                          const wire::RecoveryConfig& config, const std::string& base_label) {
  const auto started = std::chrono::steady_clock::now();
  const std::vector<wire::Edit>& base_edits = config.compression.edits;
  auto base = run_scenario(prepared, project_id, base_edits, base_label, "Base");
  if (!base) return base.take_error();
  wire::RecoveryResult out;
  out.target = config.target;
  out.base_finish = base->scenario_finish;
  out.engine_matches_p6 = base->engine_matches_p6;
  if (const Project* p = find_project(prepared.stored_schedule, project_id)) out.p6_finish = p->scheduled_end;
  // With a target of 1 June and a base finish of 11 June this is 10. It is 0 when the base already
  // meets the target or has no finish, and the strategies are still run in that case.
  out.days_needed = std::max(0.0, days_between(config.target, out.base_finish).value_or(0.0));

  // `out` is bound by reference and its base_finish must already be set here, because every
  // measurement reads it.
  RecoveryRun run{prepared, project_id, config, base_label, base_edits, out, {}};
  if (Status st = add_compression_strategies(run); !st) return st.take_error();
  auto six_day = add_overtime_strategies(run);
  if (!six_day) return six_day.take_error();
  if (Status st = add_productivity_strategy(run); !st) return st.take_error();
  if (Status st = add_six_day_compression(run, *six_day); !st) return st.take_error();

  rank_strategies(run.strategies);
  out.strategies = std::move(run.strategies);
  out.elapsed_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  return out;
}

}  // namespace norvo::planning
