/*
 * Measures how closely a computed schedule agrees with the dates and floats stored by P6, and
 * turns the measures into a verdict. reconcile_project schedules the project and hands the result
 * to reconcile_result, which has compare_with_p6 judge it. Only a "fail" leads to a second
 * scheduling run, without calendar exceptions, to see whether these explain the differences. The
 * report that comes back holds the measures of the first run in either case.
 */
#include "norvo/cpm/reconcile.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "norvo/cpm/calendar.hpp"
#include "norvo/cpm/lib.hpp"
#include "saturating.hpp"

namespace norvo::cpm {
namespace {

// A gap of one whole minute becomes 1 / 60.0, this very value, so it fails the strict test for
// exact and is listed as a mismatch.
constexpr double kMinuteHrs = 1.0 / 60.0;

// Whole minutes from p to q, truncated towards zero.
int64_t whole_minutes_between(const LocalDateTime& p, const LocalDateTime& q) {
  // Seconds are cleared here and weighed separately below, so that the truncation goes towards
  // zero in both directions.
  auto minutes = [](const LocalDateTime& t) {
    LocalDateTime whole = t;
    whole.second = 0;
    whole.nanosecond = 0;
    return datetime_to_minutes(whole);
  };
  const int64_t m = sat::sub(minutes(q), minutes(p));
  const int64_t rest = (int64_t{q.second} - int64_t{p.second}) * 1'000'000'000 +
                       (int64_t{q.nanosecond} - int64_t{p.nanosecond});  // within one minute either way
  // From 08:00:30 to 08:02:10 m is 2 and rest is -20 s, so only 1 minute is whole; the reverse
  // gives -2 and +20 s, hence -1.
  if (m > 0 && rest < 0) return m - 1;
  if (m < 0 && rest > 0) return m + 1;
  return m;
}

// The hits are nested: an exact pair also counts within the hour and the day. The sign of diff
// plays no part, and the limits of 1 and 24 hours are inclusive.
void count(ReconcileMeasure& m, double diff) {
  ++m.compared;
  const double a = std::fabs(diff);
  if (a < kMinuteHrs) ++m.exact;
  if (a <= 1.0) ++m.within1h;
  if (a <= 24.0) ++m.within1d;
}

std::string whole_number(int64_t v) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, end);
}

// Cross-multiplied to stay in integers, with no rounding up to the limit: 197 of 199 gives 19700
// against 19701 and misses 99 percent. A measure with nothing compared passes.
bool share_at_least(const ReconcileMeasure& m, uint64_t hits, uint64_t percent) {
  return m.compared == 0 || hits * 100 >= percent * m.compared;
}

}  // namespace

