// The three series of the project overview: the S-curve, the upcoming milestones, the WBS breakdown.
#include <algorithm>
#include <unordered_map>

#include "norvo/analytics/overview.hpp"
#include "norvo/analytics/p6_dates.hpp"
#include "norvo/text/datetime.hpp"
#include "norvo/text/datetime_span.hpp"

namespace norvo::analytics {

namespace {

// The curve has one point per month, so this allows 50 years and keeps a stray far-off date from
// producing an endless series.
constexpr size_t kMaxCurvePoints = 600;
constexpr size_t kMaxMilestones = 12;
// Bounds the walk up the parent links, so nodes that name each other as parent cannot loop
// forever.
constexpr int kMaxWbsClimb = 200;

LocalDate add_days(const LocalDate& d, int64_t days) { return civil_from_days(days_from_civil(d) + days); }

template <class T>
void keep_earlier(std::optional<T>& slot, const std::optional<T>& value) {
  if (value && (!slot || *value < *slot)) slot = value;
}
template <class T>
void keep_later(std::optional<T>& slot, const std::optional<T>& value) {
  if (value && (!slot || *value > *slot)) slot = value;
}

// Used only to find the first month of the curve. The planned start is preferred, the others fill
// in when it is absent.
std::optional<LocalDateTime> curve_start(const Activity& a) {
  if (a.planned_start) return a.planned_start;
  if (a.actual_start) return a.actual_start;
  return a.early_start;
}

// The later of the planned finish and the actual or early finish, so that the range of the curve
// reaches the end of both the planned and the forecast series.
std::optional<LocalDateTime> curve_finish(const Activity& a) {
  std::optional<LocalDateTime> done = a.actual_finish ? a.actual_finish : a.early_finish;
  std::optional<LocalDateTime> out = a.planned_finish;
  keep_later(out, done);
  return out;
}

// A span read for moments on whole minutes: `linear_fraction` without date arithmetic per moment.
struct MinuteSpan {
  int64_t start_floor = 0;  // whole minutes since 1970 of the start, seconds dropped
  int64_t start_ceil = 0;   // the same rounded up to the next whole minute when it has seconds
  // The finish rounded up to a whole minute. For a moment on a whole minute, reaching this value
  // is the same as reaching the exact finish: with a finish at 16:00:30, 16:00 is still before it
  // and 16:01 is past it.
  int64_t finish_ceil = 0;
  int64_t span_minutes = 0;  // whole minutes from start to finish, truncated toward zero
  double weight = 0.0;
};

// Does the date arithmetic once per span, so that the sweep afterwards works on plain integers.
MinuteSpan minute_span(const LocalDateTime& s, const LocalDateTime& f, double weight) {
  MinuteSpan m;
  const bool s_part = s.second != 0 || s.nanosecond != 0;
  const bool f_part = f.second != 0 || f.nanosecond != 0;
  m.start_floor = to_epoch_minutes(s);
  m.start_ceil = m.start_floor + (s_part ? 1 : 0);
  m.finish_ceil = to_epoch_minutes(f) + (f_part ? 1 : 0);
  m.span_minutes = minutes_between(s, f).value_or(0);
  m.weight = weight;
  return m;
}

// linear_fraction(start, finish, moment) for a moment on a whole minute: 0 at or before the start
// (moment <= start_floor), 1 at or after the finish (moment >= finish_ceil), 1 for a span under a minute.
double fraction_at_minute(const MinuteSpan& m, int64_t moment) {
  if (moment <= m.start_floor) return 0.0;
  if (moment >= m.finish_ceil) return 1.0;
  if (m.span_minutes <= 0) return 1.0;
  // Subtracting the rounded-up start gives the whole minutes elapsed, with the seconds truncated.
  // For a start at 08:00:30 and a moment of 08:02, 90 seconds have passed and 08:02 minus 08:01
  // gives the same single minute.
  return static_cast<double>(moment - m.start_ceil) / static_cast<double>(m.span_minutes);
}

// The weighted sum of fractions at ascending moments, visiting each span while it is under way.
class SpanSweep {
 public:
  // Sorting by start lets next_ move forward only: once a span has not begun, the ones after it
  // have not begun either.
  explicit SpanSweep(std::vector<MinuteSpan> spans) : spans_(std::move(spans)) {
    std::sort(spans_.begin(), spans_.end(),
              [](const MinuteSpan& a, const MinuteSpan& b) { return a.start_floor < b.start_floor; });
  }
  // Moments must not decrease from one call to the next.
  double value_at(int64_t moment) {
    while (next_ < spans_.size() && spans_[next_].start_floor < moment) active_.push_back(next_++);
    double under_way = 0.0;
    // Spans still under way are moved to the front of active_ during the same loop. The write
    // position never passes the read position, so no unread index is overwritten; the resize then
    // drops the rest.
    size_t kept = 0;
    for (size_t i : active_) {
      const MinuteSpan& m = spans_[i];
      if (moment >= m.finish_ceil) {
        // The span leaves active_ here and its weight stays in done_ for good, which is why an
        // earlier moment could not be evaluated afterwards.
        done_ += m.weight;
        continue;
      }
      under_way += m.weight * fraction_at_minute(m, moment);
      active_[kept++] = i;
    }
    active_.resize(kept);
    return done_ + under_way;
  }

