// Earned value and earned schedule of one project against a baseline, across its loaded updates.
#include "norvo/planning/progress_forecast.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "norvo/analytics/p6_dates.hpp"
#include "norvo/analytics/planned_value.hpp"
#include "norvo/analytics/scope.hpp"
#include "norvo/model/schedule_queries.hpp"
#include "norvo/planning/activity_costs.hpp"
#include "norvo/planning/productivity_run.hpp"
#include "norvo/text/datetime.hpp"
#include "norvo/text/datetime_span.hpp"

namespace norvo::planning {

using namespace analytics;

namespace {

// Sixty halvings cover 2^60 ns, about 36 years, so a baseline window up to that length is narrowed
// to a single nanosecond.
constexpr int kBisectionSteps = 60;
// Caps the monthly curves at twenty years, so one stray far-off date cannot make them grow without
// bound.
constexpr size_t kMaxMonths = 240;
constexpr const char* kHoursNote =
    "The baseline has no budgeted cost: progress is weighted by original duration hours, and cost indices (CPI, "
    "EAC) are not available.";
constexpr const char* kOneUpdateNote =
    "Only one update of this project is loaded. Import earlier XERs (or keep refreshing from P6 into new versions) "
    "to see trends and forecast accuracy.";

// At nanosecond scale a signed 64-bit count runs out about 292 years from 1970; 128 bits leave
// room for any schedule year and for the sums in the bisection.
__extension__ using Nanos = __int128;

// Nanoseconds since 1970 and back; the baseline window's dates are ordinary schedule dates.
Nanos to_nanos(const LocalDateTime& t) {
  const Nanos seconds =
      Nanos(days_from_civil(t.year, t.month, t.day)) * 86400 + Nanos(t.hour) * 3600 + Nanos(t.minute) * 60 + t.second;
  return seconds * 1'000'000'000 + t.nanosecond;
}

LocalDateTime from_nanos(Nanos ns) {
  const Nanos per_day = Nanos(86400) * 1'000'000'000;
  Nanos days = ns / per_day;
  Nanos rest = ns % per_day;
  // Division truncates toward zero, so an instant before 1970 leaves a negative rest. Borrowing
  // one day repairs it: -1 ns becomes day -1 with 86399999999999 ns, that is 1969-12-31
  // 23:59:59.999999999.
  if (rest < 0) {
    rest += per_day;
    --days;
  }
  const LocalDate d = civil_from_days(static_cast<int64_t>(days));
  const int64_t secs = static_cast<int64_t>(rest / 1'000'000'000);
  return LocalDateTime{d.year,
                       d.month,
                       d.day,
                       static_cast<uint8_t>(secs / 3600),
                       static_cast<uint8_t>(secs / 60 % 60),
                       static_cast<uint8_t>(secs % 60),
                       static_cast<uint32_t>(rest % 1'000'000'000)};
}

LocalDateTime add_minutes(const LocalDateTime& t, int64_t minutes) {
  return from_nanos(to_nanos(t) + Nanos(minutes) * 60'000'000'000);
}

// Positive when `to` is the later date. A missing date on either side gives no value, so an
// unknown is not shown as a zero difference.
std::optional<double> days_between(const std::optional<LocalDateTime>& from, const std::optional<LocalDateTime>& to) {
  if (!from || !to) return std::nullopt;
  return calendar_days_between(*from, *to);
}

// Turns an infinite or NaN ratio into an absent value, so it cannot reach the result as a number.
std::optional<double> finite(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// What an activity counts for in the baseline. Level-of-effort and summary rows span other work
// and would count it twice, so they weigh nothing. Milestones have no duration and count only by
// cost. By hours, a zero or negative original duration weighs 0.
double baseline_weight(const Activity& a, bool cost, double budgeted) {
  switch (a.kind) {
    case ActivityKind::LevelOfEffort:
    case ActivityKind::WbsSummary:
      return 0.0;
    case ActivityKind::StartMilestone:
    case ActivityKind::FinishMilestone:
      return cost ? budgeted : 0.0;
    default:
      return cost ? budgeted : (a.original_duration_hrs > 0.0 ? a.original_duration_hrs : 0.0);
  }
}

// A project's finish as P6 holds it: its scheduled end, else the latest finish of its activities.
std::optional<LocalDateTime> project_finish(const Schedule& schedule, int64_t project_id) {
  if (const Project* p = find_project(schedule, project_id); p && p->scheduled_end) return p->scheduled_end;
  std::optional<LocalDateTime> latest;
  for (const Activity* a : analytics::project_activities(schedule, project_id))
    if (auto f = p6_finish(*a); f && (!latest || *f > *latest)) latest = f;
  return latest;
}

// The lookup maps hold plain pointers to the activities of the baseline schedule, so that schedule
// must outlive this struct.
struct Baseline {
  bool cost = false;
  std::vector<ValueSpan> spans;
  std::unordered_map<int64_t, double> weights;
  std::unordered_map<std::string, const Activity*> by_guid;
  std::unordered_map<std::string, const Activity*> by_code;
  // The sum of the span values. It is above zero once read_baseline succeeds, which is what lets
  // later code divide by it unchecked.
  double bac = 0.0;
  LocalDateTime start;
  LocalDateTime finish;  // the end of the weighted spans: the earned-schedule window
  // The baseline project's own finish, taken as an update's forecast finish is, so that the finish
  // variance compares the same thing on both sides.
  std::optional<LocalDateTime> project_finish;

  // The GUID is tried first, so an activity whose code was changed still matches. A GUID that is
  // not found falls through to the code, which catches activities recreated under a new GUID.
  const Activity* match(const Activity& a) const {
    if (a.guid && !by_guid.empty())
      if (auto it = by_guid.find(*a.guid); it != by_guid.end()) return it->second;
    if (!by_code.empty())
      if (auto it = by_code.find(a.code); it != by_code.end()) return it->second;
    return nullptr;
  }
  double weight(const Activity& matched) const {
    auto it = weights.find(matched.id);
    return it == weights.end() ? 0.0 : it->second;
  }
};

Result<Baseline> read_baseline(const Schedule& schedule, int64_t project_id) {
  Baseline b;
  const auto costs = planning::activity_cost_map(schedule, project_id);
  double budget = 0.0;
  for (const auto& entry : costs) budget += entry.second.budgeted_cost;
  // One measure serves the whole project. If a single activity carries a budget of 5000 and the
  // others none, the weights are costs, the total is 5000 and the others weigh 0, however long
  // they are.
  b.cost = budget > 0.0;
  const auto activities = analytics::project_activities(schedule, project_id);
  for (const Activity* a : activities) {
    auto c = costs.find(a->id);
    const double w = baseline_weight(*a, b.cost, c == costs.end() ? 0.0 : c->second.budgeted_cost);
    b.weights[a->id] = w;
    // The maps are filled before the zero-weight skip, so a milestone or summary row of an update
    // still finds its partner and counts as matched, though it earns nothing. When two activities
    // share a key, the later one replaces the earlier.
    if (a->guid) b.by_guid[*a->guid] = a;
    b.by_code[a->code] = a;
    if (!(w > 0.0)) continue;
    const auto s = p6_start(*a);
    const auto f = p6_finish(*a);
    if (!s || !f) continue;
    // A finish before its start is pulled up to the start, giving a span of zero length, not a
    // negative one.
    b.spans.push_back({*s, std::max(*s, *f), w});
  }
  for (const ValueSpan& s : b.spans) b.bac += s.value;
  // Past this check there is at least one span and a positive total, which the front() calls below
  // and the percentages rely on.
  if (b.spans.empty() || !(b.bac > 0.0)) return Error(kNothingToMeasure);
  b.start = b.spans.front().start;
  b.finish = b.spans.front().finish;
  for (const ValueSpan& s : b.spans) {
    b.start = std::min(b.start, s.start);
    b.finish = std::max(b.finish, s.finish);
  }
  b.project_finish = project_finish(schedule, project_id);
  return b;
}

// The instant at which the baseline's planned value reaches `ev`.
LocalDateTime earned_schedule(const Baseline& b, double ev) {
  if (ev <= 0.0) return b.start;
  // The small tolerance absorbs rounding in the summed fractions, so a fully earned project lands
  // on the finish without a search.
  if (ev >= b.bac - 1e-9) return b.finish;
  Nanos lo = to_nanos(b.start), hi = to_nanos(b.finish);
  for (int i = 0; i < kBisectionSteps; ++i) {
    // The search keeps the planned value below `ev` at `lo` and at or above it at `hi`, which
    // holds because planned value does not fall over time. Where the curve is flat, `hi` therefore
    // closes in on the earliest instant that reaches `ev`.
    const Nanos mid = lo + (hi - lo) / 2;
    if (ev > planned_value_at(b.spans, from_nanos(mid)))
      lo = mid;
    else
      hi = mid;
  }
  return from_nanos(hi);
}

// One update's figures. The two counts are filled for the current update and stay 0 for the
// others.
struct Measured {
  wire::ProgressPeriod point;
  uint64_t matched = 0;
  uint64_t unmatched = 0;
};

std::optional<Measured> measure_update(const Baseline& b, const ProgressUpdate& u, bool is_current) {
  const Project* project = find_project(*u.schedule, u.project_id);
  // Without a data date there is no day to read the planned value at, so the update is left out
  // and the run goes on.
  if (!project || !project->data_date) return std::nullopt;
  Measured m;
  wire::ProgressPeriod& p = m.point;
  p.label = u.label;
  p.data_date = *project->data_date;
  p.is_current = is_current;
  const auto costs = planning::activity_cost_map(*u.schedule, u.project_id);
  double ac = 0.0, ev = 0.0;
  for (const Activity* a : analytics::project_activities(*u.schedule, u.project_id)) {
    ++p.activities;
    if (a->status == ActivityStatus::Completed) ++p.completed;
    if (a->status == ActivityStatus::InProgress) ++p.in_progress;
    // Actual cost is added before the match, so work that is not in the baseline still costs money
    // although it earns nothing.
    if (auto c = costs.find(a->id); c != costs.end()) ac += c->second.actual_cost;
    const Activity* match = b.match(*a);
    if (!match) {
      if (is_current) ++m.unmatched;
      continue;
    }
    // Earned value takes the baseline's weight and the update's progress: a weight of 200 at 40%
    // earns 80, even if the update has since changed its own budget or duration.
    ev += b.weight(*match) * earned_fraction(*a);
    if (is_current) ++m.matched;
  }
  p.pv = planned_value_at(b.spans, p.data_date);
  p.ev = ev;
  // With hours as the measure, or with no cost booked, actual cost stays absent, and with it every
  // index derived from it.
  if (b.cost && ac > 0.0) p.ac = ac;
  p.percent_complete = ev / b.bac * 100.0;
  p.percent_planned = p.pv / b.bac * 100.0;
  if (p.pv > 0.0) p.spi = finite(ev / p.pv);
  if (p.ac) p.cpi = finite(ev / *p.ac);
  // On or before the baseline start the elapsed time is zero or negative, and a time-based index
  // would mean nothing.
  if (p.data_date > b.start) {
    const LocalDateTime es = earned_schedule(b, ev);
    const auto earned_days = calendar_days_between(b.start, es);
    const auto elapsed_days = calendar_days_between(b.start, p.data_date);
    // If the earned value is what the baseline had planned for day 40 and the data date is day 50,
    // the index is 40 / 50 = 0.8.
    if (earned_days && elapsed_days && *elapsed_days != 0.0) p.spi_t = finite(*earned_days / *elapsed_days);
    if (p.spi_t && *p.spi_t > 0.01)
      if (const auto whole = minutes_between(b.start, b.finish)) {
        // The baseline's length is stretched by the index: 100 days is 144000 minutes, and at 0.8
        // that gives 180000 minutes, so a forecast 125 days after the baseline start.
        const double minutes = std::trunc(static_cast<double>(*whole) / 1440.0 / *p.spi_t * 1440.0);
        // Converting a double outside the int64_t range is undefined behaviour, so an infinite or
        // huge result leaves the forecast empty.
        if (std::isfinite(minutes) && std::abs(minutes) < 9.0e15)
          p.es_forecast = add_minutes(b.start, static_cast<int64_t>(minutes));
      }
  }
  p.forecast_finish = project_finish(*u.schedule, u.project_id);
  p.finish_variance_days = days_between(b.project_finish, p.forecast_finish);
  wire::ProductivityFactor all;
  all.enabled = true;
  all.factor_pct = 100.0;
  all.scope.kind = "all";
  if (auto observed = planning::observed_productivity(*u.schedule, u.project_id, all))
    p.observed_productivity_pct = finite(observed->factor_pct);
  return m;
}

// What the current update has earned and still forecasts, as spans over its own dates.
std::vector<ValueSpan> forecast_spans(const Baseline& b, const Schedule& schedule, int64_t project_id,
                                      const LocalDateTime& data_date) {
  std::vector<ValueSpan> spans;
  auto remaining = [&](const Activity& a, double w) {
    const auto s = a.early_start ? a.early_start : a.remaining_early_start;
    const auto f = a.early_finish ? a.early_finish : a.remaining_early_finish;
    if (!s || !f) return;
    // Remaining work cannot lie in the past. With a data date of 10 March, dates of 3 to 20 March
    // become 10 to 20 March; a finish that has also passed collapses onto the data date.
    const LocalDateTime from = std::max(data_date, *s);
    spans.push_back({from, std::max(from, *f), w});
  };
  for (const Activity* a : analytics::project_activities(schedule, project_id)) {
    const Activity* match = b.match(*a);
    if (!match) continue;
    const double w = b.weight(*match);
    if (!(w > 0.0)) continue;
    if (a->status == ActivityStatus::Completed) {
      if (a->actual_start && a->actual_finish)
        spans.push_back({*a->actual_start, std::max(*a->actual_start, *a->actual_finish), w});
      continue;
    }
    const double f = a->status == ActivityStatus::InProgress ? earned_fraction(*a) : 0.0;
    // Work in progress is split at the data date. With a weight of 100 and 30% earned, 30 is
    // spread from the actual start to the data date and 70 over the remaining dates. Started work
    // that has earned nothing goes wholly to the remaining dates.
    if (f > 0.0) {
      if (a->actual_start) spans.push_back({*a->actual_start, std::max(*a->actual_start, data_date), w * f});
      remaining(*a, w * (1.0 - f));
    } else {
      remaining(*a, w);
    }
  }
  return spans;
}

}  // namespace

double earned_fraction(const Activity& a) {
  switch (a.status) {
    case ActivityStatus::NotStarted:
      return 0.0;
    case ActivityStatus::Completed:
      return 1.0;
    case ActivityStatus::InProgress:
      break;
  }
  // Physical percent is used only when the activity is set to it and a value exists. Otherwise
  // duration decides: 80 h original with 20 h remaining is 0.75, and a remaining duration longer
  // than the original is clamped to 0.
  if (a.percent_complete_type == "CP_Phys" && a.physical_percent_complete)
    return std::clamp(*a.physical_percent_complete / 100.0, 0.0, 1.0);
  if (a.original_duration_hrs > 0.0)
    return std::clamp(1.0 - a.remaining_duration_hrs / a.original_duration_hrs, 0.0, 1.0);
  // Started, but with no duration to take a ratio of: half is credited.
  return 0.5;
}

Result<wire::ProgressForecast> forecast_progress(const Schedule& baseline, int64_t baseline_project_id,
                                                 const std::string& baseline_label,
                                                 const std::vector<ProgressUpdate>& updates, size_t current_index) {
  auto read = read_baseline(baseline, baseline_project_id);
  if (!read) return read.take_error();
  const Baseline& b = *read;

  wire::ProgressForecast out;
  out.measure = b.cost ? "cost" : "hours";
  if (!b.cost) out.notes.emplace_back(kHoursNote);
  out.baseline_label = baseline_label;
  out.baseline_start = b.start;
  out.baseline_finish = b.finish;
  out.bac = b.bac;

  std::optional<wire::ProgressPeriod> current;
  for (size_t i = 0; i < updates.size(); ++i) {
    auto m = measure_update(b, updates[i], i == current_index);
    if (!m) continue;
    if (i == current_index) {
      // Copied before the point is moved into the list below, because sorting that list later
      // loses track of which entry is current.
      current = m->point;
      out.matched = m->matched;
      out.unmatched_current = m->unmatched;
    }
    out.updates.push_back(std::move(m->point));
  }
  // Also catches a current_index beyond the list. From here on the list is not empty and
  // updates[current_index] is valid, as the code below needs.
  if (!current) return Error(kNothingToMeasure);
  out.current = *current;

  // Updates with the same data date keep the order in which the caller gave them.
  std::stable_sort(
      out.updates.begin(), out.updates.end(),
      [](const wire::ProgressPeriod& x, const wire::ProgressPeriod& y) { return x.data_date < y.data_date; });
  // The finish in the newest update is the yardstick for all earlier forecasts, so the newest has
  // an error of 0, and a positive error means an update forecast a later finish than the newest
  // does.
  const auto latest = out.updates.back().forecast_finish;
  for (wire::ProgressPeriod& p : out.updates) p.forecast_error_days = days_between(latest, p.forecast_finish);
  if (out.updates.size() == 1) out.notes.emplace_back(kOneUpdateNote);

  // Monthly curves of the baseline and of the current forecast.
  const ProgressUpdate& cu = updates[current_index];
  const std::vector<ValueSpan> forecast = forecast_spans(b, *cu.schedule, cu.project_id, out.current.data_date);
  LocalDateTime range_start = b.start, range_end = b.finish;
  for (const ValueSpan& s : forecast) {
    range_start = std::min(range_start, s.start);
    range_end = std::max(range_end, s.finish);
  }
  if (out.current.forecast_finish) range_end = std::max(range_end, *out.current.forecast_finish);
  // The extra 31 days let the curves run on past the end. For a range ending 15 June the limit is
  // 16 July, so July is the last month.
  const LocalDate last = civil_from_days(days_from_civil(range_end.date()) + 31);
  for (LocalDate d{range_start.year, range_start.month, 1}; d <= last && out.months.size() < kMaxMonths;
       d = next_month(d)) {
    // A month's point is read at midnight on the first of the next month, so the June entry
    // includes all of June's work.
    const LocalDate end = next_month(d);
    const LocalDateTime at{end.year, end.month, end.day, 0, 0, 0, 0};
    out.months.push_back(d);
    out.baseline_curve.push_back(planned_value_at(b.spans, at) / b.bac * 100.0);
    // Divided by the baseline total, not the forecast's own, so that both curves share one scale.
    out.forecast_curve.push_back(planned_value_at(forecast, at) / b.bac * 100.0);
  }

  const wire::ProgressPeriod& c = out.current;
  out.sv = c.ev - c.pv;
  // With a total of 1000, 400 earned and 500 spent: cv is -100, the estimate at the planned rate
  // is 500 + 600 = 1100, and tcpi is 600 / 500 = 1.2. Once spending reaches the total there is no
  // budget left to divide by, and tcpi stays empty.
  if (c.ac) {
    out.cv = c.ev - *c.ac;
    out.eac_planned_rate = *c.ac + (b.bac - c.ev);
    if (b.bac > *c.ac) out.tcpi = finite((b.bac - c.ev) / (b.bac - *c.ac));
  }
  // Continuing the same figures, cpi is 0.8, so eac_cpi is 1000 / 0.8 = 1250, etc is 750 and vac
  // is -250.
  if (c.cpi && *c.cpi > 0.0) {
    out.eac_cpi = finite(b.bac / *c.cpi);
    if (out.eac_cpi) {
      out.etc = *out.eac_cpi - c.ac.value_or(0.0);
      out.vac = b.bac - *out.eac_cpi;
    }
  }
  return out;
}

}  // namespace norvo::planning
