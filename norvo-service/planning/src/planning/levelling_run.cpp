// Resource levelling: find the earliest over-allocated resource-day, delay the best candidate just far
// enough for all its work on that resource to fit, re-date the network, repeat.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <set>
#include <unordered_set>

#include "norvo/analytics/hours_per_day.hpp"
#include "norvo/cpm/options.hpp"
#include "norvo/cpm/pass.hpp"
#include "norvo/planning/apply_edits.hpp"
#include "norvo/planning/demand_tracker.hpp"
#include "norvo/planning/optimise_helpers.hpp"
#include "norvo/planning/resources_loading.hpp"
#include "norvo/planning/scenario_run.hpp"
#include "norvo/text/datetime_text.hpp"
#include "norvo/text/number.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo::planning {

namespace {

constexpr double kUseUnits = 0.000000001;
constexpr uint64_t kMostPasses = 5000;
constexpr int64_t kExtraShiftDays = 399;
constexpr size_t kMostMessages = 50;

struct Move {
  std::string resource;
  LocalDateTime to;
  std::optional<LocalDateTime> from;
  double float_before_days = 0.0;
};

struct Candidate {
  int64_t activity_id = 0;
  double float_days = 0.0;
  int64_t early_start = 0;
};

bool keeps_in_place(const std::optional<Constraint>& primary) {
  if (!primary) return false;
  switch (primary->kind) {
    case ConstraintKind::StartOnOrAfter:
    case ConstraintKind::FinishOnOrAfter:
    case ConstraintKind::AsLateAsPossible:
    case ConstraintKind::Unknown:
      return false;
    default:
      return true;
  }
}

// Capacities by resource, computed once per call and extended when the grid grows.
class CapacityTable {
 public:
  CapacityTable(const ResourceContext& context, const LimitsMap& limits, int64_t first_day)
      : context_(context), limits_(limits), first_day_(first_day) {}
  const std::vector<double>* get(int64_t resource_id, int64_t days) {
    auto it = table_.find(resource_id);
    if (it == table_.end() || (it->second && static_cast<int64_t>(it->second->size()) < days)) {
      const int64_t length = std::min<int64_t>(std::max<int64_t>(days, 64) * 2, kMaxGridDays);
      it = table_
               .insert_or_assign(resource_id,
                                 resource_capacity(context_, limits_, resource_id, first_day_, std::max(length, days)))
               .first;
    }
    return it->second ? &*it->second : nullptr;
  }

