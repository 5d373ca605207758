// Resource levelling: find the earliest over-allocated resource-day, delay the best candidate just far
// enough for all its work on that resource to fit, re-date the network, repeat.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <set>
#include <span>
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
#include "norvo/wire/prepared_run.hpp"

namespace norvo::planning {

namespace {

constexpr double kUseUnits = 0.000000001;
constexpr uint64_t kMostPasses = 5000;
constexpr int64_t kExtraShiftDays = 399;
constexpr size_t kMostMessages = 50;
constexpr size_t kMostListedCodes = 10;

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
    const bool missing = it == table_.end();
    if (missing || (it->second && static_cast<int64_t>(it->second->size()) < days)) {
      // The grid's own length at first; room to grow once it has grown.
      const int64_t length = missing ? days : std::min<int64_t>(std::max<int64_t>(days, 64) * 2, kMaxGridDays);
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

// The resource-days given up on, by resource and grid day (the grid's first day is the data date's,
// whatever its length).
class GivenUp {
 public:
  // One resource's days, by grid day; none when none was given up on.
  const std::vector<uint8_t>* days_of(int64_t resource_id) const {
    auto it = days_.find(resource_id);
    return it == days_.end() ? nullptr : &it->second;
  }
  static bool has(const std::vector<uint8_t>* days, int64_t day) {
    return days && day < static_cast<int64_t>(days->size()) && (*days)[static_cast<size_t>(day)];
  }
  void add(int64_t resource_id, int64_t day) {
    if (!last_ || last_id_ != resource_id) {
      last_id_ = resource_id;
      last_ = &days_[resource_id];  // stays valid: the map's nodes do not move
    }
    std::vector<uint8_t>& line = *last_;
    if (static_cast<int64_t>(line.size()) <= day) line.resize(static_cast<size_t>(day) + 1, 0);
    count_ += line[static_cast<size_t>(day)] == 0;
    line[static_cast<size_t>(day)] = 1;
  }
  size_t count() const { return count_; }

 private:
  std::unordered_map<int64_t, std::vector<uint8_t>> days_;
  int64_t last_id_ = 0;
  std::vector<uint8_t>* last_ = nullptr;  // the days of the resource last added to
  size_t count_ = 0;
};

// The earliest over-allocated resource-day not given up on; on one day, the lowest resource id. Each
// filtered resource with demand and capacity keeps its next such day, found by scanning on from the
// last; the grid must stand still between `rebuild`s. A resource found stuck (none of its days can be
// relieved until the grid changes) is kept apart, so that its days can be given up on together.
class OverloadQueue {
 public:
  void rebuild(const DailyDemand& grid, const std::set<int64_t>& filter, const GivenUp& given_up) {
    lines_.clear();
    order_.clear();
    stuck_.clear();
    days_ = grid.days;
    for (const auto& [r, demand] : grid.demand) {
      if (!in_filter(filter, r)) continue;
      auto cap = grid.capacity.find(r);
      if (cap == grid.capacity.end()) continue;
      lines_.push_back({r, &demand, &cap->second});
      place(order_, lines_.size() - 1, 0, given_up);
    }
  }

  struct Earliest {
    int64_t resource_id;
    int64_t day;  // on the grid
    bool stuck;
  };
  std::optional<Earliest> earliest() const {
    const bool from_stuck = !stuck_.empty() && (order_.empty() || later(order_.front(), stuck_.front()));
    const std::vector<Next>& heap = from_stuck ? stuck_ : order_;
    if (heap.empty()) return std::nullopt;
    return Earliest{lines_[heap.front().line].resource_id, heap.front().day, from_stuck};
  }

  // Keeps the resource of the earliest day, not yet found stuck, apart as stuck.
  void mark_earliest_stuck() {
    const Next next = take(order_);
    stuck_.push_back(next);
    std::push_heap(stuck_.begin(), stuck_.end(), later);
  }

  // Gives up on the earliest day through `give_up(resource, day)` and moves its resource on past it.
  template <typename GiveUp>
  void give_up_earliest(const GivenUp& given_up, GiveUp&& give_up) {
    const bool from_stuck = earliest()->stuck;
    std::vector<Next>& heap = from_stuck ? stuck_ : order_;
    const Next next = take(heap);
    give_up(lines_[next.line].resource_id, next.day);
    place(heap, next.line, next.day + 1, given_up);
  }

  // Gives up on every day of the stuck resources that comes before the earliest day of the others,
  // resource by resource: stuck resources stay so while the others keep still, so the days given up on
  // are the ones `give_up_earliest` would give, in another order.
  template <typename GiveUp>
  void give_up_stuck(const GivenUp& given_up, GiveUp&& give_up) {
    const std::optional<Next> bound = order_.empty() ? std::nullopt : std::optional(order_.front());
    std::vector<Next> kept;
    for (Next next : stuck_) {
      std::optional<int64_t> day = next.day;
      while (day && (!bound || later(*bound, Next{*day, next.line}))) {
        give_up(lines_[next.line].resource_id, *day);
        day = next_day(next.line, *day + 1, given_up);
      }
      if (day) kept.push_back({*day, next.line});
    }
    stuck_ = std::move(kept);
    std::make_heap(stuck_.begin(), stuck_.end(), later);
  }

 private:
  struct Line {
    int64_t resource_id = 0;
    const std::vector<double>* demand = nullptr;
    const std::vector<double>* capacity = nullptr;
  };
  struct Next {
    int64_t day;
    size_t line;  // lines are in ascending resource id
  };
  static bool later(const Next& x, const Next& y) { return x.day != y.day ? x.day > y.day : x.line > y.line; }

  static Next take(std::vector<Next>& heap) {
    const Next next = heap.front();
    std::pop_heap(heap.begin(), heap.end(), later);
    heap.pop_back();
    return next;
  }

  // The line's first over-allocated day from `from` on that was not given up on.
  std::optional<int64_t> next_day(size_t k, int64_t from, const GivenUp& given_up) const {
    const Line& line = lines_[k];
    const std::vector<uint8_t>* given = given_up.days_of(line.resource_id);
    for (int64_t d = from; d < days_; ++d) {
      const auto i = static_cast<size_t>(d);
      if (!((*line.demand)[i] > (*line.capacity)[i] + kOverloadTolerance)) continue;
      if (GivenUp::has(given, d)) continue;
      return d;
    }
    return std::nullopt;
  }

  void place(std::vector<Next>& heap, size_t k, int64_t from, const GivenUp& given_up) {
    if (const std::optional<int64_t> day = next_day(k, from, given_up)) {
      heap.push_back({*day, k});
      std::push_heap(heap.begin(), heap.end(), later);
    }
  }

  int64_t days_ = 0;
  std::vector<Line> lines_;
  std::vector<Next> order_;  // a heap, earliest first: each resource's next day
  std::vector<Next> stuck_;  // the same for the resources found stuck
};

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

// Each resource's highest capacity on the grid, found when first asked while the grid stands still.
class CapacityPeaks {
 public:
  double of(int64_t resource_id, const std::vector<double>& capacity) {
    auto [it, fresh] = peaks_.try_emplace(resource_id, 0.0);
    if (fresh && !capacity.empty()) it->second = *std::max_element(capacity.begin(), capacity.end());
    return it->second;
  }
  void clear() { peaks_.clear(); }

 private:
  std::unordered_map<int64_t, double> peaks_;
};

// The activity's own units of one resource, all its spreads of that resource together, per grid day
// from `first` on.
struct OwnLine {
  int64_t first = 0;
  std::vector<double> units;
  const std::vector<double>* demand = nullptr;  // the resource's line, none without demand
  const std::vector<double>* capacity = nullptr;

  double at(int64_t day) const {
    const int64_t k = day - first;
    return k >= 0 && k < static_cast<int64_t>(units.size()) ? units[static_cast<size_t>(k)] : 0.0;
  }
};

// Whether one day of one spread of a filtered resource exceeds the resource's highest capacity on the
// grid. Demand is a sum of non-negative units in an order that holds the activity's own units in theirs,
// so it is never below them: such a day of work fits nowhere, and the activity has no fitting shift.
bool exceeds_peak(const DailyDemand& grid, const std::vector<AssignmentSpread>& spreads,
                  const std::set<int64_t>& filter, CapacityPeaks& peaks) {
  for (const auto& s : spreads) {
    if (!in_filter(filter, s.resource_id) || s.units.empty()) continue;
    auto cap = grid.capacity.find(s.resource_id);
    if (cap == grid.capacity.end()) continue;
    const double peak = peaks.of(s.resource_id, cap->second) + kOverloadTolerance;
    if (*std::max_element(s.units.begin(), s.units.end()) > peak) return true;
  }
  return false;
}

// One day of the activity's work that must fit: its line and the day.
struct OwnDay {
  const OwnLine* line;
  int64_t day;
  double units;
};

// Whether one day of work fits when moved `shift` days later: on a grid day, beside the others' demand
// there; past the grid, within the resource's last capacity.
bool day_fits(const OwnDay& d, int64_t shift, int64_t grid_days) {
  const int64_t target = d.day + shift;
  if (target >= grid_days) return d.units <= d.line->capacity->back() + kOverloadTolerance;
  const auto t = static_cast<size_t>(target);
  const double demand = d.line->demand ? (*d.line->demand)[t] : 0.0;
  return demand - d.line->at(target) + d.units <= (*d.line->capacity)[t] + kOverloadTolerance;
}

// The fewest whole days the activity's work can move later so that all of it fits every filtered
// resource's capacity; 0 when no shift within the grid and its margin does.
int64_t fitting_shift(const DailyDemand& grid, const std::vector<AssignmentSpread>& spreads,
                      const std::set<int64_t>& filter, CapacityPeaks& peaks) {
  std::map<int64_t, OwnLine> lines;
  for (const auto& s : spreads) {
    if (!in_filter(filter, s.resource_id) || s.units.empty()) continue;
    auto cap = grid.capacity.find(s.resource_id);
    if (cap == grid.capacity.end()) continue;
    OwnLine& line = lines[s.resource_id];
    const int64_t last = s.first_day + static_cast<int64_t>(s.units.size());
    if (line.units.empty()) {
      line.first = s.first_day;
      line.capacity = &cap->second;
      if (auto dem = grid.demand.find(s.resource_id); dem != grid.demand.end()) line.demand = &dem->second;
    } else if (s.first_day < line.first) {
      line.units.insert(line.units.begin(), static_cast<size_t>(line.first - s.first_day), 0.0);
      line.first = s.first_day;
    }
    if (static_cast<int64_t>(line.units.size()) < last - line.first)
      line.units.resize(static_cast<size_t>(last - line.first), 0.0);
    for (size_t k = 0; k < s.units.size(); ++k)
      line.units[static_cast<size_t>(s.first_day - line.first) + k] += s.units[k];
  }
  // A day of work larger than the resource's highest capacity fits nowhere (see exceeds_peak).
  std::vector<OwnDay> days;
  int64_t earliest = grid.days;
  for (const auto& [r, line] : lines) {
    const double peak = peaks.of(r, *line.capacity) + kOverloadTolerance;
    for (size_t k = 0; k < line.units.size(); ++k)
      if (line.units[k] > kUseUnits) {
        if (line.units[k] > peak) return 0;
        days.push_back({&line, line.first + static_cast<int64_t>(k), line.units[k]});
        earliest = std::min(earliest, days.back().day);
      }
  }
  if (days.empty()) return 1;
  // Whether a shift fits is the same for every shift that moves all the work past the grid: the scan
  // stops at the first of them. The day that failed last is tried first, as it fails again most often.
  const int64_t past_grid = std::max<int64_t>(grid.days - earliest, 1);
  size_t failed = 0;
  auto fits = [&](int64_t shift) {
    for (size_t i = 0; i < days.size(); ++i) {
      const size_t k = (failed + i) % days.size();
      if (!day_fits(days[k], shift, grid.days)) {
        failed = k;
        return false;
      }
    }
    return true;
  };
  for (int64_t s = 1; s <= std::min(past_grid, grid.days + kExtraShiftDays); ++s)
    if (fits(s)) return s;
  return 0;
}

// The activity at `position` in the copy as a candidate: its float in days and its early start.
Candidate movable_candidate(const Schedule& copy, size_t position, const cpm::CpmNetwork& net, const cpm::CpmPass& pass,
                            const HoursPerDayContext& hours, int64_t activity_id) {
  const Activity& a = copy.activities[position];
  Candidate c{activity_id, 0.0, 0};
  if (const auto at = net.position_of(activity_id); at && net.scheduled[*at]) {
    if (!net.activities[*at].completed)
      c.float_days = cpm::minutes_to_hours(pass.total_float()[*at]) / hours.of(a.calendar_id);
    c.early_start = pass.early(*at).start;
  }
  return c;
}

// The activities that may move into `candidates`, least float first and, among equals, the latest early start first.
void movable_candidates(const Schedule& copy, const std::unordered_map<int64_t, size_t>& position,
                        const std::vector<uint8_t>& may_move, const cpm::CpmNetwork& net, const cpm::CpmPass& pass,
                        const HoursPerDayContext& hours, std::span<const int64_t> activity_ids,
                        std::vector<Candidate>& candidates) {
  candidates.clear();
  for (const int64_t activity_id : activity_ids) {
    auto pos = position.find(activity_id);
    if (pos == position.end()) continue;
    if (!may_move[pos->second]) continue;
    candidates.push_back(movable_candidate(copy, pos->second, net, pass, hours, activity_id));
  }
  if (candidates.size() < 2) return;
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
    if (finite_first_less(x.float_days, y.float_days, true)) return true;
    if (finite_first_less(y.float_days, x.float_days, true)) return false;
    return x.early_start > y.early_start;
  });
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

// A project without a data date cannot be re-dated: the scenario of its edits, its loading twice and
// one unresolved line.
Result<wire::LevellingResult> without_data_date(const wire::PreparedRun& prepared, int64_t project_id,
                                                const wire::LevelConfig& config, const std::string& base_label,
                                                const Schedule& copy, const LimitsMap& limits,
                                                wire::LevellingResult out) {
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

// One levelling run on the edited copy: its prepared network, the demand grid kept current while it is
// re-dated, and what the run has moved and given up on so far.
class Leveller {
 public:
  Leveller(Schedule& copy, int64_t project_id, const cpm::CpmOptions& options, const LimitsMap& limits,
           const wire::LevelConfig& config)
      : config_(config),
        copy_(copy),
        net_(cpm::prepare_network(copy, project_id, options)),
        pass_(net_),
        durations_(net_.durations()),
        context_(build_resource_context(copy, project_id)),
        limits_(limits),
        capacities_(context_, limits, cpm::day_of(net_.options.data_date)),
        tracker_(context_),
        hours_(hours_per_day_context(copy, project_id)),
        filter_(config.resources.begin(), config.resources.end()) {
    for (size_t i = 0; i < copy.activities.size(); ++i) position_[copy.activities[i].id] = i;
    for (const Resource& r : copy.resources) short_names_.try_emplace(r.id, r.short_name);
    std::unordered_set<std::string> protected_codes;
    for (const auto& code : config.protected_codes) protected_codes.emplace(trim_white_space(code));
    // What may move stays so: a move gives an activity that could move a constraint that still lets it.
    may_move_.reserve(copy.activities.size());
    for (const Activity& a : copy.activities)
      may_move_.push_back(!a.actual_start && !protected_codes.count(a.code) && !keeps_in_place(a.primary_constraint));
    hold_unnamed(project_id);
  }

  // The first pass and the loading before any move.
  Status start(wire::LevellingResult& out) {
    if (!unnamed_codes_.empty()) {
      std::string codes;
      for (size_t i = 0; i < unnamed_codes_.size() && i < kMostListedCodes; ++i)
        codes += (i ? ", \"" : "\"") + unnamed_codes_[i] + "\"";
      if (unnamed_codes_.size() > kMostListedCodes) codes += ", \u2026";
      const bool one = unnamed_count_ == 1;
      out.warnings.push_back(uint_text(unnamed_count_) + (one ? " activity is" : " activities are") +
                             " kept in place, as " + (one ? "its" : "their") +
                             " Activity ID does not name one activity of the project: " + codes);
    }
    if (Status st = redate(); !st) return st;
    first_ = cpm::pass_result(net_, pass_, 0.0);
    DailyDemand& grid = tracker_.update(net_, pass_);
    sync_capacity(grid, capacities_);
    out.before = resource_loading_from(context_, first_, limits_, grid);
    return ok_status();
  }

  // The first pass's result when no move ever changed the network: what scheduling the copy afresh
  // gives, since a pass over a prepared network gives exactly what the one-shot run does.
  std::optional<cpm::CpmResult> take_unchanged_result() {
    if (changed_) return std::nullopt;
    return std::move(first_);
  }

  // Passes until nothing is left that was not given up on or the budget is spent; the passes made.
  // A pass counts against the budget when it moves an activity or finds nothing left; giving up on a
  // resource-day is recorded once and costs no pass, since no move was made.
  Result<uint64_t> level(wire::LevellingResult& out) {
    const uint64_t budget = config_.max_iterations == 0 ? 1 : std::min(config_.max_iterations, kMostPasses);
    uint64_t passes = 0;
    // The grid stands still while resource-days are given up on. A move brings it up to date as it
    // re-dates the network (a move undone leaves it as it stood), and what was learnt of it is then
    // learnt again.
    bool redated = true;
    while (passes < budget) {
      DailyDemand& grid = tracker_.grid();
      if (redated) {
        starts_.clear();
        taken_back_.clear();
        using_.clear();
        peaks_.clear();
        overloads_.rebuild(grid, filter_, unresolved_);
      }
      redated = false;
      const auto found = overloads_.earliest();
      if (!found) {
        ++passes;
        break;
      }
      if (found->stuck || none_can_move(grid, found->resource_id)) {
        give_up(grid, out, true);
        continue;
      }
      auto relief = relieve(grid, found->resource_id, found->day, redated);
      if (!relief) return relief.take_error();
      if (*relief == Relief::TakenBack) {
        // The grid stands as it stood before the move, but its lines were written again.
        overloads_.rebuild(grid, filter_, unresolved_);
        redated = false;
      }
      if (*relief != Relief::Moved) {
        give_up(grid, out, false);
        continue;
      }
      ++passes;
    }
    out.unresolved_count = unresolved_.count();
    return passes;
  }

  // The loading after the last move and the moves as edits and delay rows.
  void finish(wire::LevellingResult& out) {
    write_moves(out, copy_, position_, moves_);
    // A network never changed has the loading it started with.
    if (!changed_) {
      out.after = out.before;
      return;
    }
    const cpm::CpmResult last = cpm::pass_result(net_, pass_, 0.0);
    DailyDemand& grid = tracker_.update(net_, pass_);
    sync_capacity(grid, capacities_);
    out.after = resource_loading_from(context_, last, limits_, grid);
  }

 private:
  // An activity whose move no edit could name is kept in place. Edits find an activity by its Activity ID
  // with white space trimmed, the later of two equal IDs winning: the edit of one whose ID another activity
  // of the project shares, or that has white space around it, would change another activity or none. The
  // warning counts those with open work that could move otherwise.
  void hold_unnamed(int64_t project_id) {
    std::unordered_map<std::string_view, size_t> named;  // the project's Activity IDs, as stored: how many
    named.reserve(copy_.activities.size());
    for (const Activity& a : copy_.activities)
      if (a.project_id == project_id) ++named[a.code];
    std::vector<size_t> unnamed;
    for (size_t i = 0; i < copy_.activities.size(); ++i) {
      const Activity& a = copy_.activities[i];
      if (a.project_id == project_id && (named[a.code] > 1 || trim_white_space(a.code) != a.code)) unnamed.push_back(i);
    }
    if (unnamed.empty()) return;
    std::unordered_set<int64_t> with_work;
    for (const ResourceAssignment* assignment : context_.assignments) with_work.insert(assignment->activity_id);
    std::set<std::string> codes;
    for (const size_t i : unnamed) {
      if (may_move_[i] && with_work.count(copy_.activities[i].id)) {
        ++unnamed_count_;
        codes.insert(copy_.activities[i].code);
      }
      may_move_[i] = false;
    }
    unnamed_codes_.assign(codes.begin(), codes.end());
  }

  // Between passes the dates are read from the pass itself; a result is made only at both ends.
  Status redate() { return cpm::run_pass(net_, durations_, pass_); }

  std::string name_of(int64_t resource_id) const {
    auto it = short_names_.find(resource_id);
    return it == short_names_.end() ? std::string() : it->second;
  }

  // Gives up on the earliest over-allocated day, or, once the messages are all written and it is a stuck
  // resource's, on every stuck day before the next day that may be relieved.
  void give_up(const DailyDemand& grid, wire::LevellingResult& out, bool stuck) {
    if (stuck && out.unresolved.size() >= kMostMessages) {
      overloads_.give_up_stuck(unresolved_,
                               [&](int64_t resource_id, int64_t day) { unresolved_.add(resource_id, day); });
      return;
    }
    overloads_.give_up_earliest(unresolved_, [&](int64_t resource_id, int64_t day_index) {
      unresolved_.add(resource_id, day_index);
      if (out.unresolved.size() < kMostMessages)
        out.unresolved.push_back(name_of(resource_id) + " over-allocated on " + day_text(grid.first_day + day_index) +
                                 " \u2014 no activity can move" + (config_.within_float ? " within its float" : ""));
    });
  }

  // Whether no activity with work on the resource of the earliest day can move while the grid stands
  // still: each may not move, is not in the network or has no fitting start. Then no day of it can be
  // relieved: the resource is kept apart as stuck and its days are given up on without asking who
  // uses them. Asked from a resource's second over-allocated day on, as most first days are relieved.
  bool none_can_move(const DailyDemand& grid, int64_t resource_id) {
    Using& known = using_[resource_id];
    if (known.asked == 0 || known.may_be_relieved) return false;
    for (const int64_t activity_id : tracker_.activities_with_work(resource_id)) {
      auto pos = position_.find(activity_id);
      if (pos == position_.end() || !may_move_[pos->second] || !net_.position_of(activity_id)) continue;
      if (exceeds_peak(grid, grid.spreads.at(activity_id), filter_, peaks_)) continue;
      if (fitting_start_of(grid, candidate(activity_id, pos->second))) {
        known.may_be_relieved = true;
        return false;
      }
    }
    overloads_.mark_earliest_stuck();
    return true;
  }

  Candidate candidate(int64_t activity_id, size_t position) const {
    return movable_candidate(copy_, position, net_, pass_, hours_, activity_id);
  }

  // The candidate's fitting start, found once while the grid stands still.
  std::optional<LocalDateTime> fitting_start_of(const DailyDemand& grid, const Candidate& c) {
    auto [known, fresh] = starts_.try_emplace(c.activity_id);
    if (fresh) known->second = fitting_start(grid, c);
    return known->second;
  }

  // What came of an over-allocated resource-day: no activity could move, one moved, or the move of the
  // first that could was made and taken back, as it lowered the resource's excess by nothing.
  enum class Relief { None, Moved, TakenBack };

  // Moves one activity using the resource that day far enough for its work to fit. `redated` is set
  // when the network was re-dated, whether the move stood or was undone.
  Result<Relief> relieve(const DailyDemand& grid, int64_t resource_id, int64_t day_index, bool& redated) {
    // An activity whose own demand that day exceeds the capacity keeps the day over-allocated whatever
    // else moves: only moving it can relieve the day, and with two such activities nothing can.
    const DayUse use = day_use(grid, resource_id, day_index);
    if (use.overloading.size() > 1) return Relief::None;
    movable_candidates(copy_, position_, may_move_, net_, pass_, hours_,
                       use.overloading.empty() ? use.using_day : use.overloading, candidates_);
    for (const Candidate& c : candidates_) {
      // An activity's fitting start stands while the grid does: over-allocated days given up on one
      // after another ask it again and again.
      const std::optional<LocalDateTime> new_start = fitting_start_of(grid, c);
      if (!new_start) continue;
      const auto net_at = net_.position_of(c.activity_id);
      if (!net_at) continue;
      // The same move on the same grid would relieve the resource as little as when it was taken back.
      if (taken_back_.count({c.activity_id, resource_id})) return Relief::None;
      redated = true;
      return move(*net_at, c, *new_start, resource_id);
    }
    return Relief::None;
  }

  // The activities using a resource on a grid day and, of them, those whose own demand alone exceeds
  // its capacity. A resource asked about again while the grid stands still has its days indexed at once:
  // days given up on one after another ask for each in turn.
  struct DayUse {
    std::span<const int64_t> using_day;
    std::span<const int64_t> overloading;  // the first two at most: with two, nothing can move
  };
  DayUse day_use(const DailyDemand& grid, int64_t resource_id, int64_t day_index) {
    Using& known = using_[resource_id];
    if (++known.asked < 2) {
      first_ask_ = tracker_.activities_using(resource_id, day_index, kUseUnits);
      overloading_ = overloading_activities(grid, first_ask_, resource_id, day_index);
      return {first_ask_, overloading_};
    }
    if (known.asked == 2) known.by_day = tracker_.usage_by_day(resource_id, kUseUnits);
    const DemandTracker::Usage& usage = known.by_day;
    const uint32_t first = usage.begin[static_cast<size_t>(day_index)];
    const uint32_t last = usage.begin[static_cast<size_t>(day_index) + 1];
    overloading_.clear();
    const double capacity = grid.capacity.at(resource_id)[static_cast<size_t>(day_index)];
    for (uint32_t k = first; k < last && overloading_.size() < 2; ++k)
      if (usage.units[k] > capacity + kOverloadTolerance) overloading_.push_back(usage.activities[k]);
    return {std::span<const int64_t>(usage.activities.data() + first, last - first), overloading_};
  }

  // The start that lets the candidate's work fit, when it is later than its constraint's date and,
  // levelling within float, within its float.
  std::optional<LocalDateTime> fitting_start(const DailyDemand& grid, const Candidate& c) {
    const auto& spreads = grid.spreads.at(c.activity_id);
    const Activity& a = copy_.activities[position_.at(c.activity_id)];
    int64_t f = spreads.front().first_day;
    for (const auto& s : spreads) f = std::min(f, s.first_day);
    const int64_t shift = fitting_shift(grid, spreads, filter_, peaks_);
    if (shift == 0) return std::nullopt;
    if (config_.within_float && static_cast<double>(shift) > c.float_days + kOverloadTolerance) return std::nullopt;
    int64_t start = (grid.first_day + f + shift) * cpm::kMinutesPerDay;
    const std::optional<int64_t> calendar_id = a.calendar_id ? a.calendar_id : context_.default_calendar_id;
    if (calendar_id)
      if (auto cal = context_.calendars.find(*calendar_id); cal != context_.calendars.end())
        start = cpm::snap_forward_to_work(cal->second, start);
    const LocalDateTime new_start = cpm::minutes_to_datetime(start);
    if (a.primary_constraint && a.primary_constraint->date && *a.primary_constraint->date >= new_start)
      return std::nullopt;
    return new_start;
  }

  // Patches the activity's constraint to start on or after `new_start` and re-dates. A move the engine
  // refuses is undone (none). So is a move that leaves the resource with no less excess over the grid
  // than before (taken back): the successors it pushes may carry the over-allocation along with them.
  Result<Relief> move(uint32_t at, const Candidate& c, LocalDateTime new_start, int64_t resource_id) {
    Activity& a = copy_.activities[position_.at(c.activity_id)];
    const std::optional<Constraint> previous = a.primary_constraint;
    const bool changed_before = changed_;
    const double excess_before = excess_over_grid(tracker_.grid(), resource_id);
    a.primary_constraint = Constraint{ConstraintKind::StartOnOrAfter, new_start, "CS_MSOA"};
    changed_ = true;
    // Where the activity started before this move.
    const std::optional<LocalDateTime> from =
        net_.scheduled[at] ? std::optional(cpm::minutes_to_datetime(pass_.early(at).start)) : std::nullopt;
    auto undo = [&]() -> Status {
      a.primary_constraint = previous;
      (void)cpm::set_constraints(net_, at, a.primary_constraint, a.secondary_constraint);
      return redate();
    };
    Status redated = cpm::set_constraints(net_, at, a.primary_constraint, a.secondary_constraint);
    if (redated) redated = redate();
    if (!redated) {
      if (Status restored = undo(); !restored) return restored.take_error();
      return Relief::None;
    }
    DailyDemand& grid = tracker_.update(net_, pass_);
    sync_capacity(grid, capacities_);
    if (!(excess_over_grid(grid, resource_id) < excess_before - kOverloadTolerance)) {
      if (Status restored = undo(); !restored) return restored.take_error();
      // The network is as it was, and so is the grid made from it again.
      sync_capacity(tracker_.update(net_, pass_), capacities_);
      changed_ = changed_before;
      taken_back_.insert({c.activity_id, resource_id});
      return Relief::TakenBack;
    }
    auto [entry, fresh] = moves_.try_emplace(c.activity_id);
    if (fresh) {
      entry->second.resource = name_of(resource_id);
      entry->second.from = from;
      entry->second.float_before_days = c.float_days;
    }
    entry->second.to = new_start;
    return Relief::Moved;
  }

  // The resource's excess over the grid: its units above capacity on each over-allocated day, summed as
  // the loading sums them, and all its units past the grid's end, so that work pushed off the grid
  // counts as relieving nothing.
  double excess_over_grid(const DailyDemand& grid, int64_t resource_id) const {
    auto cap = grid.capacity.find(resource_id);
    auto dem = grid.demand.find(resource_id);
    if (cap == grid.capacity.end() || dem == grid.demand.end()) return 0.0;
    double excess = 0.0;
    for (size_t i = 0; i < static_cast<size_t>(grid.days); ++i)
      if (dem->second[i] > cap->second[i] + kOverloadTolerance) excess += dem->second[i] - cap->second[i];
    return excess + tracker_.units_past_grid(resource_id);
  }

  const wire::LevelConfig& config_;
  Schedule& copy_;
  cpm::CpmNetwork net_;
  cpm::CpmPass pass_;
  const std::vector<int64_t> durations_;
  const ResourceContext context_;
  const LimitsMap& limits_;
  CapacityTable capacities_;
  DemandTracker tracker_;
  const HoursPerDayContext hours_;
  const std::set<int64_t> filter_;
  std::unordered_map<int64_t, size_t> position_;
  std::unordered_map<int64_t, std::string> short_names_;
  std::vector<uint8_t> may_move_;  // by place in the copy: not started, not protected, not held by its constraint,
                                   // named alone by its Activity ID
  std::vector<std::string> unnamed_codes_;  // the Activity IDs of those held only for want of a name, in byte order
  uint64_t unnamed_count_ = 0;
  GivenUp unresolved_;
  OverloadQueue overloads_;
  bool changed_ = false;  // a constraint was patched and kept, or patched and refused by the engine
  cpm::CpmResult first_;  // the result of the first pass
  std::map<int64_t, Move> moves_;
  std::unordered_map<int64_t, std::optional<LocalDateTime>> starts_;  // by activity, since the last re-dating
  std::set<std::pair<int64_t, int64_t>> taken_back_;  // (activity, resource) moves taken back, since then too
  struct Using {
    uint64_t asked = 0;
    DemandTracker::Usage by_day;
    bool may_be_relieved = false;  // found not to be stuck
  };
  std::unordered_map<int64_t, Using> using_;  // by resource, since the last re-dating
  std::vector<int64_t> first_ask_;
  std::vector<int64_t> overloading_;   // scratch of day_use
  std::vector<Candidate> candidates_;  // scratch of relieve
  CapacityPeaks peaks_;
};

}  // namespace

Result<wire::LevellingResult> run_levelling(const wire::PreparedRun& prepared, int64_t project_id,
                                            const wire::LevelConfig& config, const std::string& base_label) {
  const auto started = std::chrono::steady_clock::now();
  wire::LevellingResult out;
  const LimitsMap limits = limits_by_resource(config.limits);
  Schedule copy = prepared.engine_schedule;
  std::vector<wire::EditOutcome> outcomes = apply_edits(copy, project_id, config.edits);
  for (const auto& outcome : outcomes)
    if (!outcome.ok) out.warnings.push_back("Scenario change not applied: " + outcome.message);
  const auto options = cpm::cpm_options_for_project(copy, project_id);
  if (!options) return without_data_date(prepared, project_id, config, base_label, copy, limits, std::move(out));

  uint64_t passes = 0;
  std::optional<cpm::CpmResult> unchanged;
  {
    Leveller leveller(copy, project_id, *options, limits, config);
    if (Status st = leveller.start(out); !st) return st.take_error();
    const Result<uint64_t> levelled = leveller.level(out);
    if (!levelled) return levelled.error();
    passes = *levelled;
    if (passes >= config.max_iterations && config.max_iterations <= kMostPasses)
      out.warnings.push_back("Stopped after " + uint_text(config.max_iterations) +
                             " iterations; some over-allocation may remain");
    if (out.unresolved_count > kMostMessages)
      out.warnings.push_back(uint_text(out.unresolved_count) +
                             " over-allocated resource-days could not be resolved; the first " +
                             uint_text(kMostMessages) + " are listed");
    leveller.finish(out);
    unchanged = leveller.take_unchanged_result();
  }

  if (unchanged) {
    // Nothing moved: the levelled schedule is the edited copy as first dated, which is what scheduling
    // a fresh copy with the same edits gives.
    const auto compared = std::chrono::steady_clock::now();
    wire::write_engine_dates(copy, project_id, *unchanged);
    // With no edit that changed anything it is the prepared schedule itself, compared as such.
    const bool same = copy == prepared.engine_schedule;
    out.result = compare_edited_run(prepared, project_id,
                                    EditedRun{std::move(copy), std::move(*unchanged), std::move(outcomes), true, same},
                                    base_label, "Levelled schedule");
    out.result.elapsed_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - compared).count();
  } else {
    std::vector<wire::Edit> all = config.edits;
    all.insert(all.end(), out.edits.begin(), out.edits.end());
    auto scenario = run_scenario(prepared, project_id, all, base_label, "Levelled schedule");
    if (!scenario) return scenario.take_error();
    out.result = std::move(*scenario);
  }
  out.iterations = passes;
  out.elapsed_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  return out;
}

}  // namespace norvo::planning
