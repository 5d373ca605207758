// Schedule compression on the prepared network: every candidate re-dates the network of the current
// schedule with its one change and is undone; an accepted change is made in the schedule copy and in
// the network alike, so the network always stands for the copy.
#include "norvo/planning/compression_run.hpp"
#include "norvo/planning/compression_network.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <set>
#include <unordered_set>

#include "norvo/analytics/scope.hpp"
#include "norvo/cpm/options.hpp"
#include "norvo/cpm/pass.hpp"
#include "norvo/planning/apply_edits.hpp"
#include "norvo/planning/scenario_run.hpp"
#include "norvo/text/number.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo::planning {

namespace {

// Limits the network passes spent on single changes in one round; candidates are sorted by cost,
// so the dearest are the ones left untried.
constexpr size_t kMostSingleTries = 25;
constexpr uint64_t kMostSteps = 1000;

std::string fixed(double value, unsigned decimals) {
  std::string out;
  append_fixed_decimals(out, value, decimals);
  return out;
}

// Also turns negative zero into plain zero: -0.000001 rounds to -0.0, which would otherwise show
// its sign when printed.
double round5(double x) {
  const double r = std::round(x * 100000.0) / 100000.0;
  return r == 0.0 ? 0.0 : r;
}

// Milestones, level of effort and summaries have no work of their own to shorten, and completed
// activities have none left. The fast-track search applies the same test to predecessors.
bool never_crashed(const Activity& a) {
  switch (a.kind) {
    case ActivityKind::StartMilestone:
    case ActivityKind::FinishMilestone:
    case ActivityKind::LevelOfEffort:
    case ActivityKind::WbsSummary:
      return true;
    default:
      return a.status == ActivityStatus::Completed;
  }
}

// One possible change, valid only for the round that collected it, because the amounts depend on
// the remaining hours and overlaps at that time.
struct Candidate {
  bool crash = true;
  size_t position = 0;  // activity position (crash) or relationship position (fast-track)
  double amount = 0.0;  // hours off (crash) or the new overlap percent (fast-track)
  double cost_per_day = 0.0;
  double crash_days = 0.0;
};

std::optional<LocalDateTime> finish_of(std::optional<int64_t> minutes) {
  if (!minutes) return std::nullopt;
  return cpm::minutes_to_datetime(*minutes);
}

}  // namespace

// Spreads the remaining labour cost over the starting remaining days and takes the premium
// percentage of that. A cost of 4000 over 80 h at 8 h/day is 400 a day, so a 50% premium gives
// 200. Using the starting hours keeps the rate constant while the activity is shortened. Without
// labour cost or starting duration, the configured rate applies.
double crash_cost_lookup(const CrashCostContext& context, const Activity& activity) {
  double labour = 0.0;
  if (auto c = context.costs.find(activity.id); c != context.costs.end()) labour = c->second.labour_remaining_cost;
  double start = 0.0;
  if (auto s = context.start_remaining_hours.find(activity.id); s != context.start_remaining_hours.end())
    start = s->second;
  const double hpd = context.hours.of(activity.calendar_id);
  if (labour > 0.0 && start / hpd > 0.0) return labour / (start / hpd) * context.config.crash_premium_pct / 100.0;
  return context.config.crash_cost_per_day;
}

namespace {

// A target from a number of days to save: that many days (in whole minutes) before the base finish.
std::optional<LocalDateTime> compression_target(const wire::CompressionConfig& config,
                                                const std::optional<LocalDateTime>& base_finish) {
  // An explicit target wins over a number of days to save.
  if (config.target) return config.target;
  if (!config.days_to_save || !base_finish) return std::nullopt;
  // These are calendar days of 24 hours, not work days: 2.5 days is 3600 minutes.
  const double minutes = std::trunc(*config.days_to_save * 1440.0);
  const int64_t base_minute = cpm::datetime_to_minutes(*base_finish);
  // The cast to an integer is undefined for NaN, infinity or values out of range, so such input
  // yields no target.
  if (std::isfinite(minutes) && std::fabs(minutes) < 1e15)
    return cpm::minutes_to_datetime(base_minute - static_cast<int64_t>(minutes));
  return std::nullopt;
}

// The search's working state: the schedule copy and its network, which always stand for one another,
// the indexes built once, and the steps accepted so far.
struct Compression {
  // The references are borrowed from run_compression, whose locals must outlive this object.
  const wire::CompressionConfig& config;
  int64_t project_id;
  wire::CompressionResult& out;
  Schedule& copy;
  CompressionNetwork& network;
  const HoursPerDayContext& hours;
  const std::unordered_map<int64_t, ActivityCosts>& costs;