 private:
  const ResourceContext& context_;
  const LimitsMap& limits_;
  int64_t first_day_;
  std::unordered_map<int64_t, std::optional<std::vector<double>>> table_;
};

// Every resource with demand gets its capacity over the grid's length, and no other resource has one.
void sync_capacity(DailyDemand& grid, CapacityTable& capacities) {
  for (auto it = grid.capacity.begin(); it != grid.capacity.end();)
    it = grid.demand.count(it->first) ? std::next(it) : grid.capacity.erase(it);
  for (const auto& entry : grid.demand) {
    auto have = grid.capacity.find(entry.first);
    if (have != grid.capacity.end() && static_cast<int64_t>(have->second.size()) == grid.days) continue;
    if (const auto* c = capacities.get(entry.first, grid.days))
      grid.capacity.insert_or_assign(entry.first, std::vector<double>(c->begin(), c->begin() + grid.days));
  }
}

std::string day_text(int64_t day_number) { return short_date_text(civil_from_days(day_number)); }

bool in_filter(const std::set<int64_t>& filter, int64_t resource_id) {
  return filter.empty() || filter.count(resource_id) > 0;
}

// The earliest over-allocated resource-day not given up on; on one day, the lowest resource id.
// `settled_before` moves on past the days given up on, per resource.
std::optional<std::pair<int64_t, int64_t>> earliest_overload(const DailyDemand& grid, const std::set<int64_t>& filter,
                                                             const std::set<std::pair<int64_t, int64_t>>& unresolved,
                                                             std::unordered_map<int64_t, int64_t>& settled_before) {
  std::optional<std::pair<int64_t, int64_t>> found;
  for (const auto& demand_entry : grid.demand) {
    const int64_t r = demand_entry.first;
    if (!in_filter(filter, r)) continue;
    auto cap = grid.capacity.find(r);
    if (cap == grid.capacity.end()) continue;
    const std::vector<double>& line = demand_entry.second;
    const int64_t end = found ? found->second : grid.days;  // a later day can no longer win
    int64_t& settled = settled_before[r];
    int64_t d = settled;
    for (; d < end; ++d) {
      const auto i = static_cast<size_t>(d);
      if (!(line[i] > cap->second[i] + kOverloadTolerance)) continue;
      if (unresolved.count({r, d})) continue;
      found = std::pair{r, d};
      break;
    }
    settled = std::max(settled, d);
  }
  return found;
}

// Of the activities using the resource that day, those whose own demand alone exceeds its capacity.
std::vector<int64_t> overloading_activities(const DailyDemand& grid, const std::vector<int64_t>& using_day,
                                            int64_t resource_id, int64_t day_index) {
  std::vector<int64_t> overloading;
  const double capacity = grid.capacity.at(resource_id)[static_cast<size_t>(day_index)];
  for (const int64_t activity_id : using_day) {
    double own = 0.0;
    if (auto sp = grid.spreads.find(activity_id); sp != grid.spreads.end())
      for (const AssignmentSpread& s : sp->second) {
        const int64_t k = day_index - s.first_day;
        if (s.resource_id == resource_id && k >= 0 && k < static_cast<int64_t>(s.units.size()))
          own += s.units[static_cast<size_t>(k)];
      }
    if (own > capacity + kOverloadTolerance) overloading.push_back(activity_id);
  }
  return overloading;
}

// The fewest whole days the activity's work can move later so that all of it fits every filtered
// resource's capacity; 0 when no shift within the grid and its margin does.
int64_t fitting_shift(const DailyDemand& grid, const std::vector<AssignmentSpread>& spreads,
                      const std::set<int64_t>& filter) {
  // The activity's own units per resource and grid index, all its spreads of that resource together.
  std::map<int64_t, std::map<int64_t, double>> own;
  for (const auto& s : spreads)
    for (size_t k = 0; k < s.units.size(); ++k) own[s.resource_id][s.first_day + static_cast<int64_t>(k)] += s.units[k];
  auto fits = [&](int64_t shift) {
    for (const auto& [r, days] : own) {
      if (!in_filter(filter, r)) continue;
      auto cap = grid.capacity.find(r);
      if (cap == grid.capacity.end()) continue;
      auto dem = grid.demand.find(r);
      for (const auto& [at, units] : days) {
        if (!(units > kUseUnits)) continue;
        const int64_t target = at + shift;
        if (target < grid.days) {
          const auto t = static_cast<size_t>(target);
          double before = 0.0;
          if (auto o = days.find(target); o != days.end()) before = o->second;
          const double demand = dem == grid.demand.end() ? 0.0 : dem->second[t];
          if (!(demand - before + units <= cap->second[t] + kOverloadTolerance)) return false;
        } else if (!(units <= cap->second.back() + kOverloadTolerance)) {
          return false;
        }
      }
    }
    return true;
  };
  for (int64_t s = 1; s <= grid.days + kExtraShiftDays; ++s)
    if (fits(s)) return s;
  return 0;
}

// The activities that may move, least float first and, among equals, the latest early start first.
std::vector<Candidate> movable_candidates(const Schedule& copy, const std::unordered_map<int64_t, size_t>& position,
                                          const std::unordered_set<std::string>& protected_codes,
                                          const cpm::CpmNetwork& net, const cpm::CpmPass& pass,
                                          const HoursPerDayContext& hours, const std::vector<int64_t>& activity_ids) {
  std::vector<Candidate> candidates;
  for (const int64_t activity_id : activity_ids) {
    auto pos = position.find(activity_id);
    if (pos == position.end()) continue;
    const Activity& a = copy.activities[pos->second];
    if (a.actual_start || protected_codes.count(a.code) || keeps_in_place(a.primary_constraint)) continue;
    Candidate c{activity_id, 0.0, 0};
    if (const auto at = net.position_of(activity_id); at && net.scheduled[*at]) {
      if (!net.activities[*at].completed)
        c.float_days = cpm::minutes_to_hours(pass.total_float()[*at]) / hours.of(a.calendar_id);
      c.early_start = pass.early(*at).start;
    }
    candidates.push_back(c);
  }
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
    if (finite_first_less(x.float_days, y.float_days, true)) return true;
    if (finite_first_less(y.float_days, x.float_days, true)) return false;
    return x.early_start > y.early_start;
  });
  return candidates;
}

