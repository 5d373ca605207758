/*
 * Measures how far each enabled delay event moves the project finish and its open milestones, by
 * editing and rescheduling copies of one prepared schedule. Each event is run twice, once alone
 * and once on top of the enabled events before it, so the order of events shapes the incremental
 * figures but not the isolated ones. A last scenario run applies the events together with the
 * edits that belong to no event, and its finish is set against the sum of the isolated delays. A
 * scheduling failure ends the whole analysis, while an edit that fails is only noted on its
 * event's row.
 */
#include "norvo/planning/delay_analysis.hpp"
#include "norvo/model/schedule_queries.hpp"

#include <algorithm>
#include <chrono>
#include <unordered_map>

#include "norvo/analytics/hours_per_day.hpp"
#include "norvo/planning/apply_edits.hpp"
#include "norvo/planning/scenario_run.hpp"
#include "norvo/text/ascii.hpp"

namespace norvo::planning {

using namespace analytics;

using planning::days_between;
using planning::milestone_date;
using planning::round2;

// Works on a copy, so every run starts from the same engine schedule and no event's edits leak
// into another's isolated run. Edits that could not be applied do not stop it; they come back in
// the outcomes for the caller to report.
Result<AppliedSchedule> delay_apply_and_schedule(const wire::PreparedRun& prepared, int64_t project_id,
                                                 std::span<const wire::Edit> edits) {
  AppliedSchedule out;
  Schedule copy = prepared.engine_schedule;
  out.outcomes = planning::apply_edits(copy, project_id, edits);
  auto scheduled = wire::schedule_dataset_project(copy, project_id);
  // Two layers are checked here: an error is passed on, while a success that holds no schedule
  // falls to the else branch below.
  if (!scheduled) return scheduled.take_error();
  if (*scheduled) {
    out.schedule = std::move((*scheduled)->first);
    out.finish = (*scheduled)->second.project_finish;
  } else {
    // With nothing rescheduled, the edited copy is returned with the base finish, so a comparison
    // with the base shows no movement of the finish.
    out.schedule = std::move(copy);
    out.finish = prepared.base_result.project_finish;
  }
  return out;
}

namespace {

bool is_open_milestone(const Activity& a) { return is_milestone(a.kind) && a.status != ActivityStatus::Completed; }

// Hours per day of an activity: its calendar's, else the project default's, else 8.
struct DayHours {
  HoursPerDayTable table;
  double project = 8.0;
  DayHours(const Schedule& s, int64_t project_id) : table(calendar_hours_per_day(s)) {
    if (const Project* p = find_project(s, project_id); p && p->default_calendar_id)
      if (auto it = table.find(*p->default_calendar_id); it != table.end()) project = it->second;
  }
  double of(const Activity& a) const {
    if (a.calendar_id)
      if (auto it = table.find(*a.calendar_id); it != table.end()) return it->second;
    return project;
  }
};

// The map points into the schedule's activities, so the schedule must outlive it and its activity
// list must not change meanwhile. Of two activities in the project with one code, the later
// counts.
std::unordered_map<std::string, const Activity*> index_by_code(const Schedule& s, int64_t project_id) {
  std::unordered_map<std::string, const Activity*> out;
  for (const Activity& a : s.activities)
    if (a.project_id == project_id) out.insert_or_assign(a.code, &a);
  return out;
}

// The activity codes an edit aims at, and what it puts in as days of delay.
void targets_of(const wire::Edit& e, std::vector<std::string>& codes) {
  // Relationship edits aim at the successor only. Edit kinds not named here add no code, so an
  // event made up of them alone gets no available float and is not marked critical. Codes may
  // repeat, which does no harm to the minimum and membership tests they are used for.
  std::visit(
      [&](const auto& op) {
        using T = std::decay_t<decltype(op)>;
        if constexpr (std::is_same_v<T, wire::DurationEdit> || std::is_same_v<T, wire::ConstraintEdit> ||
                      std::is_same_v<T, wire::CalendarEdit>)
          codes.push_back(op.activity);
        else if constexpr (std::is_same_v<T, wire::BulkDurationEdit> || std::is_same_v<T, wire::BulkCalendarEdit>)
          codes.insert(codes.end(), op.scope.activities.begin(), op.scope.activities.end());
        else if constexpr (std::is_same_v<T, wire::AddRelationshipEdit> ||
                           std::is_same_v<T, wire::DeleteRelationshipEdit> ||
                           std::is_same_v<T, wire::ModifyRelationshipEdit>)
          codes.push_back(op.succ);
        else if constexpr (std::is_same_v<T, wire::FragnetEdit>) {
          for (const wire::Link& l : op.succs) codes.push_back(l.activity);
          for (const wire::Link& l : op.preds) codes.push_back(l.activity);
        }
      },
      e.op);
}

// For a duration edit the current length is the stored remaining hours over the activity's hours
// per day. With 80 hours at 8 a day it is 10 days: Set 15 gives 5, Delta 3 gives 3 and Pct 20
// gives 2. Set below the current length gives a negative number.
double input_days_of(const wire::Edit& e, const std::unordered_map<std::string, const Activity*>& source,
                     const DayHours& source_hours) {
  if (const auto* d = std::get_if<wire::DurationEdit>(&e.op)) {
    auto it = source.find(d->activity);
    // A code the stored schedule lacks counts as no input, even for Delta, which needs no current
    // length.
    if (it == source.end()) return 0.0;
    const double current = it->second->remaining_duration_hrs / source_hours.of(*it->second);
    switch (d->mode) {
      case wire::DurationMode::Set:
        return d->value - current;
      case wire::DurationMode::Delta:
        return d->value;
      case wire::DurationMode::Pct:
        return current * d->value / 100.0;
    }
  }
  // A negative lag counts as zero, so it cannot offset the input of the event's other edits.
  if (const auto* r = std::get_if<wire::AddRelationshipEdit>(&e.op)) return std::max(r->lag_days, 0.0);
  if (const auto* f = std::get_if<wire::FragnetEdit>(&e.op)) return f->duration_days;
  return 0.0;
}

}  // namespace

Result<DelayAnalysisResult> run_delay_analysis(const wire::PreparedRun& prepared, int64_t project_id,
                                               std::span<const wire::Edit> edits,
                                               std::span<const wire::DelayEvent> events,
                                               const std::string& base_label) {
  const auto start = std::chrono::steady_clock::now();
  DelayAnalysisResult out;
  std::vector<const wire::DelayEvent*> enabled;
  for (const wire::DelayEvent& ev : events)
    if (ev.enabled) enabled.push_back(&ev);

  const Schedule& base = prepared.engine_schedule;
  const DayHours hours(base, project_id);
  const Project* base_project = find_project(base, project_id);
  // Float at or below this many hours counts as critical; it is zero when the project is missing
  // or sets no limit.
  const double critical_hrs = base_project ? base_project->critical_float_hrs.value_or(0.0) : 0.0;
  const auto base_index = index_by_code(base, project_id);
  std::vector<const Activity*> open_milestones;
  for (const Activity& a : base.activities)
    if (a.project_id == project_id && is_open_milestone(a)) open_milestones.push_back(&a);
  // Input days are measured against the stored schedule, whereas float and milestone dates come
  // from the engine schedule.
  const DayHours source_hours(prepared.stored_schedule, project_id);
  const auto source_index = index_by_code(prepared.stored_schedule, project_id);

  const auto base_finish = prepared.base_result.project_finish;
  // Starts at one for the base result, then grows by two per event and one for the combined run:
  // three events give 8.
  uint64_t runs = 1;
  std::optional<LocalDateTime> previous = base_finish;
  std::vector<wire::Edit> cumulative;
  std::unordered_map<std::string, std::map<std::string, double>> slips;

  for (const wire::DelayEvent* ev : enabled) {
    std::vector<wire::Edit> own;
    for (const wire::Edit& e : edits)
      if (e.enabled && e.event && *e.event == ev->id) own.push_back(e);
    auto isolated = delay_apply_and_schedule(prepared, project_id, own);
    if (!isolated) return isolated.take_error();

    DelayEventRun row;
    row.id = ev->id;
    row.name = ev->name;
    row.party = ev->party.empty() ? "Unassigned" : ev->party;
    row.edits = own.size();

    const auto iso_index = index_by_code(isolated->schedule, project_id);
    for (const Activity* m : open_milestones) {
      auto it = iso_index.find(m->code);
      if (it == iso_index.end()) continue;
      const auto slip = days_between(milestone_date(*m), milestone_date(*it->second));
      if (!slip) continue;
      // The size is tested and not the sign, so milestones that move earlier are recorded too.
      if (std::abs(*slip) > 0.001) slips[m->code].insert_or_assign(ev->id, *slip);
      if (*slip > 0) ++row.milestones_delayed;
    }

    // The cumulative run replays all edits so far from the base. If the finish slips 4 days after
    // the first event and 6 after the second, the incremental days are 4 and 2.
    cumulative.insert(cumulative.end(), own.begin(), own.end());
    auto cum = delay_apply_and_schedule(prepared, project_id, cumulative);
    if (!cum) return cum.take_error();
    runs += 2;

    std::vector<std::string> targets;
    for (const wire::Edit& e : own) targets_of(e, targets);
    // The smallest float among the targets before the event, in days of each target's own
    // calendar. It stays unset if no target has a known float.
    std::optional<double> least;
    for (const std::string& code : targets) {
      auto it = base_index.find(code);
      if (it == base_index.end() || !it->second->total_float_hrs) continue;
      const double days = *it->second->total_float_hrs / hours.of(*it->second);
      least = least ? std::min(*least, days) : days;
    }
    if (least) row.available_float_days = round2(*least);
    row.isolated_days = days_between(base_finish, isolated->finish);
    double raw = 0.0;
    for (const wire::Edit& e : own) raw += input_days_of(e, source_index, source_hours);
    row.input_days = round2(raw);
    // Looks at float after the isolated run, so a target that was critical beforehand counts as
    // well.
    for (const Activity& a : isolated->schedule.activities) {
      if (a.project_id != project_id || !a.total_float_hrs || *a.total_float_hrs > critical_hrs) continue;
      if (std::any_of(targets.begin(), targets.end(), [&](const std::string& t) { return ascii_iequals(t, a.code); })) {
        row.critical_after = true;
        break;
      }
    }
    for (const wire::EditOutcome& o : isolated->outcomes)
      if (!o.ok) row.failed.push_back(o.message);
    row.incremental_days = days_between(previous, cum->finish);
    row.cumulative_days = days_between(base_finish, cum->finish);
    // Input that did not reach the finish: 10 days in and 4 days of isolated slip leave 6
    // absorbed. An earlier finish counts as no slip, and slip beyond the input gives 0 and not a
    // negative figure.
    if (row.isolated_days) row.absorbed_days = round2(std::max(raw - std::max(*row.isolated_days, 0.0), 0.0));
    previous = cum->finish;
    out.events.push_back(std::move(row));
  }

  // Edits of disabled or unknown events are left out, but enabled edits without an event are kept.
  // The combined finish can therefore differ from the last cumulative one.
  std::vector<wire::Edit> combined_edits;
  for (const wire::Edit& e : edits) {
    if (!e.enabled) continue;
    if (!e.event) {
      ++out.ungrouped_edits;
      combined_edits.push_back(e);
    } else if (std::any_of(enabled.begin(), enabled.end(),
                           [&](const wire::DelayEvent* ev) { return ev->id == *e.event; })) {
      combined_edits.push_back(e);
    }
  }
  auto combined = planning::run_scenario(prepared, project_id, combined_edits, base_label, "All delay events");
  if (!combined) return combined.take_error();
  out.combined = std::move(*combined);
  ++runs;

  double sum = 0.0;
  for (const DelayEventRun& r : out.events) {
    // An event that pulls the finish in counts as zero, so it does not hide delay caused by
    // another event or party.
    const double iso = r.isolated_days ? std::max(*r.isolated_days, 0.0) : 0.0;
    sum += iso;
    out.by_party[r.party] += iso;
  }
  out.sum_isolated_days = round2(sum);
  out.combined_days = out.combined.finish_delta_days;
  const double c = out.combined_days ? std::max(*out.combined_days, 0.0) : 0.0;
  // Isolated delays of 5 and 4 days with a combined delay of 6 give -3, meaning the events
  // overlap. A positive value means more delay together than apart, including any from ungrouped
  // edits.
  out.interaction_days = round2(c - sum);

  std::unordered_map<std::string, const wire::ScenarioMilestone*> combined_rows;
  for (const wire::ScenarioMilestone& m : out.combined.milestones) combined_rows.insert_or_assign(m.code, &m);
  for (const Activity* m : open_milestones) {
    DelayMilestone row;
    row.code = m->code;
    row.name = m->name;
    row.base = milestone_date(*m);
    // The slips are moved out and the entry erased, so a second open milestone with the same code
    // gets an empty map.
    if (auto it = slips.find(m->code); it != slips.end()) {
      row.by_event = std::move(it->second);
      slips.erase(it);
    }
    if (auto it = combined_rows.find(m->code); it != combined_rows.end()) {
      row.combined = it->second->scenario;
      row.combined_days = it->second->delta_days;
    }
    out.milestones.push_back(std::move(row));
  }
  // Milestones without a base date come first, then the rest by date; equal ones keep their
  // schedule order.
  std::stable_sort(out.milestones.begin(), out.milestones.end(), [](const DelayMilestone& x, const DelayMilestone& y) {
    if (!x.base || !y.base) return !x.base && y.base;
    return *x.base < *y.base;
  });

  out.base_finish = base_finish;
  if (const Project* p = find_project(prepared.stored_schedule, project_id)) out.p6_finish = p->scheduled_end;
  out.combined_finish = out.combined.scenario_finish;
  out.engine_matches_p6 = out.combined.engine_matches_p6;
  out.runs = runs;
  out.elapsed_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return out;
}

}  // namespace norvo::planning