  std::unordered_set<int64_t> protected_ids{};
  std::unordered_set<int64_t> crash_ids{};
  // Maps an activity id to its index in the schedule copy. This is not the network position, which
  // comes from position_of; the two must not be mixed.
  std::unordered_map<int64_t, size_t> position{};
  std::unordered_map<int64_t, double> start_remaining{};
  // Indexed by relationship position, like overlaps and link_steps, so relationships in the copy
  // must not be added, removed or reordered during the search.
  std::vector<RelationshipKind> kind_snapshot{};
  std::vector<double> lag_snapshot{};  // each link's own lag, kept under every overlap
  std::map<std::pair<uint32_t, uint32_t>, std::vector<uint32_t>> links_of_pair{};  // network positions to links
  std::map<std::pair<int64_t, int64_t>, uint32_t> relationships_of_pair{};

  std::optional<LocalDateTime> base_finish{};
  std::optional<LocalDateTime> current_finish{};
  double cumulative = 0.0;
  std::map<size_t, double> overlaps{};                 // relationship position to overlap percent
  // Holds indexes into out.steps, from which write_actions later adds up the cost of each link.
  std::map<size_t, std::vector<size_t>> link_steps{};  // relationship position to its fast-track steps

  CrashCostContext cost_context() const { return CrashCostContext{costs, start_remaining, hours, config}; }
};

// The protected and crashable activities, positions, starting durations and the link tables.
void index_compression(Compression& c) {
  const Schedule& copy = c.copy;
  std::unordered_map<std::string, const Activity*> by_code;
  for (const Activity& a : copy.activities)
    if (a.project_id == c.project_id) by_code[a.code] = &a;
  for (const auto& text : c.config.protected_codes) {
    // White space around the typed code is ignored. A code that is not found gives a warning and
    // the run goes on.
    auto it = by_code.find(std::string(trim_white_space(text)));
    if (it == by_code.end())
      c.out.warnings.push_back("Protected activity " + text + " not found");
    else
      c.protected_ids.insert(it->second->id);
  }
  if (c.config.protected_scope)
    for (size_t i : analytics::resolve_scope(copy, c.project_id, *c.config.protected_scope, true, false))
      c.protected_ids.insert(copy.activities[i].id);
  // Must follow both protection steps above, because protected activities are filtered out here
  // once and crash candidates are later checked against crash_ids only.
  for (size_t i : analytics::resolve_scope(copy, c.project_id, c.config.crash_scope, false, false))
    if (!c.protected_ids.count(copy.activities[i].id)) c.crash_ids.insert(copy.activities[i].id);
  for (size_t i = 0; i < copy.activities.size(); ++i) {
    const Activity& a = copy.activities[i];
    c.position.try_emplace(a.id, i);
    // Recorded before any crash, as the crash limit, the cost rate and the final actions are all
    // measured from this starting value.
    if (a.project_id == c.project_id) c.start_remaining.try_emplace(a.id, a.remaining_duration_hrs);
  }
  for (const Relationship& r : copy.relationships) {
    c.kind_snapshot.push_back(r.kind);
    c.lag_snapshot.push_back(r.lag_hrs);
    ++c.relationships_of_pair[{r.predecessor_id, r.successor_id}];
  }
  const auto& links = c.network.net().links;
  for (uint32_t l = 0; l < links.size(); ++l) c.links_of_pair[{links[l].predecessor, links[l].successor}].push_back(l);
}

// The one network link of a relationship whose pair has no other relationship; none otherwise.
std::optional<uint32_t> single_link(Compression& c, const Relationship& r) {
  // With two relationships between the same activities, an edit that names only the pair could not
  // tell them apart, so such pairs are never fast-tracked.
  if (c.relationships_of_pair[{r.predecessor_id, r.successor_id}] != 1) return std::nullopt;
  const auto p = c.network.net().position_of(r.predecessor_id), s = c.network.net().position_of(r.successor_id);
  if (!p || !s) return std::nullopt;
  auto it = c.links_of_pair.find({*p, *s});
  if (it == c.links_of_pair.end() || it->second.size() != 1) return std::nullopt;
  return it->second.front();
}

// Books a change that is already made: adds the step and a curve point, then moves the current
// finish that later gains are measured from. The running cost stays unrounded and only the
// reported values are rounded. With 1000 spent, 2 days saved and 300 indirect cost a day, the
// curve point shows 600 saved and a net cost of 400.
void accept(Compression& c, const std::string& kind, std::string detail, double cost,
            std::optional<LocalDateTime> finish, double gain) {
  c.cumulative += cost;
  const double saved = days_between(finish, c.base_finish).value_or(0.0);
  c.out.steps.push_back(wire::CompressionStep{c.out.steps.size() + 1, kind, std::move(detail), finish, gain,
                                              round2(cost), round2(c.cumulative)});
  c.out.curve.push_back(wire::CompressionCurvePoint{finish, saved, round2(c.cumulative),
                                                    round2(c.config.indirect_cost_per_day * saved),
                                                    round2(c.cumulative - c.config.indirect_cost_per_day * saved)});
  c.current_finish = finish;
}

// A crash made in the copy and in the network alike.
void crash_in_copy(Compression& c, const Candidate& candidate) {
  Activity& a = c.copy.activities[candidate.position];
  a.remaining_duration_hrs -= candidate.amount;
  // An activity that has not started has all its work remaining, so both durations stay equal. A
  // started one keeps its original duration.
  if (a.status == ActivityStatus::NotStarted) a.original_duration_hrs = a.remaining_duration_hrs;
  const uint32_t at = *c.network.net().position_of(a.id);
  // Recomputed from the reduced hours, the way the trial did it, so the network gives the finish
  // that was accepted.
  c.network.durations()[at] = c.network.net().duration_minutes(at, a.remaining_duration_hrs);
}

// Positive when the finish is earlier than the current one, in days. A failed pass has no finish
// and so gives no gain, which the callers treat as a rejected candidate.
std::optional<double> gain_of(const Compression& c, const std::optional<LocalDateTime>& finish) {
  if (!finish || !c.current_finish) return std::nullopt;
  return days_between(finish, c.current_finish);
}

// This round's crashes and fast-tracks on the current longest path, cheapest first.
std::vector<Candidate> collect_candidates(Compression& c, const cpm::CpmResult& current, double multiplier) {
  const Schedule& copy = c.copy;
  std::unordered_map<int64_t, const cpm::CpmActivityResult*> rows;
  // The map points into current, which therefore has to stay unchanged while candidates are
  // collected.
  for (const auto& row : current.activities) rows[row.activity_id] = &row;
  auto on_path = [&](int64_t id) {
    auto it = rows.find(id);
    return it != rows.end() && it->second->on_longest_path;
  };
  // The share of the starting duration that must remain. A 25% limit gives 0.75, and a limit of
  // 100% or more lets the duration go down to zero.
  const double floor_share = std::max(0.0, 1.0 - c.config.max_crash_pct / 100.0);
  const CrashCostContext cost_context = c.cost_context();

  std::vector<Candidate> candidates;
  if (c.config.crash)
    for (size_t i = 0; i < copy.activities.size(); ++i) {
      const Activity& a = copy.activities[i];
      if (a.project_id != c.project_id || !c.crash_ids.count(a.id) || !on_path(a.id) || never_crashed(a)) continue;
      const double hpd = c.hours.of(a.calendar_id);
      // What is still allowed under the limit after earlier crashes. From 80 h with a share of
      // 0.75 the floor is 60 h: 20 h are available at first and 12 h after one 8 h crash.
      const double available = a.remaining_duration_hrs - c.start_remaining[a.id] * floor_share;
      // Leftovers under a twentieth of a day are not worth a step, and this also drops activities
      // already at or below their floor.
      if (0.05 * hpd > available) continue;
      const double amount = std::min(available, multiplier * hpd);
      candidates.push_back(Candidate{true, i, amount, crash_cost_lookup(cost_context, a), amount / hpd});
    }
  if (c.config.fast_track) {
    std::set<std::pair<int64_t, int64_t>> driving;
    for (const auto& link : current.links)
      if (link.driving) driving.emplace(link.predecessor_id, link.successor_id);
    for (size_t r = 0; r < copy.relationships.size(); ++r) {
      const Relationship& rel = copy.relationships[r];
      // Tests the kind the link had at the start, not its present one, so a link already turned
      // into SS can be overlapped further in later rounds.
      if (c.kind_snapshot[r] != RelationshipKind::FS) continue;
      if (!driving.count({rel.predecessor_id, rel.successor_id})) continue;
      if (!on_path(rel.predecessor_id) || !on_path(rel.successor_id)) continue;
      if (c.protected_ids.count(rel.predecessor_id) || c.protected_ids.count(rel.successor_id)) continue;
      auto pred = c.position.find(rel.predecessor_id);
      if (pred == c.position.end()) continue;
      const Activity& p = copy.activities[pred->second];
      // Overlapping only makes sense while the predecessor has still to start and has work of its
      // own to share.
      if (never_crashed(p) || p.actual_start) continue;
      const double so_far = c.overlaps.count(r) ? c.overlaps[r] : 0.0;
      // The overlap grows by 10 points per step up to the limit: with a limit of 25 it goes 10,
      // 20, 25. The small tolerance stops a link at its limit from being offered again.
      if (!(so_far + 0.000000001 < c.config.max_overlap_pct)) continue;
      if (!single_link(c, rel)) continue;  // its edit would change every link of the pair
      candidates.push_back(Candidate{false, r, std::min(so_far + 10.0, c.config.max_overlap_pct),
                                     c.config.fast_track_cost_per_day, 0.0});
    }
  }
  // At equal cost per day a fast-track comes before a crash. The stable sort keeps fast-tracks of
  // equal cost in relationship order, so repeated runs choose alike.
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
    if (finite_first_less(x.cost_per_day, y.cost_per_day)) return true;
    if (finite_first_less(y.cost_per_day, x.cost_per_day)) return false;
    if (x.crash != y.crash) return !x.crash;
    if (x.crash) return finite_first_less(x.crash_days, y.crash_days, true);
    return false;
  });
  return candidates;
}