// Walks the results once, filling the measures and collecting differing pairs, then picks the
// largest of these and derives the criteria and the verdict. A pair with either side absent is not
// compared, so it neither helps nor hurts a share.
ReconcileReport compare_with_p6(const Schedule& schedule, const CpmResult& result) {
  ReconcileReport rep;
  rep.project_id = result.project_id;
  const int64_t pid = result.project_id;

  // The project's activities by position; of two equal ids the index keeps the later.
  std::vector<const Activity*> activities;
  // Parallel to activities: a position found through the index is valid in both.
  std::vector<int64_t> ids;
  for (const Activity& a : schedule.activities) {
    if (a.project_id != pid) continue;
    activities.push_back(&a);
    ids.push_back(a.id);
  }
  PositionIndex index;
  index.build(ids);
  const Project* project = nullptr;
  for (const Project& p : schedule.projects) {
    if (p.id == pid) {
      project = &p;
      break;
    }
  }
  // Without a project record or a limit of its own, a float of zero or less counts as critical.
  const double threshold = project && project->critical_float_hrs ? *project->critical_float_hrs : 0.0;

  // The pairs that differ, kept light until the largest are known.
  struct Mismatch {
    // Points into the schedule; code and name are copied only for the pairs that are kept.
    const Activity* activity = nullptr;
    const char* field = nullptr;
    std::optional<LocalDateTime> p6, norvo;
    std::optional<double> p6_value, norvo_value;
    double diff_hrs = 0.0;
  };
  std::vector<Mismatch> mismatches;
  auto measure_dates = [&](ReconcileMeasure& m, const char* field, const Activity& a,
                           const std::optional<LocalDateTime>& p6, const std::optional<LocalDateTime>& norvo) {
    if (!p6 || !norvo) return;
    if (*p6 == *norvo) {  // the usual case, and no whole minute apart
      count(m, 0.0);
      return;
    }
    const double diff = static_cast<double>(whole_minutes_between(*p6, *norvo)) / 60.0;
    count(m, diff);
    if (std::fabs(diff) >= kMinuteHrs)
      mismatches.push_back(Mismatch{&a, field, p6, norvo, std::nullopt, std::nullopt, diff});
  };

  // Not-started activities whose stored early dates disagree with their remaining early dates, each id
  // once (its later activity). Those that a result reaches are judged there, while their record is at hand.
  auto stale = [](const Activity& a) {
    return a.status == ActivityStatus::NotStarted &&
           ((a.remaining_early_finish && a.remaining_early_finish != a.early_finish) ||
            (a.remaining_early_start && a.remaining_early_start != a.early_start));
  };
  // By position in activities. It keeps a repeated result from counting an activity twice, and
  // tells the sweep further down which ones are still to be judged.
  std::vector<uint8_t> judged(activities.size(), 0);
  for (const CpmActivityResult& r : result.activities) {
    const std::optional<uint32_t> at = index.find(r.activity_id);
    if (!at) continue;
    const Activity& a = *activities[*at];
    if (!judged[*at]) {
      judged[*at] = 1;
      rep.stale_p6_activities += stale(a);
    }
    // The stale check comes before these filters, so an activity that was not scheduled is still
    // judged for it.
    if (!r.scheduled) continue;
    if (a.status == ActivityStatus::Completed) continue;
    // Once an activity has started, only its finishes and float are compared.
    if (a.status == ActivityStatus::NotStarted) {
      measure_dates(rep.early_start, "earlyStart", a, a.remaining_early_start ? a.remaining_early_start : a.early_start,
                    r.early_start);
    }
    measure_dates(rep.early_finish, "earlyFinish", a,
                  a.remaining_early_finish ? a.remaining_early_finish : a.early_finish, r.early_finish);
    measure_dates(rep.late_finish, "lateFinish", a, a.late_finish, r.late_finish);
    ++rep.activities_compared;
    if (a.total_float_hrs && r.total_float_hrs) {
      const double diff = *r.total_float_hrs - *a.total_float_hrs;
      // Infinite floats of the same sign, for instance, subtract to NaN. Such a pair counts as
      // compared but scores no hit, and stays out of mismatches, where NaN would break the
      // ordering the sort relies on.
      if (std::isnan(diff)) {
        ++rep.total_float.compared;
      } else {
        count(rep.total_float, diff);
        if (std::fabs(diff) >= kMinuteHrs) {
          mismatches.push_back(
              Mismatch{&a, "totalFloat", std::nullopt, std::nullopt, a.total_float_hrs, r.total_float_hrs, diff});
        }
      }
      // Agreement is yes or no, so all three hit counters rise together; the criterion reads
      // exact.
      const bool p6_critical = *a.total_float_hrs <= threshold;
      ++rep.critical_agreement.compared;
      if (p6_critical == r.critical) {
        ++rep.critical_agreement.exact;
        ++rep.critical_agreement.within1h;
        ++rep.critical_agreement.within1d;
      }
    }
  }

  // The largest differences first, equal ones in the order found.
  std::vector<uint32_t> order(mismatches.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  // Only the front of the order is sorted, as the rest is never read.
  const size_t kept = std::min(order.size(), kMaxReconcileMismatches);
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(kept), order.end(),
                    [&](uint32_t x, uint32_t y) {
                      const double dx = std::fabs(mismatches[x].diff_hrs), dy = std::fabs(mismatches[y].diff_hrs);
                      // partial_sort is not stable, so the position breaks ties and keeps the
                      // report the same from run to run.
                      return dx > dy || (dx == dy && x < y);
                    });
  rep.worst.reserve(kept);
  for (size_t k = 0; k < kept; ++k) {
    Mismatch& m = mismatches[order[k]];
    rep.worst.push_back(ReconcileMismatch{m.activity->id, m.activity->code, m.activity->name, m.field, m.p6, m.norvo,
                                          m.p6_value, m.norvo_value, m.diff_hrs});
  }

  if (project) rep.p6_project_finish = project->scheduled_end;
  rep.norvo_project_finish = result.project_finish;
  // Finishes less than a whole minute apart agree, such as 17:00:00 and 17:00:59; if either is
  // absent they do not.
  const bool finish_agrees = rep.p6_project_finish && rep.norvo_project_finish &&
                             whole_minutes_between(*rep.p6_project_finish, *rep.norvo_project_finish) == 0;

  for (uint32_t pos = 0; pos < activities.size(); ++pos) {
    // Takes the activities no result reached. The index gives the later of two equal ids, so the
    // earlier one fails this test and the id counts once.
    if (!judged[pos] && index.find(ids[pos]) == pos) rep.stale_p6_activities += stale(*activities[pos]);
  }

  bool no_loops = true;
  for (const CpmWarning& w : result.warnings) {
    if (w.code == kCircularLogic.code) no_loops = false;
  }
  rep.criteria = {
      {"Project finish matches P6 exactly", finish_agrees},
      {"\u2265 99% early finishes match exactly", share_at_least(rep.early_finish, rep.early_finish.exact, 99)},
      {"\u2265 99% early starts match exactly", share_at_least(rep.early_start, rep.early_start.exact, 99)},
      {"\u2265 98% total float within 1 hour", share_at_least(rep.total_float, rep.total_float.within1h, 98)},
      {"\u2265 99% critical flag agreement", share_at_least(rep.critical_agreement, rep.critical_agreement.exact, 99)},
      {"No circular logic excluded activities", no_loops},
  };

  const bool all_pass =
      std::all_of(rep.criteria.begin(), rep.criteria.end(), [](const ReconcileCriterion& c) { return c.passed; });
  // Must be tested first: empty measures pass their criteria, so a project without a single date
  // to compare could otherwise earn a "pass".
  if (rep.early_start.compared == 0 && rep.early_finish.compared == 0) {
    rep.verdict = "not-applicable";
  } else if (all_pass) {
    rep.verdict = "pass";
  } else if (rep.stale_p6_activities > 0) {
    rep.verdict = "inconclusive";
    rep.note = whole_number(static_cast<int64_t>(rep.stale_p6_activities)) +
               " not-started activities carry P6 early dates that disagree with P6's own remaining early dates "
               "\u2014 the schedule was edited after its last calculation. Reschedule (F9) in P6 and validate again.";
  } else {
    rep.verdict = "fail";
  }
  return rep;
}

