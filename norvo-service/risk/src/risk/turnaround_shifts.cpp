/*
 * Turns compared plan rows and milestones into the tables of a turnaround: load per 12-hour shift,
 * span per phase, and hours from the window's start per milestone. The builders do not depend on
 * one another and can run in any order. They share hours_between, and the shift and phase tables
 * both leave deleted rows out.
 */
#include "norvo/risk/turnaround_shifts.hpp"

#include <algorithm>
#include <map>

#include "norvo/text/datetime_span.hpp"

namespace norvo::risk {

namespace {

constexpr int64_t kShiftMinutes = 12 * 60;

bool planned(const wire::CompareRow& row) { return row.state != "deleted"; }

}  // namespace

// A span that cannot be computed counts as 0 hours; 90 minutes give 1.5.
double hours_between(const LocalDateTime& from, const LocalDateTime& to) {
  const auto minutes = minutes_between(from, to);
  return minutes ? static_cast<double>(*minutes) / 60.0 : 0.0;
}

std::vector<wire::ShiftRow> build_shift_table(const std::vector<wire::CompareRow>& rows,
                                              const LocalDateTime& window_start,
                                              const std::optional<LocalDateTime>& plan_finish,
                                              std::vector<std::string>& warnings) {
  std::vector<wire::ShiftRow> shifts;
  const LocalDateTime end = plan_finish.value_or(window_start);
  int64_t start_min = to_epoch_minutes(window_start);
  // The body moves start_min on before the loop reads it for the next s. Without a plan finish,
  // end equals the window's start and the table stays empty.
  for (LocalDateTime s = window_start; s < end; s = from_epoch_minutes(start_min)) {
    if (shifts.size() == kMaxShiftRows) {
      warnings.emplace_back(kShiftTableLimitedWarning);
      break;
    }
    start_min += kShiftMinutes;
    const LocalDateTime t = from_epoch_minutes(start_min);
    wire::ShiftRow row;
    row.start = s;
    for (const auto& r : rows) {
      if (!planned(r) || !r.b_start || !r.b_finish) continue;
      // Shifts are half-open, so a finish on a boundary belongs to the shift that starts there and
      // is counted once.
      const bool finishes_here = s <= *r.b_finish && *r.b_finish < t;
      if (r.milestone) {
        if (finishes_here) row.milestones.push_back(r.code + " " + r.name);
        continue;
      }
      if (*r.b_start<t&& * r.b_finish> s) {
        ++row.working;
        if (r.b_critical) ++row.critical;
      }
      if (finishes_here) ++row.finishing;
    }
    shifts.push_back(std::move(row));
  }
  return shifts;
}

std::vector<wire::PhaseRow> build_phases(const std::vector<wire::CompareRow>& rows, const LocalDateTime& window_start) {
  std::map<std::string, wire::PhaseRow> by_key;
  for (const auto& r : rows) {
    if (!planned(r) || r.milestone) continue;
    // Phases are the first WBS level: "T1.2.3" gives "T1". Without a dot find returns npos and
    // substr keeps the whole text.
    std::string key = r.wbs.substr(0, r.wbs.find('.'));
    if (key.empty()) key = "(project level)";
    auto [it, added] = by_key.try_emplace(key);
    wire::PhaseRow& phase = it->second;
    if (added) phase.wbs = key;
    ++phase.activities;
    if (r.b_critical) ++phase.critical;
    if (r.b_start && (!phase.start || *r.b_start < *phase.start)) phase.start = r.b_start;
    if (r.b_finish && (!phase.finish || *r.b_finish > *phase.finish)) phase.finish = r.b_finish;
  }
  std::vector<wire::PhaseRow> phases;
  phases.reserve(by_key.size());
  for (auto& entry : by_key) {
    wire::PhaseRow& phase = entry.second;
    // Work before the window does not count: a phase from 10 hours before the window's start to 30
    // hours after it has 30 hours, and one finished earlier has 0.
    if (phase.start && phase.finish)
      phase.hours = std::max(hours_between(std::max(*phase.start, window_start), *phase.finish), 0.0);
    phases.push_back(std::move(phase));
  }
  // An empty start sorts before any date, so undated phases come first; equal starts keep the
  // map's key order.
  std::stable_sort(phases.begin(), phases.end(),
                   [](const wire::PhaseRow& a, const wire::PhaseRow& b) { return a.start < b.start; });
  return phases;
}

std::vector<wire::TurnaroundMilestone> build_turnaround_milestones(
    const std::vector<wire::ScenarioMilestone>& milestones, const LocalDateTime& window_start) {
  std::vector<wire::TurnaroundMilestone> out;
  out.reserve(milestones.size());
  for (const auto& m : milestones) {
    wire::TurnaroundMilestone row;
    row.code = m.code;
    row.name = m.name;
    row.date = m.scenario;
    if (m.scenario) row.hours_from_start = hours_between(window_start, *m.scenario);
    out.push_back(std::move(row));
  }
  return out;
}

}  // namespace norvo::risk