// Tries the cheapest candidates one at a time; accepts the first that gains. Whether one did.
bool accept_single_change(Compression& c, const std::vector<Candidate>& candidates) {
  for (size_t k = 0; k < candidates.size() && k < kMostSingleTries; ++k) {
    const Candidate& candidate = candidates[k];
    ++c.out.evaluations;
    if (candidate.crash) {
      const Activity& a = c.copy.activities[candidate.position];
      const uint32_t at = *c.network.net().position_of(a.id);
      // Passes the hours that would remain, not the hours taken off. The trial restores the
      // network itself, so a rejected candidate needs no undoing here.
      const auto finish = finish_of(c.network.crash_finish(at, a.remaining_duration_hrs - candidate.amount));
      const auto gain = gain_of(c, finish);
      // A gain must exceed 0.001 day, about a minute and a half. This keeps rounding noise from
      // being accepted as progress.
      if (!gain || !(*gain > 0.001)) continue;
      const double hpd = c.hours.of(a.calendar_id);
      std::string detail = a.code + " " + a.name + " \u2212" + fixed(candidate.amount / hpd, 1) + "d";
      crash_in_copy(c, candidate);
      // A crash is charged for the work days taken off the activity, even if the project finish
      // moves by less. A fast-track is charged for the days the project gains.
      accept(c, "crash", std::move(detail), candidate.cost_per_day * candidate.crash_days, finish, *gain);
      return true;
    }
    Relationship& rel = c.copy.relationships[candidate.position];
    // Dereferenced without a check because collect_candidates kept only relationships that have a
    // single link.
    const uint32_t link = *single_link(c, rel);
    double pred_hours = 0.0;
    for (const Activity& a : c.copy.activities)
      if (a.id == rel.predecessor_id) {
        pred_hours = a.remaining_duration_hrs;
        break;
      }
    // The successor may start once the unshared part of the predecessor is done and the link's
    // own waiting time has passed: an overlap step never gains more than its share of the work.
    const double lag =
        std::max(0.0, (1.0 - candidate.amount / 100.0) * pred_hours + c.lag_snapshot[candidate.position]);
    const RelationshipKind old_kind = rel.kind;
    const double old_lag = rel.lag_hrs;
    const auto finish = finish_of(c.network.link_finish(link, RelationshipKind::SS, lag, old_kind, old_lag));
    const auto gain = gain_of(c, finish);
    if (!gain || !(*gain > 0.001)) continue;
    // The trial put the old link back, so the change is now made for good. It comes before the
    // copy is touched, so that a refusal leaves the copy and the network alike.
    if (Status st = cpm::set_link(c.network.net(), link, RelationshipKind::SS, lag); !st) continue;
    rel.kind = RelationshipKind::SS;
    rel.lag_hrs = lag;
    c.overlaps[candidate.position] = candidate.amount;
    // Has to run before accept, while the size of the step list is still the index of the step
    // about to be added.
    c.link_steps[candidate.position].push_back(c.out.steps.size());
    const Activity& p = c.copy.activities[c.position.at(rel.predecessor_id)];
    const Activity& s = c.copy.activities[c.position.at(rel.successor_id)];
    accept(c, "fast-track", p.code + " \u2192 " + s.code + " overlap " + fixed(candidate.amount, 0) + "%",
           c.config.fast_track_cost_per_day * *gain, finish, *gain);
    return true;
  }
  return false;
}

