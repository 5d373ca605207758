/*
 * Estimates how far a turnaround may overrun its window and what that costs. run_turnaround_risk
 * builds the simulation's configuration, runs it and condenses the finish percentiles into hours
 * and losses. Emergent work enters as one risk event per activity in scope with work remaining,
 * general uncertainty as one rule over the whole schedule. The steps add their warnings to one
 * list of the caller's, and a failed run leaves a warning there and gives no result.
 */
#include "norvo/risk/turnaround_risk.hpp"

#include <algorithm>
#include <atomic>

#include "norvo/analytics/hours_per_day.hpp"
#include "norvo/analytics/scope.hpp"
#include "norvo/planning/apply_edits.hpp"
#include "norvo/risk/monte_carlo.hpp"
#include "norvo/risk/turnaround_shifts.hpp"

namespace norvo::risk {

namespace {

// The percentages are of the activity's own remaining days: with 10 days and 10, 20 and 50 % the
// event adds 1 to 5 days, most likely 2. A probability of 30 % becomes 0.3.
wire::RiskInput emergent_event(const Activity& a, const wire::Emergent& emergent, double days) {
  wire::RiskInput risk;
  risk.id = "em-" + a.code;
  risk.code = a.code;
  risk.title = "Emergent work on " + a.code;
  risk.activities = {a.code};
  risk.probability = emergent.probability_pct / 100.0;
  risk.min_days = days * emergent.min_pct / 100.0;
  risk.ml_days = days * emergent.ml_pct / 100.0;
  risk.max_days = days * emergent.max_pct / 100.0;
  risk.dist = wire::Distribution::Triangular;
  return risk;
}

// The engine turns an event's days back into hours at the hours per day of the activity's calendar in
// the schedule it simulates, the plan's edits applied (a shift pattern's calendars included). The days
// are counted there too, so that "+30 %" is 30 % of the activity's working hours under any pattern and
// not three times that on a 24-hour calendar.
std::vector<wire::RiskInput> emergent_events(const Schedule& prepared, int64_t project_id,
                                             const wire::Emergent& emergent,
                                             const std::vector<wire::Edit>& plan_edits) {
  // The edits go to a copy, since the prepared schedule is handed to the simulation unedited with
  // the edits beside it. Without edits no copy is made.
  std::optional<Schedule> planned;
  if (!plan_edits.empty()) {
    planned = prepared;
    planning::apply_edits(*planned, project_id, plan_edits);
  }
  const Schedule& schedule = planned ? *planned : prepared;
  const analytics::HoursPerDayTable hours_per_day = analytics::calendar_hours_per_day(schedule);
  const std::vector<std::size_t> selected =
      analytics::resolve_scope(schedule, project_id, emergent.scope, false, false);
  std::vector<wire::RiskInput> events;
  events.reserve(selected.size());
  for (std::size_t index : selected) {
    const Activity& a = schedule.activities[index];
    double hours = 8.0;
    if (a.calendar_id)
      if (auto it = hours_per_day.find(*a.calendar_id); it != hours_per_day.end()) hours = it->second;
    // 240 remaining hours are 10 days on a 24-hour calendar and 30 at the fallback of 8. An
    // activity with nothing left gets no event.
    const double days = a.remaining_duration_hrs / hours;
    if (days > 0) events.push_back(emergent_event(a, emergent, days));
  }
  return events;
}

}  // namespace

wire::McConfig turnaround_mc_config(const wire::PreparedRun& prepared, int64_t project_id,
                                    const wire::TurnaroundConfig& config, const std::vector<wire::Edit>& plan_edits,
                                    std::vector<std::string>& warnings) {
  wire::McConfig mc;
  mc.iterations = std::clamp(config.iterations, kTurnaroundMinIterations, kTurnaroundMaxIterations);
  mc.seed = config.seed;
  mc.threads = 0;
  if (config.emergent) {
    mc.risks = emergent_events(prepared.engine_schedule, project_id, *config.emergent, plan_edits);
    // Emergent work was asked for but no activity in scope has work left; the run still goes on,
    // without events.
    if (mc.risks.empty()) warnings.emplace_back(kNoEmergentWarning);
  }
  if (config.uncertainty) {
    wire::UncertaintyRule rule;
    rule.id = "u";
    rule.scope.kind = "all";
    rule.dist = wire::Distribution::Triangular;
    rule.min_pct = (*config.uncertainty)[0];
    rule.ml_pct = (*config.uncertainty)[1];
    rule.max_pct = (*config.uncertainty)[2];
    rule.correlation = 0.0;
    rule.enabled = true;
    mc.rules.push_back(std::move(rule));
  }
  // These are the edits emergent_events counted its days under, so that the days turn back into
  // the same hours.
  mc.edits = plan_edits;
  mc.target = config.window_end;
  return mc;
}

wire::TurnaroundRisk condense_turnaround_risk(const wire::McResult& result, const LocalDateTime& window_start,
                                              const std::optional<LocalDateTime>& window_end, double loss_rate,
                                              uint64_t emergent_events, std::vector<std::string>& warnings) {
  const std::vector<LocalDateTime>& p = result.finish.percentiles;
  // An early finish counts as no overrun, not as a negative one that would offset late finishes in
  // the mean. Without a window end nothing is late.
  auto overrun = [&window_end](const LocalDateTime& at) {
    return window_end ? std::max(hours_between(*window_end, at), 0.0) : 0.0;
  };
  wire::TurnaroundRisk risk;
  risk.iterations = result.iterations;
  risk.p10 = p[10];
  risk.p50 = p[50];
  risk.p80 = p[80];
  risk.p90 = p[90];
  risk.p50_hours = hours_between(window_start, p[50]);
  risk.p80_hours = hours_between(window_start, p[80]);
  double sum = 0.0;
  // The mean over the evenly spaced percentiles stands for the mean over the iterations: if 20 of
  // 101 are 10 hours late and the rest on time, the expected overrun is 200 / 101, about 2 hours.
  for (const auto& at : p) sum += overrun(at);
  risk.expected_overrun_hours = sum / static_cast<double>(p.size());
  risk.expected_loss = risk.expected_overrun_hours * loss_rate;
  risk.p80_loss = overrun(p[80]) * loss_rate;
  risk.on_time_pct = window_end ? result.target_confidence_pct : std::nullopt;
  risk.percentiles = p;
  risk.emergent_activities = emergent_events;
  risk.converged = result.converged;
  // rfind at position 0 tests only the start of the text, so warnings about single risks, such as
  // "Risk R-1: ...", are dropped and the others passed on.
  for (const auto& w : result.warnings)
    if (w.rfind("Risk ", 0) != 0) warnings.push_back(w);
  return risk;
}

std::optional<wire::TurnaroundRisk> run_turnaround_risk(
    const wire::PreparedRun& prepared, int64_t project_id, const wire::TurnaroundConfig& config,
    const LocalDateTime& window_start, const std::optional<LocalDateTime>& window_end, double loss_rate,
    const std::vector<wire::Edit>& plan_edits, std::vector<std::string>& warnings, const std::atomic<bool>& cancel) {
  const wire::McConfig mc = turnaround_mc_config(prepared, project_id, config, plan_edits, warnings);
  std::atomic<uint64_t> progress{0};
  auto run = run_monte_carlo(prepared, project_id, mc, progress, cancel);
  if (!run) {
    warnings.push_back("Risk simulation failed: " + run.error().text());
    return std::nullopt;
  }
  // condense_turnaround_risk indexes up to p[90] without a check of its own, so the full list, 0
  // to 100, is required first.
  if (run->finish.percentiles.size() < 101) {
    warnings.emplace_back("Risk simulation failed: the simulation gave no finish percentiles");
    return std::nullopt;
  }
  return condense_turnaround_risk(*run, window_start, window_end, loss_rate, mc.risks.size(), warnings);
}

}  // namespace norvo::risk