// Changes only the verdict and note of the first report, and only when the second run accounts for
// the failure. An error in the second run is returned in place of the report.
Result<ReconcileReport> reconcile_result(const Schedule& schedule, const CpmOptions& options, const CpmResult& first) {
  ReconcileReport report = compare_with_p6(schedule, first);
  if (report.verdict == "fail") {
    CpmOptions without = options;
    // Everything else stays as in the first run, so a better match can be put down to the
    // exceptions.
    without.ignore_calendar_exceptions = true;
    Result<CpmResult> second = schedule_project(schedule, first.project_id, without);
    if (!second) return second.take_error();
    const ReconcileReport again = compare_with_p6(schedule, *second);
    const uint64_t n = again.early_finish.compared;
    const double share =
        n == 0 ? 100.0 : 100.0 * static_cast<double>(again.early_finish.exact) / static_cast<double>(n);
    // Matching finishes are enough here, even if other criteria still fail: 995 exact of 1000
    // gives 99.5 and turns "fail" into "inconclusive".
    if (again.verdict == "pass" || n == 0 || share >= 99.0) {
      report.verdict = "inconclusive";
      report.note = "P6's stored dates match Norvo exactly (" + whole_number(std::lround(share)) +
                    "% of finishes) when calendar holidays are ignored, so they were calculated before the current "
                    "calendar holidays/exceptions were added. Reschedule (F9) in P6 and validate again.";
    }
  }
  return report;
}

// An empty optional means no options were found for the project, which is distinct from an error
// in scheduling or reconciling.
Result<std::optional<ReconcileOutcome>> reconcile_project(const Schedule& schedule, int64_t project_id) {
  const std::optional<CpmOptions> options = cpm_options_for_project(schedule, project_id);
  if (!options) return std::optional<ReconcileOutcome>{};
  Result<CpmResult> first = schedule_project(schedule, project_id, *options);
  if (!first) return first.take_error();
  Result<ReconcileReport> report = reconcile_result(schedule, *options, *first);
  if (!report) return report.take_error();
  return std::optional<ReconcileOutcome>{ReconcileOutcome{std::move(first).value(), std::move(report).value()}};
}

}  // namespace norvo::cpm