// Every crash candidate at once, for parallel critical paths no single crash shortens. Whether it gained.
bool accept_parallel_crash(Compression& c, const std::vector<Candidate>& candidates) {
  std::vector<const Candidate*> crashes;
  for (const Candidate& candidate : candidates)
    if (candidate.crash) crashes.push_back(&candidate);
  // A lone crash brings nothing that a single try does not already cover.
  if (crashes.size() < 2) return false;
  // Works on a separate list of durations, so a rejected combination leaves the network's own
  // durations untouched.
  std::vector<int64_t> d = c.network.durations();
  // Each activity appears at most once among the candidates, so every entry is reduced by one
  // amount only. All crashes are taken, including those beyond the limit on single tries.
  for (const Candidate* candidate : crashes) {
    const Activity& a = c.copy.activities[candidate->position];
    const uint32_t at = *c.network.net().position_of(a.id);
    d[at] = c.network.net().duration_minutes(at, a.remaining_duration_hrs - candidate->amount);
  }
  ++c.out.evaluations;
  const auto finish = finish_of(c.network.finish_with(d));
  const auto gain = gain_of(c, finish);
  if (!gain || !(*gain > 0.001)) return false;
  double cost = 0.0;
  for (const Candidate* candidate : crashes) {
    cost += candidate->cost_per_day * candidate->crash_days;
    crash_in_copy(c, *candidate);
  }
  accept(c, "crash-parallel", uint_text(crashes.size()) + " activities on parallel critical paths", cost, finish,
         *gain);
  return true;
}