 private:
  std::vector<MinuteSpan> spans_;
  std::vector<size_t> active_;
  size_t next_ = 0;
  double done_ = 0.0;
};

// Gives the fallback both for an activity without a calendar and for a calendar id missing from
// the table.
double hours_of(const HoursPerDayTable& hours, const std::optional<int64_t>& calendar, double fallback) {
  if (!calendar) return fallback;
  auto it = hours.find(*calendar);
  return it == hours.end() ? fallback : it->second;
}

}  // namespace

// Gives a planned and a forecast percentage at the first of each month. Both are shares of the
// total weight, including activities that lack dates: if spans worth 40 of 100 hours have planned
// dates, the planned curve levels off at 40. The result is empty when there is no weight or no
// date to span a range.
std::vector<wire::SCurvePoint> overview_s_curve(const OverviewActivities& in) {
  std::vector<wire::SCurvePoint> points;
  if (!(in.total_weight > 0.0)) return points;
  std::optional<LocalDateTime> earliest, latest;
  for (const Activity* a : in.counted) {
    keep_earlier(earliest, curve_start(*a));
    keep_later(latest, curve_finish(*a));
  }
  if (!earliest || !latest) return points;
  // The spans are read once and swept in time order: at each point only the spans under way are
  // evaluated; those finished add their whole weight once, those not begun nothing.
  std::vector<MinuteSpan> planned, forecast;
  for (size_t i = 0; i < in.counted.size(); ++i) {
    const Activity& a = *in.counted[i];
    const double w = in.weights[i];
    // Milestones and other activities without duration add nothing to the sums, though their dates
    // have already helped to set the range above.
    if (w == 0.0) continue;
    if (a.planned_start && a.planned_finish) planned.push_back(minute_span(*a.planned_start, *a.planned_finish, w));
    const auto s = p6_start(a);
    const auto f = p6_finish(a);
    if (s && f) forecast.push_back(minute_span(*s, *f, w));
  }
  SpanSweep planned_sweep(std::move(planned)), forecast_sweep(std::move(forecast));
  // A month start falls within 31 days after any date, so the curve gets a point at or past the
  // latest finish. A finish on 10 March gives 10 April as the limit, and the last point is 1
  // April.
  const LocalDate last = add_days(latest->date(), 31);
  for (LocalDate d{earliest->year, earliest->month, 1}; d <= last && points.size() < kMaxCurvePoints;
       d = next_month(d)) {
    // Midnight at the start of the day, in minutes since 1970. The months ascend, as the two
    // sweeps require.
    const int64_t moment = days_from_civil(d) * 1440;
    const double p = planned_sweep.value_at(moment);
    const double f = forecast_sweep.value_at(moment);
    points.push_back({d, 100.0 * p / in.total_weight, 100.0 * f / in.total_weight});
  }
  return points;
}

// Lists start and finish milestones that are not completed, soonest first and cut to
// kMaxMilestones. Variance is the forecast date minus the planned one, in calendar days.
std::vector<wire::UpcomingMilestone> upcoming_milestones(const std::vector<const Activity*>& project_activities,
                                                         const HoursPerDayTable& hours, double project_hours_per_day,
                                                         double critical_float_hrs,
                                                         const std::optional<LocalDateTime>& data_date) {
  std::vector<wire::UpcomingMilestone> kept;
  for (const Activity* ap : project_activities) {
    const Activity& a = *ap;
    const bool start_kind = a.kind == ActivityKind::StartMilestone;
    if (!start_kind && a.kind != ActivityKind::FinishMilestone) continue;
    if (a.status == ActivityStatus::Completed) continue;
    wire::UpcomingMilestone m;
    m.id = a.id;
    m.code = a.code;
    m.name = a.name;
    // Each kind of milestone reads the date of its own end first and falls back to the other end
    // if that one is missing.
    m.date = start_kind ? (a.early_start ? a.early_start : a.early_finish)
                        : (a.early_finish ? a.early_finish : a.early_start);
    m.planned = start_kind ? a.planned_start : a.planned_finish;
    if (m.date && m.planned) m.variance_days = calendar_days_between(*m.planned, *m.date);
    if (a.total_float_hrs) {
      m.total_float_days = *a.total_float_hrs / hours_of(hours, a.calendar_id, project_hours_per_day);
      // Compared in hours, so the day length of the calendar does not affect whether a milestone
      // is critical.
      m.critical = *a.total_float_hrs <= critical_float_hrs;
    }
    // Milestones dated before the data date are dropped. One exactly on it stays, and so does one
    // without a date, since there is nothing to compare.
    if (data_date && m.date && *m.date < *data_date) continue;
    kept.push_back(std::move(m));
  }
  // Milestones without a date sort first, so they also take the first places when the list is cut.
  // Equal dates keep the order of the activities.
  std::stable_sort(kept.begin(), kept.end(), [](const wire::UpcomingMilestone& x, const wire::UpcomingMilestone& y) {
    if (!x.date || !y.date) return !x.date && y.date;
    return *x.date < *y.date;
  });
  if (kept.size() > kMaxMilestones) kept.resize(kMaxMilestones);
  return kept;
}

// Rolls the counted activities up to the WBS branches directly below the project node and gives
// one row per branch that holds work. Activities without a WBS id, or with one that is not among
// the project's nodes, are left out.
std::vector<wire::WbsProgressRow> wbs_breakdown(const Schedule& schedule, int64_t project_id,
                                                const OverviewActivities& in, double critical_float_hrs) {
  std::unordered_map<int64_t, const WbsNode*> lookup;
  const WbsNode* project_node = nullptr;
  for (const WbsNode& n : schedule.wbs) {
    if (n.project_id != project_id) continue;
    lookup.emplace(n.id, &n);
    if (!project_node && n.is_project_node) project_node = &n;
  }
  struct Row {
    wire::WbsProgressRow row;
    int64_t seq = 0;
    double earned = 0.0;
    double total = 0.0;
  };
  std::unordered_map<int64_t, size_t> row_of;
  std::vector<Row> rows;
  for (size_t i = 0; i < in.counted.size(); ++i) {
    const Activity& a = *in.counted[i];
    if (!a.wbs_id) continue;
    int64_t node_id = *a.wbs_id;
    // Work placed directly on the project node gets a row for that node itself; climbing from
    // there would leave the project's own tree.
    if (!(project_node && node_id == project_node->id)) {
      if (lookup.empty()) continue;
      auto current = lookup.find(node_id);
      if (current == lookup.end()) continue;
      // Climbs until the parent is the project node, is absent or is not found. With project node
      // 1, child 10 and grandchild 100, an activity on 100 moves to 10 and stops there, since the
      // parent of 10 is node 1.
      for (int moves = 0; moves < kMaxWbsClimb; ++moves) {
        const WbsNode& n = *current->second;
        if (!n.parent_id || (project_node && *n.parent_id == project_node->id)) break;
        auto parent = lookup.find(*n.parent_id);
        if (parent == lookup.end()) break;
        current = parent;
      }
      node_id = current->first;
    }
    // Stores an index and not a pointer, because rows may reallocate as it grows. The size taken
    // before the push is the index of the row about to be added.
    auto [slot, fresh] = row_of.try_emplace(node_id, rows.size());
    if (fresh) {
      Row r;
      r.row.id = node_id;
      if (auto n = lookup.find(node_id); n != lookup.end()) {
        r.row.code = n->second->code;
        r.row.name = n->second->name;
        r.seq = n->second->seq;
      }
      rows.push_back(std::move(r));
    }
    Row& r = rows[slot->second];
    ++r.row.activities;
    if (a.status == ActivityStatus::InProgress) ++r.row.in_progress;
    if (a.status == ActivityStatus::Completed) ++r.row.completed;
    if (a.status != ActivityStatus::Completed && a.total_float_hrs && *a.total_float_hrs <= critical_float_hrs)
      ++r.row.critical;
    keep_earlier(r.row.start, p6_start(a));
    keep_later(r.row.finish, p6_finish(a));
    r.earned += in.weights[i] * progress_fraction(a);
    r.total += in.weights[i];
  }
  // Sequence number first, then code; rows equal in both keep the order in which their first
  // activity appeared.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& x, const Row& y) {
    if (x.seq != y.seq) return x.seq < y.seq;
    return x.row.code < y.row.code;
  });
  std::vector<wire::WbsProgressRow> out;
  out.reserve(rows.size());
  for (Row& r : rows) {
    // A branch holding only activities without weight shows 0 percent, even if they are completed,
    // because there is nothing to divide by.
    r.row.percent_complete = r.total > 0.0 ? 100.0 * r.earned / r.total : 0.0;
    out.push_back(std::move(r.row));
  }
  return out;
}

}  // namespace norvo::analytics
