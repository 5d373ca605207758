// The two health checks that run the scheduling engine: circular logic and the critical path test.
#include <string>
#include <unordered_map>

#include "analytics/health_context.hpp"
#include "norvo/analytics/health_catalogue.hpp"
#include "norvo/cpm/calendar.hpp"
#include "norvo/cpm/lib.hpp"
#include "norvo/cpm/reconcile.hpp"
#include "norvo/text/number.hpp"

namespace norvo::analytics {

namespace {

using K = HealthCheckKey;

const Calendar* find_calendar(const Schedule& schedule, const std::optional<int64_t>& id) {
  if (!id) return nullptr;
  for (const Calendar& c : schedule.calendars)
    if (c.id == *id) return &c;
  return nullptr;
}

// The calendar the engine schedules the activity on: its own, else the project's default, else the
// continuous calendar.
cpm::WorkCalendar engine_calendar_of(const HealthContext& ctx, const Activity& activity) {
  const Calendar* cal = find_calendar(ctx.schedule, activity.calendar_id);
  if (!cal) cal = find_calendar(ctx.schedule, ctx.project.default_calendar_id);
  return cal ? cpm::work_calendar_from(*cal, false) : cpm::continuous_calendar();
}

void circular_logic_check(const HealthContext& ctx, const cpm::CpmResult& result, std::vector<HealthCheck>& out) {
  Details looped;
  for (const cpm::CpmWarning& w : result.warnings) {
    if (w.code != "CIRCULAR_LOGIC") continue;
    for (int64_t id : w.sample_activity_ids) put_reason(looped, id, "in or downstream of a relationship loop");
    break;
  }
  const bool none = looped.empty();
  push_health_check(out, health_check_info(K::CircularLogic), std::move(looped), ctx.assessed.size(), std::nullopt,
                    "none", none, std::nullopt);
}

// The first incomplete longest-path activity with remaining work, by engine early start (none first),
// ties in schedule order.
std::optional<uint32_t> delay_candidate(const HealthContext& ctx, const cpm::CpmResult& result) {
  if (result.activities.empty()) return std::nullopt;
  std::unordered_map<int64_t, const cpm::CpmActivityResult*> by_id;
  by_id.reserve(result.activities.size());
  for (const cpm::CpmActivityResult& r : result.activities) by_id.try_emplace(r.activity_id, &r);
  const Activity* best = nullptr;
  const cpm::CpmActivityResult* best_result = nullptr;
  uint32_t best_pos = 0;
  for (uint32_t pos : ctx.incomplete) {
    const Activity* a = &ctx.at(pos);
    if (is_milestone(a->kind) || !(a->remaining_duration_hrs > 0)) continue;
    auto it = by_id.find(a->id);
    if (it == by_id.end() || !it->second->on_longest_path) continue;
    const cpm::CpmActivityResult* r = it->second;
    if (best && !(r->early_start < best_result->early_start)) continue;  // an absent start is the earliest
    best = a;
    best_result = r;
    best_pos = pos;
  }
  return best ? std::optional<uint32_t>(best_pos) : std::nullopt;
}

std::string engine_note(const std::string& verdict) {
  if (verdict == "pass") return "Run on the Norvo CPM engine, which matches P6 on this project.";
  return "Run on the Norvo CPM engine; engine validation for this project is '" + verdict +
         "', so treat the result as indicative.";
}

CriticalPathTest critical_path_test(const HealthContext& ctx, const cpm::ReconcileOutcome& validation,
                                    std::vector<HealthCheck>& out) {
  const double delay = ctx.thresholds.critical_path_test_delay_days;
  CriticalPathTest test;
  test.delay_days = delay;
  test.finish_before = validation.result.project_finish;
  test.engine_verdict = validation.report.verdict;
  test.engine_note = validation.report.note;

  Details flagged;
  const std::optional<uint32_t> candidate_pos = delay_candidate(ctx, validation.result);
  const Activity* candidate = candidate_pos ? &ctx.at(*candidate_pos) : nullptr;
  const std::optional<cpm::CpmOptions> options = cpm::cpm_options_for_project(ctx.schedule, ctx.project.id);
  if (candidate) {
    test.activity_id = candidate->id;
    test.activity_code = candidate->code;
  }
  if (candidate && options) {
    const double hpd = ctx.hours[*candidate_pos];
    const cpm::DurationOverrides delayed{{candidate->id, candidate->remaining_duration_hrs + delay * hpd}};
    // A delayed run that cannot be dated leaves the test unjudged.
    if (auto run = cpm::schedule_project(ctx.schedule, ctx.project.id, *options, &delayed); run.ok()) {
      test.finish_after = run->project_finish;
      if (test.finish_before && test.finish_after) {
        const cpm::WorkCalendar cal = engine_calendar_of(ctx, *candidate);
        const int64_t minutes = cpm::working_minutes_between(cal, cpm::datetime_to_minutes(*test.finish_before),
                                                             cpm::datetime_to_minutes(*test.finish_after));
        const double slip = static_cast<double>(minutes) / 60.0 / hpd;
        test.slip_days = slip;
        test.passed = slip + 1.0 / hpd + 1e-6 >= delay;
        if (!*test.passed) {
          std::string reason = "delayed ";
          append_fixed_decimals(reason, delay, 0);
          reason += "d, project finish moved ";
          append_fixed_decimals(reason, slip, 1);
          reason += 'd';
          put_reason(flagged, candidate->id, std::move(reason));
        }
      }
    }
  }
  std::string threshold = "slip \u2265 ";
  append_fixed_decimals(threshold, delay, 0);
  threshold += " days";
  push_health_check(out, health_check_info(K::CriticalPathTest), std::move(flagged), 1, test.slip_days,
                    std::move(threshold), test.passed, engine_note(test.engine_verdict));
  return test;
}

}  // namespace

std::optional<CriticalPathTest> run_engine_health_checks(const HealthContext& ctx, std::vector<HealthCheck>& checks) {
  // A validation run that cannot schedule the project, or cannot date it, drops both checks.
  auto validation = cpm::reconcile_project(ctx.schedule, ctx.project.id);
  if (!validation.ok() || !*validation) return std::nullopt;
  const cpm::ReconcileOutcome& run = **validation;
  circular_logic_check(ctx, run.result, checks);
  return critical_path_test(ctx, run, checks);
}

}  // namespace norvo::analytics