// Steps until the target, the step limit or no gain; each accepted step re-dates the network.
Status compress(Compression& c, cpm::CpmResult current, const LocalDateTime& target) {
  // A configured 0 still allows one step, and values above 1000 are cut to 1000.
  const uint64_t step_limit = std::clamp<uint64_t>(c.config.max_steps, 1, kMostSteps);
  while (true) {
    if (c.out.steps.size() >= step_limit) {
      c.out.stop_reason = "step limit reached";
      return ok_status();
    }
    if (!c.current_finish || *c.current_finish <= target) {
      c.out.stop_reason = "target reached";
      return ok_status();
    }
    const double gap = days_between(target, c.current_finish).value_or(0.0);
    // Crashes take bigger bites while the target is far away: a gap of 50 days allows 3 days per
    // crash, and under 30 days it is back to one.
    const double multiplier = std::max(1.0, std::floor(gap / 15.0));
    const std::vector<Candidate> candidates = collect_candidates(c, current, multiplier);
    if (candidates.empty()) {
      c.out.stop_reason = "no more changes available on the critical path within the limits";
      return ok_status();
    }
    // The combined crash is tried only after no single change gained, as it pays for every crash
    // on the path at once.
    if (!accept_single_change(c, candidates) && !accept_parallel_crash(c, candidates)) {
      c.out.stop_reason =
          "no single or combined change shortens the project further (parallel critical paths or limits reached)";
      return ok_status();
    }
    // The trials have overwritten the pass, and the accepted change may have moved the longest
    // path and the driving links, so the next round needs a fresh result.
    auto redated = c.network.result();
    if (!redated) return redated.take_error();
    current = std::move(*redated);
  }
}