// One start-on-or-after edit and one delay row per moved activity, the delays shortest first.
void write_moves(wire::LevellingResult& out, const Schedule& copy, const std::unordered_map<int64_t, size_t>& position,
                 const std::map<int64_t, Move>& moves) {
  for (const auto& [activity_id, move] : moves) {
    const Activity& a = copy.activities[position.at(activity_id)];
    wire::Edit edit;
    edit.id = "lvl-" + a.code;
    edit.note = "Resource levelling";
    edit.op = wire::ConstraintEdit{a.code, "CS_MSOA", move.to, false};
    out.edits.push_back(std::move(edit));
    wire::LevellingDelay delay;
    delay.code = a.code;
    delay.name = a.name;
    delay.resource = move.resource;
    delay.from = move.from;
    delay.to = move.to;
    delay.delay_days = move.from ? days_between(move.from, move.to).value_or(0.0) : 0.0;
    delay.float_before_days =
        std::isfinite(move.float_before_days) ? std::optional(move.float_before_days) : std::nullopt;
    out.delays.push_back(std::move(delay));
  }
  std::stable_sort(out.delays.begin(), out.delays.end(),
                   [](const wire::LevellingDelay& x, const wire::LevellingDelay& y) {
                     return finite_first_less(x.delay_days, y.delay_days, true);
                   });
}

}  // namespace

