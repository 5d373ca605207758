// Levelling on the prepared network, with its demand grid kept up to date move by move, against levelling
// done the slow way: every pass schedules the copy afresh and builds its demand grid from nothing. Over
// many moves, on generated projects with progress, constraints and loops and on real exports, under tight
// limits and with every setting, both must move the same activities to the same dates, give up on the same
// resource-days and end with the same loading.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "norvo/cpm/lib.hpp"
#include "norvo/planning/apply_edits.hpp"
#include "norvo/planning/optimise_helpers.hpp"
#include "norvo/planning/resources_loading.hpp"
#include "norvo/planning/scenario_run.hpp"
#include "norvo/test_support/generate.hpp"
#include "norvo/text/datetime_text.hpp"
#include "norvo/text/unicode.hpp"
#include "planner_fixture.hpp"

namespace norvo::planning {
namespace {

using namespace testing;

struct SlowMove {
  LocalDateTime to;
  std::optional<LocalDateTime> from;
  double float_days = 0.0;
};

struct SlowLevelling {
  std::map<std::string, SlowMove> moves;                // by activity code
  std::vector<std::pair<int64_t, int64_t>> unresolved;  // (resource, grid day), in the order given up on
  int64_t first_day = 0;                                // the grid's first day number
  uint64_t passes = 0;
  wire::ResourceLoading after;
};

bool held_in_place(const std::optional<Constraint>& c) {
  if (!c) return false;
  switch (c->kind) {
    case ConstraintKind::StartOnOrAfter:
    case ConstraintKind::FinishOnOrAfter:
    case ConstraintKind::AsLateAsPossible:
    case ConstraintKind::Unknown:
      return false;
    default:
      return true;
  }
}

// A resource's units above its capacity over the grid, and all its units past the grid's end.
double excess_over_grid(const DailyDemand& grid, int64_t r) {
  auto cap = grid.capacity.find(r);
  if (cap == grid.capacity.end() || !grid.demand.count(r)) return 0.0;
  double excess = 0.0;
  for (int64_t d = 0; d < grid.days; ++d) {
    const double there = grid.demand.at(r)[static_cast<size_t>(d)], c = cap->second[static_cast<size_t>(d)];
    if (there > c + kOverloadTolerance) excess += there - c;
  }
  for (const auto& [id, spreads] : grid.spreads)
    for (const AssignmentSpread& s : spreads)
      if (s.resource_id == r)
        for (size_t k = 0; k < s.units.size(); ++k)
          if (s.first_day + static_cast<int64_t>(k) >= grid.days) excess += s.units[k];
  return excess;
}

// Levelling as its rules read: a fresh engine run and a fresh grid after every move. The one reading it
// shares with the planner is that all of an activity's spreads of one resource move together. A move
// that leaves the over-allocated resource with no less excess over the grid is taken back, and an
// activity whose Activity ID another activity of the project shares, or has white space around it, is
// kept in place.
SlowLevelling level_slowly(const wire::PreparedRun& run, int64_t project, const wire::LevelConfig& config) {
  constexpr double kTol = 0.000001, kUse = 0.000000001;
  SlowLevelling out;
  Schedule copy = run.engine_schedule;
  (void)apply_edits(copy, project, config.edits);
  const auto options = cpm::cpm_options_for_project(copy, project);
  if (!options) throw std::runtime_error("no options");
  const LimitsMap limits = limits_by_resource(config.limits);
  auto result = cpm::schedule_project(copy, project, *options);
  if (!result) throw std::runtime_error(result.error().text());
  std::map<int64_t, size_t> position;
  for (size_t i = 0; i < copy.activities.size(); ++i) position[copy.activities[i].id] = i;
  const HoursPerDayContext hours = hours_per_day_context(copy, project);
  const std::set<int64_t> filter(config.resources.begin(), config.resources.end());
  std::set<std::string> protected_codes;
  for (const auto& code : config.protected_codes) protected_codes.insert(std::string(trim_white_space(code)));
  std::map<std::string, int> named;
  for (const Activity& a : copy.activities)
    if (a.project_id == project) ++named[a.code];
  auto unnamed = [&](const Activity& a) {
    return a.project_id == project && (named[a.code] > 1 || trim_white_space(a.code) != a.code);
  };
  std::set<std::pair<int64_t, int64_t>> unresolved;
  const uint64_t budget = config.max_iterations == 0 ? 1 : std::min<uint64_t>(config.max_iterations, 5000);
  // The grid of the last result: a day given up on, or a move taken back, leaves the schedule as it was,
  // and every over-allocated day before the one given up on was given up on too.
  std::optional<std::pair<ResourceContext, DailyDemand>> made;
  int64_t from_day = 0;
  std::map<int64_t, int64_t> shifts;  // by activity, on that grid
  while (out.passes < budget) {
    if (!made) {
      ResourceContext fresh = build_resource_context(copy, project);
      DailyDemand fresh_grid = daily_resource_demand(fresh, *result, limits);
      made.emplace(std::move(fresh), std::move(fresh_grid));
      from_day = 0;
      shifts.clear();
    }
    const ResourceContext& context = made->first;
    const DailyDemand& grid = made->second;
    out.first_day = grid.first_day;
    std::optional<std::pair<int64_t, int64_t>> found;
    for (int64_t d = from_day; d < grid.days && !found; ++d)
      for (const auto& [r, line] : grid.demand) {
        if (!filter.empty() && !filter.count(r)) continue;
        auto cap = grid.capacity.find(r);
        if (cap == grid.capacity.end() || unresolved.count({r, d})) continue;
        if (line[static_cast<size_t>(d)] > cap->second[static_cast<size_t>(d)] + kTol) {
          found = std::pair{r, d};
          break;
        }
      }
    if (!found) {
      ++out.passes;
      break;
    }
    const int64_t r = found->first, d = found->second;
    from_day = d;
    // Activities whose own demand that day is more than the resource has: only they may move, and
    // with two of them the day cannot be relieved at all.
    std::set<int64_t> overloading;
    for (const auto& [id, spreads] : grid.spreads) {
      double own = 0.0;
      for (const AssignmentSpread& s : spreads) {
        const int64_t k = d - s.first_day;
        if (s.resource_id == r && k >= 0 && k < static_cast<int64_t>(s.units.size()))
          own += s.units[static_cast<size_t>(k)];
      }
      if (own > grid.capacity.at(r)[static_cast<size_t>(d)] + kTol) overloading.insert(id);
    }
    if (overloading.size() > 1) {
      unresolved.emplace(r, d);
      out.unresolved.emplace_back(r, d);
      continue;
    }

    struct Candidate {
      int64_t id;
      double float_days;
      int64_t early_start;
    };
    std::vector<Candidate> candidates;
    for (const auto& [id, spreads] : grid.spreads) {
      const bool uses = std::any_of(spreads.begin(), spreads.end(), [&](const AssignmentSpread& s) {
        const int64_t k = d - s.first_day;
        return s.resource_id == r && k >= 0 && k < static_cast<int64_t>(s.units.size()) &&
               s.units[static_cast<size_t>(k)] > kUse;
      });
      const int64_t activity_id = id;  // a lambda below captures it
      const Activity& a = copy.activities[position.at(activity_id)];
      if (!uses || a.actual_start || protected_codes.count(a.code) || held_in_place(a.primary_constraint) || unnamed(a))
        continue;
      if (!overloading.empty() && !overloading.count(activity_id)) continue;
      const auto row = std::find_if(result->activities.begin(), result->activities.end(),
                                    [&](const cpm::CpmActivityResult& x) { return x.activity_id == activity_id; });
      Candidate c{activity_id, 0.0, 0};
      if (row->total_float_hrs) c.float_days = *row->total_float_hrs / hours.of(a.calendar_id);
      if (row->early_start) c.early_start = cpm::datetime_to_minutes(*row->early_start);
      candidates.push_back(c);
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
      return x.float_days != y.float_days ? x.float_days > y.float_days : x.early_start > y.early_start;
    });

    bool moved = false;
    for (const Candidate& c : candidates) {
      const auto& spreads = grid.spreads.at(c.id);
      Activity& a = copy.activities[position.at(c.id)];
      int64_t f = spreads.front().first_day;
      std::map<int64_t, std::map<int64_t, double>> own;
      for (const auto& s : spreads) {
        f = std::min(f, s.first_day);
        for (size_t k = 0; k < s.units.size(); ++k)
          own[s.resource_id][s.first_day + static_cast<int64_t>(k)] += s.units[k];
      }
      auto [known, unknown] = shifts.try_emplace(c.id, 0);
      int64_t& shift = known->second;
      for (int64_t s = 1; unknown && s <= grid.days + 399 && shift == 0; ++s) {
        bool fits = true;
        for (const auto& [res, days] : own) {
          auto cap = grid.capacity.find(res);
          if ((!filter.empty() && !filter.count(res)) || cap == grid.capacity.end()) continue;
          auto dem = grid.demand.find(res);
          for (const auto& [day, units] : days) {
            if (!(units > kUse)) continue;
            const int64_t t = day + s;
            if (t >= grid.days) {
              fits = fits && units <= cap->second.back() + kTol;
              continue;
            }
            const double mine = days.count(t) ? days.at(t) : 0.0;
            const double there = dem == grid.demand.end() ? 0.0 : dem->second[static_cast<size_t>(t)];
            fits = fits && there - mine + units <= cap->second[static_cast<size_t>(t)] + kTol;
          }
        }
        if (fits) shift = s;
      }
      if (shift == 0 || (config.within_float && static_cast<double>(shift) > c.float_days + kTol)) continue;
      int64_t start = (grid.first_day + f + shift) * cpm::kMinutesPerDay;
      const auto calendar_id = a.calendar_id ? a.calendar_id : context.default_calendar_id;
      if (calendar_id && context.calendars.count(*calendar_id))
        start = cpm::snap_forward_to_work(context.calendars.at(*calendar_id), start);
      const LocalDateTime new_start = cpm::minutes_to_datetime(start);
      if (a.primary_constraint && a.primary_constraint->date && *a.primary_constraint->date >= new_start) continue;
      const auto row = std::find_if(result->activities.begin(), result->activities.end(),
                                    [&](const cpm::CpmActivityResult& x) { return x.activity_id == c.id; });
      const std::optional<Constraint> previous = a.primary_constraint;
      a.primary_constraint = Constraint{ConstraintKind::StartOnOrAfter, new_start, "CS_MSOA"};
      auto next = cpm::schedule_project(copy, project, *options);
      if (!next) throw std::runtime_error(next.error().text());
      const DailyDemand after = daily_resource_demand(build_resource_context(copy, project), *next, limits);
      if (!(excess_over_grid(after, r) < excess_over_grid(grid, r) - kTol)) {
        a.primary_constraint = previous;
        break;
      }
      auto [move, fresh] = out.moves.try_emplace(a.code);
      if (fresh) {
        move->second.from = row->early_start;
        move->second.float_days = c.float_days;
      }
      move->second.to = new_start;
      result = std::move(next);
      made.reset();
      moved = true;
      break;
    }
    if (!moved) {
      unresolved.emplace(r, d);
      out.unresolved.emplace_back(r, d);
      continue;
    }
    ++out.passes;
  }
  out.after = build_resource_loading(build_resource_context(copy, project), *result, limits);
  return out;
}

void expect_same_levelling(const wire::PreparedRun& run, int64_t project, const wire::LevelConfig& config,
                           const std::string& what) {
  auto fast = run_levelling(run, project, config, "base");
  ASSERT_TRUE(fast.ok()) << what;
  const SlowLevelling slow = level_slowly(run, project, config);
  EXPECT_EQ(fast->iterations, slow.passes) << what;
  EXPECT_EQ(fast->unresolved.size(), std::min<size_t>(slow.unresolved.size(), 50)) << what;
  EXPECT_EQ(fast->unresolved_count, slow.unresolved.size()) << what;
  // The days listed are the first given up on, in that order.
  std::map<int64_t, std::string> names;
  for (const Resource& r : run.engine_schedule.resources) names.try_emplace(r.id, r.short_name);
  for (size_t i = 0; i < fast->unresolved.size() && i < slow.unresolved.size(); ++i) {
    const auto [r, d] = slow.unresolved[i];
    EXPECT_EQ(fast->unresolved[i],
              names[r] + " over-allocated on " + short_date_text(civil_from_days(slow.first_day + d)) +
                  " \u2014 no activity can move" + (config.within_float ? " within its float" : ""))
        << what << " line " << i;
  }
  ASSERT_EQ(fast->delays.size(), slow.moves.size()) << what;
  for (const wire::LevellingDelay& delay : fast->delays) {
    auto it = slow.moves.find(delay.code);
    ASSERT_NE(it, slow.moves.end()) << what << " moved " << delay.code;
    EXPECT_EQ(delay.to, it->second.to) << what << " " << delay.code;
    EXPECT_EQ(delay.from, it->second.from) << what << " " << delay.code;
    ASSERT_TRUE(delay.float_before_days) << what;
    EXPECT_NEAR(*delay.float_before_days, it->second.float_days, 1e-9) << what << " " << delay.code;
  }
  EXPECT_EQ(wire::resource_loading_to_json(fast->after).dump(), wire::resource_loading_to_json(slow.after).dump())
      << what;
  EXPECT_EQ(fast->after.finish, fast->result.scenario_finish) << what;
}

// A generated project with eight labour resources, two assignments per activity.
Schedule generated_with_resources(uint64_t seed, bool loops) {
  cpm::test::GenerateSpec spec;
  spec.activities = 160;
  spec.links = 240;
  spec.loops = loops;
  Schedule s = cpm::test::generate_schedule(seed, spec);
  std::mt19937_64 rng(seed);
  for (int64_t r = 1; r <= 8; ++r) {
    std::string code = "R";
    code += std::to_string(r);
    add_resource(s, 700 + r, code);
  }
  for (const Activity& a : s.activities)
    for (int k = 0; k < 2; ++k)
      assign(s, a.id, 701 + static_cast<int64_t>(rng() % 8), 1.0 + static_cast<double>(rng() % 7) / 3.0);
  return s;
}

TEST(LevellingReference, ManyMovesOnGeneratedProjectsMatchFreshPasses) {
  for (uint64_t seed : {31, 32, 33, 34, 35, 36}) {
    const Schedule s = generated_with_resources(seed, seed % 3 == 0);
    const wire::PreparedRun run = prepare(s, 1);
    // Settings by seed: tight or loose limits, within float, a resource filter, protected work, few passes.
    wire::LevelConfig config;
    const double limit = seed % 2 == 0 ? 2.5 : 4.0;
    for (int64_t r = 701; r <= 708; ++r) config.limits[std::to_string(r)] = limit;
    config.max_iterations = seed == 36 ? 25 : 300;
    config.within_float = seed == 32;
    if (seed == 33) config.resources = {701, 703, 705};
    if (seed == 34)
      for (size_t i = 5; i < s.activities.size(); i += 11)
        config.protected_codes.push_back(" " + s.activities[i].code + " ");
    expect_same_levelling(run, 1, config, "seed " + std::to_string(seed));
  }
}

// Where no move can relieve any day, every over-allocated resource-day of the unlevelled grid is given
// up on exactly once and nothing moves: limits below what any one activity needs alone (each such day is
// held by its own activities), every activity protected, and a resource filter over protected work.
TEST(LevellingReference, NothingCanMoveGivesUpOnEveryOverAllocatedDayOnce) {
  const Schedule s = generated_with_resources(41, false);
  const wire::PreparedRun run = prepare(s, 1);
  struct Case {
    const char* what;
    double limit;
    bool protect_all;
    std::vector<int64_t> resources;
  };
  for (const Case& c : {Case{"limits below one activity", 0.25, false, {}}, Case{"all protected", 3.0, true, {}},
                        Case{"all protected, filtered", 1.0, true, {702, 706}}}) {
    wire::LevelConfig config;
    for (int64_t r = 701; r <= 708; ++r) config.limits[std::to_string(r)] = c.limit;
    config.resources = c.resources;
    if (c.protect_all)
      for (const Activity& a : s.activities) config.protected_codes.push_back(a.code);
    config.max_iterations = 5;
    const std::set<int64_t> filter(c.resources.begin(), c.resources.end());
    const DailyDemand grid = daily_resource_demand(build_resource_context(run.engine_schedule, 1), run.base_result,
                                                   limits_by_resource(config.limits));
    uint64_t over = 0;
    for (const auto& [r, line] : grid.demand) {
      auto cap = grid.capacity.find(r);
      if (cap == grid.capacity.end() || (!filter.empty() && !filter.count(r))) continue;
      for (size_t d = 0; d < line.size(); ++d) over += line[d] > cap->second[d] + kOverloadTolerance;
    }
    ASSERT_GT(over, 50u) << c.what;
    auto levelled = run_levelling(run, 1, config, "base");
    ASSERT_TRUE(levelled.ok()) << c.what;
    EXPECT_TRUE(levelled->delays.empty()) << c.what;
    EXPECT_EQ(levelled->iterations, 1u) << c.what;
    EXPECT_EQ(levelled->unresolved_count, over) << c.what;
    EXPECT_EQ(levelled->unresolved.size(), 50u) << c.what;
    EXPECT_EQ(wire::resource_loading_to_json(levelled->after).dump(),
              wire::resource_loading_to_json(levelled->before).dump())
        << c.what;
    expect_same_levelling(run, 1, config, c.what);
  }
}

// A resource no move can relieve has its days given up on together only up to the next day another
// resource may have relieved: the move made there re-dates protected work on the first resource, whose
// over-allocated days then lie elsewhere. S is over-allocated by three protected activities for 60 days
// and by the protected D while it runs; M by the protected A and the movable C, whose successor is D.
TEST(LevellingReference, StuckDaysAreGivenUpOnlyUpToTheNextDayThatMayBeRelieved) {
  Schedule s = empty_project();
  add_resource(s, 1, "S");
  add_resource(s, 2, "M");
  struct Work {
    int64_t id;
    const char* code;
    double days;
    int64_t resource;  // none at 0
  };
  for (const Work& w : {Work{1, "P1", 100, 1}, Work{2, "P2", 100, 1}, Work{3, "P3", 60, 1}, Work{4, "A", 70, 2},
                        Work{5, "Q", 60, 0}, Work{6, "C", 20, 2}, Work{7, "D", 10, 1}}) {
    s.activities.push_back(activity(w.id, w.code, w.days * 8));
    if (w.resource) assign(s, w.id, w.resource, w.days);
  }
  link(s, 501, 5, 6);
  link(s, 502, 6, 7);
  const wire::PreparedRun run = prepare(s, 1);
  wire::LevelConfig config;
  config.limits = {{"1", 2.5}, {"2", 1.0}};
  config.protected_codes = {"P1", "P2", "P3", "A", "Q", "D"};
  auto levelled = run_levelling(run, 1, config, "base");
  ASSERT_TRUE(levelled.ok()) << levelled.error().text();
  ASSERT_EQ(levelled->delays.size(), 1u);
  EXPECT_EQ(levelled->delays[0].code, "C");
  EXPECT_EQ(levelled->unresolved_count, 70u);
  expect_same_levelling(run, 1, config, "stuck before a move");
}

// When nothing moves, the levelled scenario is the scenario of the requested edits alone, as running
// them afresh gives it: without edits, with edits that re-date the project (one of them failing) and
// with a later data date, both where no move fits and where everything is protected.
TEST(LevellingReference, NothingMovedGivesTheScenarioOfTheEditsAlone) {
  const Schedule s = generated_with_resources(41, false);
  const wire::PreparedRun run = prepare(s, 1);
  const std::string a = s.activities[3].code, b = s.activities[7].code;
  const std::vector<std::vector<wire::Edit>> edit_lists = {
      {},
      {edit(("{\"op\":\"duration\",\"activity\":\"" + a + "\",\"mode\":\"set\",\"value\":2}").c_str()),
       edit(("{\"op\":\"constraint\",\"activity\":\"" + b + "\",\"kind\":\"CS_MSOA\",\"date\":\"2025-06-02T08:00:00\"}")
                .c_str()),
       edit(R"({"op":"duration","activity":"NO-SUCH-CODE","mode":"set","value":3})")},
      {edit(R"({"op":"dataDate","date":"2025-04-01T08:00:00"})")}};
  for (size_t k = 0; k < edit_lists.size(); ++k)
    for (const bool protect_all : {false, true}) {
      const std::string what = "edit list " + std::to_string(k) + (protect_all ? ", all protected" : "");
      wire::LevelConfig config;
      config.edits = edit_lists[k];
      for (int64_t r = 701; r <= 708; ++r) config.limits[std::to_string(r)] = protect_all ? 3.0 : 0.05;
      if (protect_all)
        for (const Activity& act : s.activities) config.protected_codes.push_back(act.code);
      auto levelled = run_levelling(run, 1, config, "base");
      ASSERT_TRUE(levelled.ok()) << what;
      ASSERT_TRUE(levelled->delays.empty()) << what;
      ASSERT_GT(levelled->unresolved_count, 0u) << what;
      auto fresh = run_scenario(run, 1, config.edits, "base", "Levelled schedule");
      ASSERT_TRUE(fresh.ok()) << what;
      levelled->result.elapsed_ms = fresh->elapsed_ms = 0.0;
      EXPECT_EQ(wire::scenario_result_to_json(levelled->result).dump(), wire::scenario_result_to_json(*fresh).dump())
          << what;
    }
}

TEST(LevellingReference, RealExportsUnderTightLimitsMatchFreshPasses) {
  for (const char* name : {"wk2.xer", "takt.xer"}) {
    auto s = read_fixture(name);
    if (!s) GTEST_SKIP() << "the P6 fixtures are not here";
    const int64_t project = s->projects.at(0).id;
    const wire::PreparedRun run = prepare(*s, project);
    // Limits below each resource's peak yet above the most any one activity needs of it on a day, so
    // that levelling has work it can do.
    const Schedule& engine = run.engine_schedule;
    const ResourceContext context = build_resource_context(engine, project);
    const DailyDemand base = daily_resource_demand(context, run.base_result, {});
    std::map<int64_t, double> single;
    for (const auto& [id, spreads] : base.spreads)
      for (const AssignmentSpread& sp : spreads)
        for (double u : sp.units) single[sp.resource_id] = std::max(single[sp.resource_id], u);
    for (double share : {0.6, 0.85}) {
      wire::LevelConfig config;
      for (const auto& [r, line] : base.demand) {
        const double peak = *std::max_element(line.begin(), line.end());
        config.limits[std::to_string(r)] = std::max(single[r] * 1.01, share * peak);
      }
      config.max_iterations = 150;
      expect_same_levelling(run, project, config, std::string(name) + " at " + std::to_string(share) + " of the peak");
    }
  }
}

// At the resources' own rates the exports' chains over-allocate the days where one activity hands over
// to the next, and the moves that only carry such a day along the chain are taken back.
TEST(LevellingReference, RealExportsAtTheirOwnRatesMatchFreshPasses) {
  for (const char* name : {"wk2.xer", "takt.xer"}) {
    auto s = read_fixture(name);
    if (!s) GTEST_SKIP() << "the P6 fixtures are not here";
    const int64_t project = s->projects.at(0).id;
    const wire::PreparedRun run = prepare(*s, project);
    expect_same_levelling(run, project, wire::LevelConfig{}, name);
    // The concrete of wk2 alone, whose chain from 40 to 220 hands over on over-allocated days.
    wire::LevelConfig concrete;
    concrete.resources = {10560};
    expect_same_levelling(run, project, concrete, std::string(name) + ", concrete alone");
  }
}

}  // namespace
}  // namespace norvo::planning