// One action and edit per crashed activity, then per fast-tracked link; the direct cost of them all.
double write_actions(Compression& c) {
  const CrashCostContext cost_context = c.cost_context();
  wire::CompressionResult& out = c.out;
  double direct = 0.0;
  std::vector<wire::Edit> crash_edits, ft_edits;
  for (const Activity& a : c.copy.activities) {
    if (a.project_id != c.project_id) continue;
    const double start = c.start_remaining[a.id];
    // Compares with the starting value, so an activity crashed in several steps yields one action
    // and one edit holding the total.
    if (!(std::fabs(a.remaining_duration_hrs - start) > 0.000001)) continue;
    const double hpd = c.hours.of(a.calendar_id);
    const double cost = (start - a.remaining_duration_hrs) / hpd * crash_cost_lookup(cost_context, a);
    direct += cost;
    out.actions.push_back(wire::CompressionAction{
        "crash", a.code, a.name,
        "remaining " + fixed(start / hpd, 1) + "d \u2192 " + fixed(a.remaining_duration_hrs / hpd, 1) + "d",
        round2(start / hpd), round2(a.remaining_duration_hrs / hpd), round2(cost)});
    wire::Edit edit;
    edit.id = "crash-" + a.code;
    edit.note = "Schedule Compression: crash";
    // Sets the final duration in days instead of a reduction. It is converted with the activity's
    // own hours per day.
    edit.op = wire::DurationEdit{a.code, wire::DurationMode::Set, round5(a.remaining_duration_hrs / hpd)};
    crash_edits.push_back(std::move(edit));
  }
  for (const auto& [r, overlap] : c.overlaps) {
    const Relationship& rel = c.copy.relationships[r];
    const Activity& p = c.copy.activities[c.position.at(rel.predecessor_id)];
    const Activity& s = c.copy.activities[c.position.at(rel.successor_id)];
    // The lag is turned into days with the predecessor's calendar: 40 h at 8 h/day is 5 days.
    const double lag_days = rel.lag_hrs / c.hours.of(p.calendar_id);
    double steps_cost = 0.0;
    // Added up from the recorded steps because a fast-track's cost depends on the gain of each
    // step and cannot be worked out from the final lag.
    for (size_t step : c.link_steps[r]) steps_cost += out.steps[step].cost;
    const double cost = round2(steps_cost);
    direct += cost;
    out.actions.push_back(wire::CompressionAction{
        "fast-track", p.code + " \u2192 " + s.code, p.name + " \u2192 " + s.name,
        "FS \u2192 SS, start " + fixed(lag_days, 1) + "d after predecessor starts (" + fixed(overlap, 0) + "% overlap)",
        0.0, round2(lag_days), cost});
    wire::Edit edit;
    edit.id = "ft-" + p.code + "-" + s.code;
    edit.note = "Schedule Compression: fast-track " + fixed(overlap, 0) + "%";
    edit.op = wire::ModifyRelationshipEdit{p.code, s.code, std::string("SS"), round5(lag_days)};
    ft_edits.push_back(std::move(edit));
  }
  std::stable_sort(out.actions.begin(), out.actions.end(),
                   [](const auto& x, const auto& y) { return finite_first_less(x.cost, y.cost, true); });
  // Only the actions are sorted by cost. The edits keep schedule order, crashes first and then
  // links.
  out.edits = std::move(crash_edits);
  out.edits.insert(out.edits.end(), ft_edits.begin(), ft_edits.end());
  return direct;
}

}  // namespace