Result<wire::LevellingResult> run_levelling(const base::PreparedRun& prepared, int64_t project_id,
                                            const wire::LevelConfig& config, const std::string& base_label) {
  const auto started = std::chrono::steady_clock::now();
  wire::LevellingResult out;
  const LimitsMap limits = limits_by_resource(config.limits);
  Schedule copy = prepared.engine_schedule;
  for (const auto& outcome : apply_edits(copy, project_id, config.edits))
    if (!outcome.ok) out.warnings.push_back("Scenario change not applied: " + outcome.message);

  const auto options = cpm::cpm_options_for_project(copy, project_id);
  if (!options) {
    auto scenario = run_scenario(prepared, project_id, config.edits, base_label, "Levelled");
    if (!scenario) return scenario.take_error();
    out.result = std::move(*scenario);
    const ResourceContext context = build_resource_context(copy, project_id);
    out.before = build_resource_loading(context, prepared.base_result, limits);
    out.after = out.before;
    out.unresolved = {"project has no data date"};
    out.unresolved_count = 1;
    return out;
  }

  cpm::CpmNetwork net = cpm::prepare_network(copy, project_id, *options);
  cpm::CpmPass pass(net);
  const std::vector<int64_t> durations = net.durations();
  // Between passes the dates are read from the pass itself; a result is made only at both ends.
  auto redate = [&]() { return cpm::run_pass(net, durations, pass); };
  if (Status st = redate(); !st) return st.take_error();
  const cpm::CpmResult first = cpm::pass_result(net, pass, 0.0);

  const ResourceContext context = build_resource_context(copy, project_id);
  const int64_t first_day = cpm::day_of(net.options.data_date);
  CapacityTable capacities(context, limits, first_day);
  DemandTracker tracker(context);
  {
    DailyDemand& grid = tracker.update(first);
    sync_capacity(grid, capacities);
    out.before = resource_loading_from(context, first, limits, grid);
  }

  std::unordered_map<int64_t, size_t> position;
  for (size_t i = 0; i < copy.activities.size(); ++i) position[copy.activities[i].id] = i;
  std::unordered_map<int64_t, std::string> short_names;
  for (const Resource& r : copy.resources) short_names.try_emplace(r.id, r.short_name);
  const HoursPerDayContext hours = hours_per_day_context(copy, project_id);
  const std::set<int64_t> filter(config.resources.begin(), config.resources.end());
  std::unordered_set<std::string> protected_codes;
  for (const auto& code : config.protected_codes) protected_codes.emplace(trim_white_space(code));
  auto name_of = [&](int64_t r) {
    auto it = short_names.find(r);
    return it == short_names.end() ? std::string() : it->second;
  };

  std::set<std::pair<int64_t, int64_t>> unresolved;
  // Per resource, the grid index before which every over-allocated day is already given up on. Valid
  // while the demand stands still, so giving up on day after day does not scan the grid again.
  std::unordered_map<int64_t, int64_t> settled_before;
  std::map<int64_t, Move> moves;
  const uint64_t budget = config.max_iterations == 0 ? 1 : std::min(config.max_iterations, kMostPasses);
  uint64_t passes = 0;
  auto give_up = [&](int64_t resource_id, int64_t day_index, const DailyDemand& grid) {
    unresolved.emplace(resource_id, day_index);
    if (out.unresolved.size() < kMostMessages)
      out.unresolved.push_back(name_of(resource_id) + " over-allocated on " + day_text(grid.first_day + day_index) +
                               " \u2014 no activity can move" + (config.within_float ? " within its float" : ""));
  };

  // A pass counts against the budget when it moves an activity or finds nothing left; giving up on a
  // resource-day is recorded once and costs no pass, since no move was made.
  while (passes < budget) {
    DailyDemand& grid = tracker.update(net, pass);
    sync_capacity(grid, capacities);

    const auto found = earliest_overload(grid, filter, unresolved, settled_before);
    if (!found) {
      ++passes;
      break;
    }
    // Plain names: a lambda below captures them (clang 14 cannot capture structured bindings).
    const auto resource_id = found->first;
    const auto day_index = found->second;

    // An activity whose own demand that day exceeds the capacity keeps the day over-allocated whatever
    // else moves: only moving it can relieve the day, and with two such activities nothing can.
    const std::vector<int64_t> using_day = tracker.activities_using(resource_id, day_index, kUseUnits);
    const std::vector<int64_t> overloading = overloading_activities(grid, using_day, resource_id, day_index);
    if (overloading.size() > 1) {
      give_up(resource_id, day_index, grid);
      continue;
    }

    const std::vector<Candidate> candidates = movable_candidates(copy, position, protected_codes, net, pass, hours,
                                                                 overloading.empty() ? using_day : overloading);

    bool moved = false;
    for (const Candidate& c : candidates) {
      const auto& spreads = grid.spreads.at(c.activity_id);
      Activity& a = copy.activities[position.at(c.activity_id)];
      int64_t f = spreads.front().first_day;
      for (const auto& s : spreads) f = std::min(f, s.first_day);
      const int64_t shift = fitting_shift(grid, spreads, filter);
      if (shift == 0) continue;
      if (config.within_float && static_cast<double>(shift) > c.float_days + kOverloadTolerance) continue;
      int64_t start = (grid.first_day + f + shift) * cpm::kMinutesPerDay;
      const std::optional<int64_t> calendar_id = a.calendar_id ? a.calendar_id : context.default_calendar_id;
      if (calendar_id)
        if (auto cal = context.calendars.find(*calendar_id); cal != context.calendars.end())
          start = cpm::snap_forward_to_work(cal->second, start);
      const LocalDateTime new_start = cpm::minutes_to_datetime(start);
      if (a.primary_constraint && a.primary_constraint->date && *a.primary_constraint->date >= new_start) continue;

      const auto net_at = net.position_of(c.activity_id);
      if (!net_at) continue;
      const uint32_t at = *net_at;
      const std::optional<Constraint> previous = a.primary_constraint;
      a.primary_constraint = Constraint{ConstraintKind::StartOnOrAfter, new_start, "CS_MSOA"};
      // Where the activity started before this move.
      const std::optional<LocalDateTime> from =
          net.scheduled[at] ? std::optional(cpm::minutes_to_datetime(pass.early(at).start)) : std::nullopt;
      Status redated = cpm::set_constraints(net, at, a.primary_constraint, a.secondary_constraint);
      if (redated) redated = redate();
      if (!redated) {
        // The engine refused the move: undo it and give the resource-day up.
        a.primary_constraint = previous;
        (void)cpm::set_constraints(net, at, a.primary_constraint, a.secondary_constraint);
        if (Status restored = redate(); !restored) return restored.take_error();
        break;
      }
      auto [move, fresh] = moves.try_emplace(c.activity_id);
      if (fresh) {
        move->second.resource = name_of(resource_id);
        move->second.from = from;
        move->second.float_before_days = c.float_days;
      }
      move->second.to = new_start;
      moved = true;
      break;
    }
    if (!moved) {
      give_up(resource_id, day_index, grid);
      continue;
    }
    ++passes;
    settled_before.clear();
  }

  if (passes >= config.max_iterations && config.max_iterations <= kMostPasses)
    out.warnings.push_back("Stopped after " + uint_text(config.max_iterations) +
                           " iterations; some over-allocation may remain");
  out.unresolved_count = unresolved.size();
  if (unresolved.size() > kMostMessages)
    out.warnings.push_back(uint_text(unresolved.size()) +
                           " over-allocated resource-days could not be resolved; the first " +
                           uint_text(kMostMessages) + " are listed");
  {
    const cpm::CpmResult last = cpm::pass_result(net, pass, 0.0);
    DailyDemand& grid = tracker.update(last);
    sync_capacity(grid, capacities);
    out.after = resource_loading_from(context, last, limits, grid);
  }
  write_moves(out, copy, position, moves);
  std::vector<wire::Edit> all = config.edits;
  all.insert(all.end(), out.edits.begin(), out.edits.end());
  auto scenario = run_scenario(prepared, project_id, all, base_label, "Levelled schedule");
  if (!scenario) return scenario.take_error();
  out.result = std::move(*scenario);
  out.iterations = passes;
  out.elapsed_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  return out;
}

}  // namespace norvo::planning
