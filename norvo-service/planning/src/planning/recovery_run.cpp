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

bool is_logic(const wire::Edit& e) {
  return std::holds_alternative<wire::AddRelationshipEdit>(e.op) ||
         std::holds_alternative<wire::DeleteRelationshipEdit>(e.op) ||
         std::holds_alternative<wire::ModifyRelationshipEdit>(e.op);
}

struct Draft {
  std::string id, name, description;
  std::vector<wire::Edit> edits;
  double cost = 0.0;
  bool cost_known = false;
  std::vector<std::string> notes;
};

}  // namespace

std::vector<std::string> recovery_stop_note(const wire::CompressionResult& compression) {
  std::vector<std::string> notes{"Stopped: " + compression.stop_reason};
  notes.insert(notes.end(), compression.warnings.begin(), compression.warnings.end());
  return notes;
}

Result<wire::RecoveryResult> run_recovery(const base::PreparedRun& prepared, int64_t project_id,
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
  out.days_needed = std::max(0.0, days_between(config.target, out.base_finish).value_or(0.0));

  auto measure = [&](Draft d) -> Result<wire::RecoveryStrategy> {
    std::vector<wire::Edit> all = base_edits;
    all.insert(all.end(), d.edits.begin(), d.edits.end());
    auto scenario = run_scenario(prepared, project_id, all, base_label, d.name);
    if (!scenario) return scenario.take_error();
    wire::RecoveryStrategy s;
    s.id = std::move(d.id);
    s.name = std::move(d.name);
    s.description = std::move(d.description);
    s.notes = std::move(d.notes);
    for (const auto& outcome : scenario->outcomes)
      if (!outcome.ok) s.notes.push_back("Not applied: " + outcome.message);
    s.finish = scenario->scenario_finish;
    s.critical = scenario->scenario_critical;
    s.milestones = std::move(scenario->milestones);
    s.days_recovered = s.finish && out.base_finish ? days_between(s.finish, out.base_finish).value_or(0.0) : 0.0;
    s.met = s.finish && *s.finish <= config.target;
    s.cost = d.cost;
    s.cost_known = d.cost_known;
    if (config.budget) s.within_budget = s.cost <= *config.budget;
    s.changes = d.edits.size();
    s.logic_changes = static_cast<uint64_t>(std::count_if(d.edits.begin(), d.edits.end(), is_logic));
    s.edits = std::move(d.edits);
    return s;
  };
  auto compress = [&](bool crash, bool fast_track, std::vector<wire::Edit> edits) {
    wire::CompressionConfig c = config.compression;
    c.target = config.target;
    c.days_to_save.reset();
    c.crash = crash;
    c.fast_track = fast_track;
    c.edits = std::move(edits);
    return run_compression(prepared, project_id, c, base_label);
  };
  const auto& cc = config.compression;
  const bool crash_cost_set = cc.crash_cost_per_day > 0.0;
  std::vector<wire::RecoveryStrategy> strategies;
  auto add = [&](Draft d) -> Status {
    auto s = measure(std::move(d));
    if (!s) return s.take_error();
    strategies.push_back(std::move(*s));
    return ok_status();
  };
  auto compression_draft = [&](const char* id, const char* name, std::string description, bool crash,
                               bool fast_track) -> Result<Draft> {
    auto c = compress(crash, fast_track, base_edits);
    if (!c) return c.take_error();
    Draft d{id, name, std::move(description), std::move(c->edits), c->direct_cost, true, recovery_stop_note(*c)};
    if (crash) d.cost_known = c->cost_data || crash_cost_set;
    return d;
  };

  if (cc.crash) {
    auto d = compression_draft("crash", "Crash critical activities",
                               "Shorten critical activities by up to " + whole(cc.max_crash_pct) +
                                   "% (overtime / extra crew at +" + whole(cc.crash_premium_pct) + "% labour cost)",
                               true, false);
    if (!d) return d.take_error();
    if (Status st = add(std::move(*d)); !st) return st.take_error();
  }
  if (cc.fast_track) {
    auto d = compression_draft(
        "fast-track", "Fast-track critical sequences",
        "Overlap critical finish-to-start work by up to " + whole(cc.max_overlap_pct) + "% (FS \u2192 SS with lag)",
        false, true);
    if (!d) return d.take_error();
    d->notes.push_back("Fast-tracking adds rework and coordination risk \u2014 review each overlap");
    if (Status st = add(std::move(*d)); !st) return st.take_error();
  }
  if (cc.crash && cc.fast_track) {
    auto d = compression_draft("crash-fast-track", "Crash + fast-track",
                               "Cheapest mix of crashing and overlapping, step by step", true, true);
    if (!d) return d.take_error();
    if (Status st = add(std::move(*d)); !st) return st.take_error();
  }
  // Calendar copies take ids below every calendar the schedule or the base edits already use.
  const int64_t first_id = first_overtime_calendar_id(prepared.engine_schedule, base_edits);
  std::optional<OvertimePlan> six_day;
  const wire::RecoveryStrategy* six_day_strategy = nullptr;
  if (config.six_day) {
    OvertimePlan plan = overtime_calendar_edits(prepared.engine_schedule, project_id, config.overtime_premium_pct,
                                                add_saturday_week, "+ Saturday", first_id);
    if (!plan.edits.empty()) {
      six_day = plan;
      if (Status st =
              add(Draft{"six-day", "Saturday working on critical work",
                        "Critical activities move to copies of their calendars with Saturday added (overtime at +" +
                            whole(config.overtime_premium_pct) + "%)",
                        plan.edits, plan.cost, plan.cost_known, plan.notes});
          !st)
        return st.take_error();
    }
  }
  if (config.ten_hour) {
    OvertimePlan plan = overtime_calendar_edits(prepared.engine_schedule, project_id, config.overtime_premium_pct,
                                                extend_days_week, "10h days", first_id);
    if (!plan.edits.empty())
      if (Status st = add(Draft{"ten-hour", "Extended 10-hour days on critical work",
                                "Two extra hours per work day for critical activities (overtime at +" +
                                    whole(config.overtime_premium_pct) + "%)",
                                plan.edits, plan.cost, plan.cost_known, plan.notes});
          !st)
        return st.take_error();
  }
  if (config.productivity_gain_pct > 0.0) {
    wire::ProductivityFactor gain;
    gain.id = "gain";
    gain.label = "Critical work";
    gain.scope.kind = "critical";
    gain.factor_pct = 100.0 + config.productivity_gain_pct;
    if (Status st = add(Draft{"productivity",
                              "Productivity +" + whole(config.productivity_gain_pct) + "% on critical work",
                              "Better methods, supervision or crew mix on critical activities",
                              collect_factor_edits({gain}),
                              0.0,
                              false,
                              {"Cost of achieving the productivity gain is not estimated"}});
        !st)
      return st.take_error();
  }
  for (const auto& s : strategies)
    if (s.id == "six-day") six_day_strategy = &s;
  if (config.six_day && (cc.crash || cc.fast_track) && six_day && six_day_strategy && !six_day_strategy->met) {
    std::vector<wire::Edit> start = base_edits;
    start.insert(start.end(), six_day->edits.begin(), six_day->edits.end());
    auto c = compress(cc.crash, cc.fast_track, start);
    if (!c) return c.take_error();
    Draft d{"six-day-compress",
            "Saturday working + compression",
            "Saturday working on critical work, then crash / fast-track what is still missing",
            six_day->edits,
            round2(six_day->cost + c->direct_cost),
            six_day->cost_known || c->cost_data,
            recovery_stop_note(*c)};
    d.edits.insert(d.edits.end(), c->edits.begin(), c->edits.end());
    d.notes.insert(d.notes.end(), six_day->notes.begin(), six_day->notes.end());
    if (Status st = add(std::move(d)); !st) return st.take_error();
  }

  std::stable_sort(strategies.begin(), strategies.end(),
                   [](const wire::RecoveryStrategy& a, const wire::RecoveryStrategy& b) {
                     if (a.met != b.met) return a.met;
                     const bool a_ok = a.within_budget.value_or(true), b_ok = b.within_budget.value_or(true);
                     if (a_ok != b_ok) return a_ok;
                     if (a.met) {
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
  out.strategies = std::move(strategies);
  out.elapsed_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  return out;
}

}  // namespace norvo::planning