// Applies the scenario's edits to a private copy, dates it, searches for changes on that copy, and
// then replays everything as edits through run_scenario, so the reported result comes from the
// same path as any scenario.
Result<wire::CompressionResult> run_compression(const wire::PreparedRun& prepared, int64_t project_id,
                                                const wire::CompressionConfig& config, const std::string& base_label) {
  const auto started = std::chrono::steady_clock::now();
  wire::CompressionResult out;
  Schedule copy = prepared.engine_schedule;
  // A scenario change that fails becomes a warning and the compression goes on without it.
  for (const auto& outcome : apply_edits(copy, project_id, config.edits))
    if (!outcome.ok) out.warnings.push_back("Scenario change not applied: " + outcome.message);
  const HoursPerDayContext hours = hours_per_day_context(copy, project_id);
  const auto costs = activity_cost_map(copy, project_id);

  // Still returns a complete scenario result, made from the configured edits alone, when no search
  // is possible. It moves out away, so its result must be returned at once.
  auto early_exit = [&](std::string reason) -> Result<wire::CompressionResult> {
    auto scenario = run_scenario(prepared, project_id, config.edits, base_label, "Compressed");
    if (!scenario) return scenario.take_error();
    out.result = std::move(*scenario);
    out.stop_reason = std::move(reason);
    return std::move(out);
  };
  const auto options = cpm::cpm_options_for_project(copy, project_id);
  if (!options) {
    out.target = config.target;
    return early_exit("project has no data date");
  }

  CompressionNetwork network(cpm::prepare_network(copy, project_id, *options));
  auto current = network.result();
  if (!current) return current.take_error();
  out.evaluations = 1;
  // Copied before current is moved into compress. This finish already includes the configured
  // edits, so the savings count only what the compression adds.
  const std::optional<LocalDateTime> base_finish = current->project_finish;
  out.base_finish = base_finish;
  const std::optional<LocalDateTime> target = compression_target(config, base_finish);
  if (!target) {
    out.warnings.push_back("Set a target date or the number of days to save");
    out.achieved_finish = base_finish;
    return early_exit("no target");
  }
  out.target = target;

  Compression c{.config = config,
                .project_id = project_id,
                .out = out,
                .copy = copy,
                .network = network,
                .hours = hours,
                .costs = costs};
  index_compression(c);
  c.base_finish = base_finish;
  c.current_finish = base_finish;
  // Any single activity with remaining labour cost is enough. The warning below needs both cost
  // sources to be missing, since only then is every crash priced at zero.
  out.cost_data =
      std::any_of(costs.begin(), costs.end(), [](const auto& e) { return e.second.labour_remaining_cost > 0.0; });
  if (!out.cost_data && config.crash && !(config.crash_cost_per_day > 0.0))
    out.warnings.push_back(
        "No labour cost in this project and no crash cost per day set: crashing is ranked by duration only and shown "
        "at zero cost");
  // The curve opens with the uncompressed schedule at zero cost, and each accepted step adds one
  // point after it.
  out.curve.push_back(wire::CompressionCurvePoint{base_finish, 0.0, 0.0, 0.0, 0.0});
  if (Status st = compress(c, std::move(*current), *target); !st) return st.take_error();
  const double direct = write_actions(c);

  std::vector<wire::Edit> all = config.edits;
  // The found edits go last because their durations and lags were worked out on a schedule that
  // already had the configured edits.
  all.insert(all.end(), out.edits.begin(), out.edits.end());
  auto scenario = run_scenario(prepared, project_id, all, base_label, "Compressed schedule");
  if (!scenario) return scenario.take_error();
  out.result = std::move(*scenario);
  // Taken from the replayed scenario, not from the search, so the days saved and the met flag
  // describe the result that is returned.
  out.achieved_finish = out.result.scenario_finish;
  out.days_saved = days_between(out.achieved_finish, base_finish).value_or(0.0);
  out.direct_cost = round2(direct);
  out.indirect_saving = round2(config.indirect_cost_per_day * out.days_saved);
  out.net_cost = round2(direct - config.indirect_cost_per_day * out.days_saved);
  out.met = out.achieved_finish && *out.achieved_finish <= *target;
  out.elapsed_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  return out;
}

}  // namespace norvo::planning
