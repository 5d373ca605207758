// The two health checks that run the scheduling engine: circular logic and the critical path test.
#include <chrono>
#include <string>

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
  std::vector<int64_t> ids;
  ids.reserve(result.activities.size());
  for (const cpm::CpmActivityResult& r : result.activities) ids.push_back(r.activity_id);
  FirstPositionIndex by_id;  // of two equal ids the first result
  by_id.build(ids);
  const Activity* best = nullptr;
  const cpm::CpmActivityResult* best_result = nullptr;
  uint32_t best_pos = 0;
  for (uint32_t pos : ctx.incomplete) {
    const Activity* a = &ctx.at(pos);
    if (is_milestone(a->kind) || !(a->remaining_duration_hrs > 0)) continue;
    const std::optional<uint32_t> at = by_id.find(a->id);
    if (!at || !result.activities[*at].on_longest_path) continue;
    const cpm::CpmActivityResult* r = &result.activities[*at];
    if (best && !(r->early_start < best_result->early_start)) continue;  // an absent start is the earliest
    best = a;
    best_result = r;
    best_pos = pos;
  }
  return best ? std::optional<uint32_t>(best_pos) : std::nullopt;
}

// The validation run: a network prepared once, its first pass and the comparison with P6's dates. The
// critical path test re-dates the same network.
struct EngineRun {
  cpm::CpmNetwork network;
  std::vector<int64_t> durations;  // as prepared
  cpm::CpmPass pass;
  cpm::CpmResult result;
  cpm::ReconcileReport report;

  explicit EngineRun(cpm::CpmNetwork prepared)
      : network(std::move(prepared)), durations(network.durations()), pass(network) {}
};

std::string engine_note(const std::string& verdict) {
  if (verdict == "pass") return "Run on the Norvo CPM engine, which matches P6 on this project.";
  return "Run on the Norvo CPM engine; engine validation for this project is '" + verdict +
         "', so treat the result as indicative.";
}

CriticalPathTest critical_path_test(const HealthContext& ctx, EngineRun& validation, std::vector<HealthCheck>& out) {
  const double delay = ctx.thresholds.critical_path_test_delay_days;
  CriticalPathTest test;
  test.delay_days = delay;
  test.finish_before = validation.result.project_finish;
  test.engine_verdict = validation.report.verdict;
  test.engine_note = validation.report.note;

  Details flagged;
  const std::optional<uint32_t> candidate_pos = delay_candidate(ctx, validation.result);
  const Activity* candidate = candidate_pos ? &ctx.at(*candidate_pos) : nullptr;
  if (candidate) {
    test.activity_id = candidate->id;
    test.activity_code = candidate->code;
    const double hpd = ctx.hours[*candidate_pos];
    // The network re-dated with the candidate's remaining duration delayed (every activity of its id).
    const cpm::CpmNetwork& net = validation.network;
    std::vector<int64_t>& durations = validation.durations;
    const double delayed_hrs = candidate->remaining_duration_hrs + delay * hpd;
    for (uint32_t p = 0; p < net.size(); ++p)
      if (net.activities[p].id == candidate->id) durations[p] = net.duration_minutes(p, delayed_hrs);
    // A delayed run that cannot be dated leaves the test unjudged.
    if (cpm::run_pass(net, durations, validation.pass).ok()) {
      if (!net.order.empty()) test.finish_after = cpm::minutes_to_datetime(validation.pass.project_finish());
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
  const std::optional<cpm::CpmOptions> options = cpm::cpm_options_for_project(ctx.schedule, ctx.project.id);
  if (!options) return std::nullopt;
  const auto started = std::chrono::steady_clock::now();
  EngineRun run(cpm::prepare_network(ctx.schedule, ctx.project.id, *options));
  if (!cpm::run_pass(run.network, run.durations, run.pass).ok()) return std::nullopt;
  const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - started;
  run.result = cpm::pass_result(run.network, run.pass, elapsed.count());
  Result<cpm::ReconcileReport> report = cpm::reconcile_result(ctx.schedule, *options, run.result);
  if (!report) return std::nullopt;
  run.report = std::move(report).value();
  circular_logic_check(ctx, run.result, checks);
  return critical_path_test(ctx, run, checks);
}

}  // namespace norvo::analytics
