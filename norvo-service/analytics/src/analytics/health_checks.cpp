/*
 * Assesses one project's schedule against a set of quality thresholds and returns a scored report.
 * run_health_checks builds a HealthContext, which copies the fields the checks read into parallel
 * arrays indexed by an activity's position, then makes a single pass over the relationships that
 * two groups of checks share. Each group of checks appends its results to the same list, with the
 * flagged activities, a value, a target text and an optional verdict. Sorting, scoring and the
 * activity rows come last, because they work on the finished list. An empty verdict means that the
 * check could not be judged or is not scored.
 */
#include "norvo/analytics/health_checks.hpp"

#include <algorithm>
#include <string>

#include "analytics/health_context.hpp"
#include "analytics/position_groups.hpp"
#include "norvo/analytics/health_catalogue.hpp"
#include "norvo/analytics/hours_per_day.hpp"
#include "norvo/model/schedule_queries.hpp"
#include "norvo/text/datetime_span.hpp"
#include "norvo/text/datetime_text.hpp"
#include "norvo/text/number.hpp"

namespace norvo::analytics {

namespace {

using K = HealthCheckKey;

// Shared by the missed-activities and execution-index checks, which both compare against planned
// finishes instead of a separate baseline.
constexpr const char* kPlannedBaselineNote = "Planned dates are used as the baseline reference.";
// Default note of the resource check; it gives way to another text when the project has no
// assignments at all.
constexpr const char* kResourcesInformational =
    "Informational in DCMA; enable scoring in thresholds if your organisation requires it.";

// A threshold shown inside a text: shortest form, no exponent, no point when whole.
std::string limit_text(double value) { return fixed_number_text(value); }

std::string one_decimal(double value) { return fixed_decimals_text(value, 1); }

// Mandatory, on and on-or-before kinds count as hard. The default branch makes any other kind
// soft, including one added to the enum later, so a new hard kind has to be listed here.
bool is_hard(ConstraintKind kind) {
  switch (kind) {
    case ConstraintKind::StartOn:
    case ConstraintKind::StartOnOrBefore:
    case ConstraintKind::FinishOn:
    case ConstraintKind::FinishOnOrBefore:
    case ConstraintKind::MandatoryStart:
    case ConstraintKind::MandatoryFinish:
      return true;
    default:
      return false;
  }
}

// Checks 2, 3, 4 and 16 from one pass over the relationship population, successor by successor.
// Each check keeps one relationship per successor (the last for leads and lags, the first non-FS one
// for the types); the texts are written only for the relationships kept.
struct RelationshipPass {
  // The lists hold at most one entry per successor, while the counts below are per relationship.
  // Two leads into the same activity give lead_count 2 but one entry in leads.
  Details leads, lags, long_lags, non_fs;
  size_t lead_count = 0, lag_count = 0, fs_count = 0;
};

// Walks the assessed activities as successors and remembers pointers to the relationships worth
// reporting, so that a text is built once per kept relationship and not for each candidate. The
// result feeds logic_checks and dangling_and_sequence_checks.
RelationshipPass relationship_pass(const HealthContext& ctx) {
  // "{kind} {lag days, signed}d from {predecessor}", the lag in the predecessor's days.
  auto link_text = [&](const IndexedRelationship& link) {
    const std::string_view code = ctx.code(link.predecessor);
    std::string text;
    text.reserve(20 + code.size());
    text += spelling(link.kind);
    text += ' ';
    // A lag of -16 hours from a predecessor working 8 hours a day is written as -2.0 days.
    append_signed_fixed_decimals(text, link.lag_hrs / ctx.hours[link.predecessor], 1);
    text += "d from ";
    text += code;
    return text;
  };
  auto kind_text = [&](const IndexedRelationship& link) {
    const std::string_view code = ctx.code(link.predecessor);
    std::string text;
    text.reserve(8 + code.size());
    text.append(spelling(link.kind)).append(" from ").append(code);
    return text;
  };
  RelationshipPass pass;
  const double long_lag_days = ctx.thresholds.long_lag_days;
  const auto n = static_cast<uint32_t>(ctx.assessed.size());
  for (uint32_t pos = 0; pos < n; ++pos) {
    // These pointers are read after the inner loop has ended, so predecessors_of has to hand out
    // references to stored relationships and not to temporary copies.
    const IndexedRelationship *lead = nullptr, *lag = nullptr, *long_lag = nullptr, *non_fs = nullptr;
    for (const IndexedRelationship& link : ctx.predecessors_of(pos)) {
      // The constructor counts ctx.population with this same test, so the counts gathered here and
      // the denominator of their shares cover the same relationships.
      if (!ctx.in_population(link)) continue;
      if (link.lag_hrs < 0) {
        ++pass.lead_count;
        lead = &link;  // the later relationship's text replaces the earlier
      }
      if (link.lag_hrs > 0) {
        ++pass.lag_count;
        lag = &link;
        // The limit is in days, so the hours are converted first, and a lag of exactly the limit
        // is not long. Since the last match wins, long_lag may point to an earlier relationship
        // than lag does.
        if (link.lag_hrs / ctx.hours[link.predecessor] > long_lag_days) long_lag = &link;
      }
      if (link.kind != RelationshipKind::FS) {
        if (!non_fs) non_fs = &link;  // the first one's text stays
      } else {
        ++pass.fs_count;
      }
    }
    const int64_t id = ctx.ids[pos];
    if (lead) pass.leads.emplace_back(id, link_text(*lead));
    if (lag) pass.lags.emplace_back(id, link_text(*lag));
    if (long_lag) pass.long_lags.emplace_back(id, link_text(*long_lag));
    if (non_fs) pass.non_fs.emplace_back(id, kind_text(*non_fs));
  }
  return pass;
}

// Reports open ends, leads, lags and the share of Finish-to-Start links. The open ends are
// measured over incomplete activities, the other three over the relationship population.
void logic_checks(const HealthContext& ctx, const RelationshipPass& pass, std::vector<HealthCheck>& out) {
  const wire::Thresholds& t = ctx.thresholds;
  const size_t incomplete = ctx.incomplete.size();
  const size_t relationships = ctx.population;

  Details logic;
  for (uint32_t pos : ctx.incomplete) {
    // A link to something outside the assessed set counts as a link here, so an activity fed only
    // from another project is not an open end. The population test is not applied either: a link
    // it leaves out still closes an end.
    const bool has_pred = !ctx.predecessors_of(pos).empty() || ctx.external_predecessor[pos];
    const bool has_succ = ctx.has_successor[pos] || ctx.external_successor[pos];
    const int64_t id = ctx.ids[pos];
    // The case with both ends open is tested first, and each activity gets a single reason, so the
    // list's size is the number of activities flagged: 3 of 60 gives 5%.
    if (!has_pred && !has_succ)
      put_reason(logic, id, "no predecessor and no successor");
    else if (!has_succ)
      put_reason(logic, id, "no successor");
    else if (!has_pred)
      put_reason(logic, id, "no predecessor");
  }
  // The share is worked out before the call because the list is moved into it, and function
  // arguments have no fixed evaluation order. The other checks that move their list do the same.
  const double logic_value = share_pct(logic.size(), incomplete);
  push_health_check(out, health_check_info(K::Logic), std::move(logic), incomplete, logic_value,
                    "\u2264 " + limit_text(t.logic_pct) + "%", at_most(logic_value, t.logic_pct),
                    "The project's first and last activities normally appear here; up to two open ends are expected.");

  // The value shown is a percentage, but the verdict compares the number of leads with the limit:
  // 3 leads among 200 relationships show 1.5% and are judged as 3. The list is copied, since the
  // pass is shared and const.
  push_health_check(out, health_check_info(K::Leads), pass.leads, relationships,
                    share_pct(pass.lead_count, relationships), "\u2264 " + limit_text(t.leads_max) + " relationships",
                    static_cast<double>(pass.lead_count) <= t.leads_max, std::nullopt);

  const double lags_value = share_pct(pass.lag_count, relationships);
  push_health_check(out, health_check_info(K::Lags), pass.lags, relationships, lags_value,
                    "\u2264 " + limit_text(t.lags_pct) + "%", at_most(lags_value, t.lags_pct), std::nullopt);

  // With no relationships the share is 0, which would fail any positive minimum, so the verdict
  // below tests for that case first and passes it.
  const double fs_value = share_pct(pass.fs_count, relationships);
  push_health_check(out, health_check_info(K::RelationshipTypes), pass.non_fs, relationships, fs_value,
                    "\u2265 " + limit_text(t.fs_pct) + "% FS", relationships == 0 || at_least(fs_value, t.fs_pct),
                    std::nullopt);
}

void constraint_and_float_checks(const HealthContext& ctx, std::vector<HealthCheck>& out) {
  const wire::Thresholds& t = ctx.thresholds;
  const size_t incomplete = ctx.incomplete.size();

  Details hard;
  for (uint32_t pos : ctx.incomplete) {
    const Activity* a = &ctx.at(pos);
    const Constraint* c = nullptr;
    // The primary constraint wins when both are hard; the secondary is looked at when the primary
    // is missing or soft. An activity is therefore counted once however many hard constraints it
    // has.
    if (a->primary_constraint && is_hard(a->primary_constraint->kind))
      c = &*a->primary_constraint;
    else if (a->secondary_constraint && is_hard(a->secondary_constraint->kind))
      c = &*a->secondary_constraint;
    if (!c) continue;
    std::string reason = c->p6_code + " ";
    if (c->date) append_short_date(reason, c->date->date());
    put_reason(hard, a->id, std::move(reason));
  }
  const double hard_value = share_pct(hard.size(), incomplete);
  push_health_check(out, health_check_info(K::HardConstraints), std::move(hard), incomplete, hard_value,
                    "\u2264 " + limit_text(t.hard_constraints_pct) + "%", at_most(hard_value, t.hard_constraints_pct),
                    std::nullopt);

  Details high_float, negative_float;
  for (uint32_t pos : ctx.incomplete) {
    const std::optional<double>& total_float = ctx.total_float_hrs[pos];
    // An activity without a total float cannot be flagged, yet it stays in the denominator, which
    // is the number of incomplete activities.
    if (!total_float) continue;
    const double days = *total_float / ctx.hours[pos];
    const bool high = days > t.high_float_days;
    const bool negative = *total_float < 0;
    if (!high && !negative) continue;
    const int64_t id = ctx.ids[pos];
    std::string text = "total float " + one_decimal(days) + "d";
    // Both flags can hold together only if the high-float limit is itself negative. The text is
    // copied here because the negative list takes the original two lines further down.
    if (high && negative) put_reason(high_float, id, text);
    if (high && !negative) put_reason(high_float, id, std::move(text));
    if (negative) put_reason(negative_float, id, std::move(text));
  }
  const double high_value = share_pct(high_float.size(), incomplete);
  push_health_check(out, health_check_info(K::HighFloat), std::move(high_float), incomplete, high_value,
                    "\u2264 " + limit_text(t.high_float_pct) + "% over " + limit_text(t.high_float_days) + " days",
                    at_most(high_value, t.high_float_pct), std::nullopt);
  // Read before the move for the same reason as the share. The verdict rests on the list being
  // empty, so a single negative float fails the check whatever its percentage.
  const bool no_negative = negative_float.empty();
  const double negative_value = share_pct(negative_float.size(), incomplete);
  push_health_check(out, health_check_info(K::NegativeFloat), std::move(negative_float), incomplete, negative_value,
                    "= 0", no_negative, std::nullopt);
}

void duration_and_date_checks(const HealthContext& ctx, std::vector<HealthCheck>& out) {
  const wire::Thresholds& t = ctx.thresholds;

  Details long_duration;
  size_t durations = 0;
  for (uint32_t pos : ctx.incomplete) {
    // Milestones are left out of both the flagged list and the denominator, so a schedule full of
    // them does not dilute the share.
    if (ctx.milestone[pos]) continue;
    ++durations;
    // An original duration of 360 hours at 8 hours a day is 45 days, which is flagged under a
    // limit of 44 but not under one of 45.
    const double days = ctx.original_hrs[pos] / ctx.hours[pos];
    if (days > t.high_duration_days)
      put_reason(long_duration, ctx.ids[pos], "original duration " + one_decimal(days) + "d");
  }
  const double duration_value = share_pct(long_duration.size(), durations);
  push_health_check(
      out, health_check_info(K::HighDuration), std::move(long_duration), durations, duration_value,
      "\u2264 " + limit_text(t.high_duration_pct) + "% over " + limit_text(t.high_duration_days) + " days",
      at_most(duration_value, t.high_duration_pct), std::nullopt);

  const std::optional<LocalDateTime>& dd = ctx.project.data_date;
  // Without a data date the check still appears, but with no value and no verdict. The info is a
  // copy, so replacing its description leaves the shared catalogue untouched. The return ends the
  // function, so a check that needs no data date has to go above this point.
  if (!dd) {
    HealthCheckInfo info = health_check_info(K::InvalidDates);
    info.description = kRequiresDataDate;
    push_health_check(out, info, {}, 0, std::nullopt, "= 0", std::nullopt, "Project has no data date.");
    return;
  }
  Details invalid;
  // Completed activities are examined too, because their actual dates can also lie after the data
  // date; the denominator is accordingly the whole assessed set.
  for (const Activity* a : ctx.assessed) {
    auto flag = [&](const char* what, const LocalDateTime& when, const char* side) {
      put_reason(invalid, a->id, std::string(what) + " " + short_datetime_text(when) + " " + side + " data date");
    };
    // Only the first matching fault is reported, actual dates before forecasts, so an activity
    // counts once. A date equal to the data date is valid. The early start is tested for
    // activities not yet started, while the early finish also covers those in progress.
    if (a->actual_start && *a->actual_start > *dd)
      flag("actual start", *a->actual_start, "after");
    else if (a->actual_finish && *a->actual_finish > *dd)
      flag("actual finish", *a->actual_finish, "after");
    else if (a->status == ActivityStatus::NotStarted && a->early_start && *a->early_start < *dd)
      flag("forecast start", *a->early_start, "before");
    else if (a->status != ActivityStatus::Completed && a->early_finish && *a->early_finish < *dd)
      flag("forecast finish", *a->early_finish, "before");
  }
  const bool none_invalid = invalid.empty();
  const double invalid_value = share_pct(invalid.size(), ctx.assessed.size());
  push_health_check(out, health_check_info(K::InvalidDates), std::move(invalid), ctx.assessed.size(), invalid_value,
                    "= 0", none_invalid, std::nullopt);
}

// Checks 10 to 12; only with a data date.
void progress_checks(const HealthContext& ctx, const LocalDateTime& dd, std::vector<HealthCheck>& out) {
  const wire::Thresholds& t = ctx.thresholds;
  // Finishes planned exactly at the data date are included. Both the missed-activities and the
  // execution-index check use this population, which keeps milestones and completed activities.
  std::vector<const Activity*> planned;
  for (const Activity* a : ctx.assessed)
    if (a->planned_finish && *a->planned_finish <= dd) planned.push_back(a);

  Details missed, not_complete;
  size_t completed = 0;
  for (const Activity* a : planned) {
    // The two lists ask different questions: missed goes by the actual finish date, the index by
    // status. With 10 planned, 8 completed and 2 of those late, missed holds 4 entries (40%) while
    // the index is 8 / 10 = 0.8.
    if (a->actual_finish) {
      if (*a->planned_finish < *a->actual_finish) {
        // If the distance cannot be computed the text says 0.0 days, but the activity is still
        // flagged, since the comparison above has already shown that it was late.
        const double days = calendar_days_between(*a->planned_finish, *a->actual_finish).value_or(0.0);
        put_reason(missed, a->id, "finished " + one_decimal(days) + "d late");
      }
    } else {
      put_reason(missed, a->id, "planned finish " + short_date_text(a->planned_finish->date()) + " not achieved");
    }
    if (a->status == ActivityStatus::Completed)
      ++completed;
    else
      put_reason(not_complete, a->id, "planned complete, not complete");
  }
  const double missed_value = share_pct(missed.size(), planned.size());
  // With nothing planned the share is 0, which would look like a pass, so the verdict stays empty
  // instead.
  std::optional<bool> missed_passed;
  if (!planned.empty()) missed_passed = at_most(missed_value, t.missed_pct);
  push_health_check(out, health_check_info(K::MissedTasks), std::move(missed), planned.size(), missed_value,
                    "\u2264 " + limit_text(t.missed_pct) + "%", missed_passed, kPlannedBaselineNote);

  std::optional<double> bei;
  std::optional<bool> bei_passed;
  // Guards the division as well as the verdict: with nothing planned the index has no value, and
  // the note explains why.
  if (!planned.empty()) {
    bei = static_cast<double>(completed) / static_cast<double>(planned.size());
    bei_passed = at_least(*bei, t.bei_min);
  }
  push_health_check(out, health_check_info(K::Bei), std::move(not_complete), planned.size(), bei,
                    "\u2265 " + limit_text(t.bei_min), bei_passed,
                    planned.empty() ? "Nothing was planned to finish before the data date." : kPlannedBaselineNote);

  // CPLI in calendar time. A scheduled end less than a whole minute after the data date gives a
  // zero length, so the ratio has no value then.
  std::optional<double> cpli;
  std::optional<bool> cpli_passed;
  const Project& p = ctx.project;
  if (p.must_finish_by && p.scheduled_end && *p.scheduled_end > dd) {
    const std::optional<int64_t> length = minutes_between(dd, *p.scheduled_end);
    // Negative when the project must finish before its scheduled end. With 100 days from the data
    // date to the scheduled end and a required finish 10 days earlier, the ratio is (144000 -
    // 14400) / 144000 = 0.9 in minutes.
    const std::optional<int64_t> spare = minutes_between(*p.scheduled_end, *p.must_finish_by);
    if (length && spare && *length > 0) {
      cpli = (static_cast<double>(*length) + static_cast<double>(*spare)) / static_cast<double>(*length);
      cpli_passed = at_least(*cpli, t.cpli_min);
    }
  }
  // Added even when there is no ratio; the note then names the dates it needs. The list is empty
  // and the population 0 because the check concerns the project as a whole.
  push_health_check(out, health_check_info(K::Cpli), {}, 0, cpli, "\u2265 " + limit_text(t.cpli_min), cpli_passed,
                    cpli ? "Calendar-time approximation using the project's Must Finish By date."
                         : "Needs a Must Finish By date and a forecast finish after the data date.");
}

void resource_check(const HealthContext& ctx, std::vector<HealthCheck>& out) {
  // The assigned set, kept by position for the project's activities.
  bool any_assigned = false;
  std::vector<uint8_t> assigned(ctx.assessed.size(), 0);
  for (const ResourceAssignment& ra : ctx.schedule.assignments) {
    const std::optional<uint32_t> at = ctx.position.find(ra.activity_id);
    // An assignment counts if it names this project or one of its assessed activities. One that
    // names the project but an activity outside the assessed set marks no position, yet still
    // shows that the project uses resources.
    if (ra.project_id != ctx.project.id && !at) continue;
    any_assigned = true;
    if (at) assigned[*at] = 1;
  }
  Details unassigned;
  size_t population = 0;
  for (uint32_t pos : ctx.incomplete) {
    // Milestones and activities without a positive original duration have no work to assign, so
    // they are neither flagged nor counted.
    if (ctx.milestone[pos] || !(ctx.original_hrs[pos] > 0)) continue;
    ++population;
    if (!assigned[pos]) put_reason(unassigned, ctx.ids[pos], "no resource assignment");
  }
  // A verdict is given only when scoring is switched on and the project has at least one
  // assignment. A project without resources is therefore never failed here, even with scoring on.
  std::optional<bool> passed;
  std::string note = kResourcesInformational;
  if (!any_assigned)
    note = "The project has no resource assignments.";
  else if (ctx.thresholds.resources_scored)
    passed = unassigned.empty();
  const double value = share_pct(unassigned.size(), population);
  push_health_check(out, health_check_info(K::Resources), std::move(unassigned), population, value, "= 0", passed,
                    std::move(note));
}

void dangling_and_sequence_checks(const HealthContext& ctx, const RelationshipPass& pass,
                                  std::vector<HealthCheck>& out) {
  const size_t incomplete = ctx.incomplete.size();
  Details dangling_start, dangling_finish;
  for (uint32_t pos : ctx.incomplete) {
    if (ctx.milestone[pos]) continue;
    const int64_t id = ctx.ids[pos];
    // Applies to activities that have not started and have at least one assessed predecessor;
    // those with none belong to the missing-logic check. If the predecessors are all
    // Finish-to-Finish or Start-to-Finish, nothing determines the start.
    if (const auto preds = ctx.predecessors_of(pos); !preds.empty() && !ctx.started[pos]) {
      bool driven = false;
      for (const IndexedRelationship& r : preds)
        driven = driven || r.kind == RelationshipKind::FS || r.kind == RelationshipKind::SS;
      if (!driven) put_reason(dangling_start, id, "start not driven by any FS/SS predecessor");
    }
    // Both flags come from the constructor's walk over the relationships. An activity whose
    // successors are tied only by Start-to-Start or Start-to-Finish links is flagged, because its
    // late finish would push nothing.
    if (ctx.has_successor[pos] && !ctx.drives_successor[pos])
      put_reason(dangling_finish, id, "finish does not drive any FS/FF successor");
  }
  // The exact comparison with 0.0 below is sound: share_pct returns exactly zero when nothing is
  // flagged and a positive number otherwise.
  const double start_value = share_pct(dangling_start.size(), incomplete);
  push_health_check(out, health_check_info(K::DanglingStart), std::move(dangling_start), incomplete, start_value, "= 0",
                    start_value == 0.0, std::nullopt);
  const double finish_value = share_pct(dangling_finish.size(), incomplete);
  push_health_check(out, health_check_info(K::DanglingFinish), std::move(dangling_finish), incomplete, finish_value,
                    "= 0", finish_value == 0.0, std::nullopt);

  const size_t relationships = ctx.population;
  push_health_check(out, health_check_info(K::LongLags), pass.long_lags, relationships,
                    share_pct(pass.long_lags.size(), relationships),
                    "none over " + limit_text(ctx.thresholds.long_lag_days) + " days", pass.long_lags.empty(),
                    std::nullopt);

  Details out_of_sequence;
  size_t started = 0;
  // Runs over the assessed activities and not just the incomplete ones, since completed work may
  // have been started out of sequence too.
  for (uint32_t pos = 0; pos < ctx.assessed.size(); ++pos) {
    if (!ctx.started[pos]) continue;
    const Activity* a = &ctx.at(pos);
    ++started;
    for (const IndexedRelationship& r : ctx.predecessors_of(pos)) {
      if (r.kind != RelationshipKind::FS) continue;
      const Activity& p = ctx.at(r.predecessor);
      // Reading the actual start needs no test because started is set only when it exists. A
      // predecessor with no actual finish counts as unfinished, a start at the very moment of its
      // finish is in sequence, and lag is not considered.
      if (!p.actual_finish || *p.actual_finish > *a->actual_start) {
        put_reason(out_of_sequence, a->id, "started before FS predecessor " + p.code + " finished");
        // One offending predecessor is enough; stopping here keeps one entry per activity, so the
        // share is of started activities.
        break;
      }
    }
  }
  // With nothing started there is no sequence to judge, so the verdict stays empty instead of
  // passing.
  std::optional<bool> sequence_passed;
  if (started > 0) sequence_passed = out_of_sequence.empty();
  const double sequence_value = share_pct(out_of_sequence.size(), started);
  push_health_check(out, health_check_info(K::OutOfSequence), std::move(out_of_sequence), started, sequence_value,
                    "= 0", sequence_passed, std::nullopt);
}

}  // namespace

// An empty population gives 0 instead of dividing by zero; 3 flagged of 40 give 7.5. Zero can thus
// also mean that there was nothing to check, so callers for whom that matters test the population
// themselves.
double share_pct(size_t flagged, size_t population) {
  return population == 0 ? 0.0 : 100.0 * static_cast<double>(flagged) / static_cast<double>(population);
}

// Fills the arrays in one walk over the activities, so that entry k of each describes assessed[k].
// assessed holds pointers into the schedule, which must therefore outlive the context and keep its
// activities in place.
HealthContext::HealthContext(const Schedule& s, const Project& p, const wire::Thresholds& t)
    : schedule(s), project(p), thresholds(t) {
  const HoursPerDayTable table = calendar_hours_per_day(s);
  // A missing calendar and an id that is not in the table both yield the fallback.
  auto hours_of = [&](const std::optional<int64_t>& calendar, double fallback) {
    if (!calendar) return fallback;
    auto it = table.find(*calendar);
    return it == table.end() ? fallback : it->second;
  };
  // Set before the loop because activities without a usable calendar fall back to it; the project
  // itself falls back to 8 hours.
  project_hours = hours_of(p.default_calendar_id, 8.0);
  assessed.reserve(s.activities.size());
  ids.reserve(s.activities.size());
  hours.reserve(s.activities.size());
  open.reserve(s.activities.size());
  milestone.reserve(s.activities.size());
  started.reserve(s.activities.size());
  original_hrs.reserve(s.activities.size());
  total_float_hrs.reserve(s.activities.size());
  code_begin.reserve(s.activities.size() + 1);
  // The codes are stored end to end in one string, with code k lying between code_begin[k] and
  // code_begin[k + 1]. Codes A10 and B2 give "A10B2" with offsets 0, 3, 5, hence one offset more
  // than there are activities.
  code_begin.push_back(0);
  for (const Activity& a : s.activities) {
    // Level-of-effort and summary activities get no position, so they are absent from every check
    // and from the report's population.
    if (a.project_id != p.id || a.kind == ActivityKind::LevelOfEffort || a.kind == ActivityKind::WbsSummary) continue;
    const auto pos = static_cast<uint32_t>(assessed.size());
    assessed.push_back(&a);
    ids.push_back(a.id);
    hours.push_back(hours_of(a.calendar_id, project_hours));
    open.push_back(a.status != ActivityStatus::Completed);
    // Positions are added in ascending order, so the checks that walk this list follow schedule
    // order.
    if (open.back()) incomplete.push_back(pos);
    milestone.push_back(is_milestone(a.kind));
    started.push_back(a.actual_start.has_value());
    original_hrs.push_back(a.original_duration_hrs);
    total_float_hrs.push_back(a.total_float_hrs);
    codes += a.code;
    code_begin.push_back(static_cast<uint32_t>(codes.size()));
  }
  // Has to come before the relationships are read, as it turns their activity ids into positions.
  position.build(ids);
  const size_t n = assessed.size();

  // The relationships with both ends assessed, in schedule order; a relationship with one end only
  // marks that end as linked outside the project.
  external_predecessor.assign(n, 0);
  external_successor.assign(n, 0);
  has_successor.assign(n, 0);
  drives_successor.assign(n, 0);
  std::vector<IndexedRelationship> index;
  if (n > 0) {
    index.reserve(s.relationships.size());
    for (const Relationship& r : s.relationships) {
      const std::optional<uint32_t> succ = position.find(r.successor_id);
      const std::optional<uint32_t> pred = position.find(r.predecessor_id);
      // The one-sided cases also cover links to level-of-effort and summary activities of this
      // same project, as those have no position. A link with neither end assessed is dropped.
      if (succ && pred)
        index.push_back({*pred, *succ, r.lag_hrs, r.kind});
      else if (succ)
        external_predecessor[*succ] = 1;
      else if (pred)
        external_successor[*pred] = 1;
    }
  }
  for (const IndexedRelationship& r : index) {
    // Marked for each link with both ends assessed, whether or not it is in the population, so the
    // logic and dangling checks see links that the percentages leave out.
    has_successor[r.predecessor] = 1;
    if (r.kind == RelationshipKind::FS || r.kind == RelationshipKind::FF) drives_successor[r.predecessor] = 1;
    population += in_population(r);
  }
  // Brings the relationships of one successor together for the per-activity loops.
  // relationship_pass keeps the first or the last match of a group, so the texts it reports depend
  // on the order inside each group.
  PositionGroups<IndexedRelationship> predecessors = group_by_position<IndexedRelationship>(
      index.size(), n, [&](size_t i) { return index[i].successor; }, [&](size_t i) { return index[i]; });
  pred_begin = std::move(predecessors.begin);
  by_successor = std::move(predecessors.items);
}

HealthReport run_health_checks(const Schedule& schedule, int64_t project_id, const wire::Thresholds& thresholds,
                               bool run_engine) {
  HealthReport report;
  report.thresholds = thresholds;
  const Project* project = find_project(schedule, project_id);
  // An unknown project gives a report with the thresholds and an explanatory basis, but no checks,
  // rows or population.
  if (!project) {
    report.basis = std::string(kHealthProjectNotFound);
    return report;
  }
  const HealthContext ctx(schedule, *project, thresholds);
  const RelationshipPass pass = relationship_pass(ctx);

  std::vector<HealthCheck>& checks = report.checks;
  checks.reserve(kHealthCheckCount);
  logic_checks(ctx, pass, checks);
  constraint_and_float_checks(ctx, checks);
  duration_and_date_checks(ctx, checks);
  // Without a data date these three checks are missing from the report altogether, unlike the
  // invalid-dates check, which is added without a verdict.
  if (project->data_date) progress_checks(ctx, *project->data_date, checks);
  resource_check(ctx, checks);
  dangling_and_sequence_checks(ctx, pass, checks);
  // Adds its results to the same list, so it has to run before the sorting and scoring below.
  if (run_engine) report.critical_path_test = run_engine_health_checks(ctx, checks);

  sort_health_checks(checks);
  score_health_report(report);
  report.basis = std::string(kHealthBasis);

  std::vector<int64_t> wbs_ids;
  wbs_ids.reserve(schedule.wbs.size());
  // One id per node in the order of schedule.wbs, so a position found in the index is also the
  // node's place in that vector.
  for (const WbsNode& node : schedule.wbs) wbs_ids.push_back(node.id);
  WbsIndex wbs;
  wbs.build(wbs_ids);
  report.activities = flagged_activity_rows(checks, ctx.position, ctx.assessed, ctx.hours, schedule.wbs, wbs);

  report.data_date = project->data_date;
  report.population = ctx.assessed.size();
  return report;
}

}  // namespace norvo::analytics
