// The resource demand profile, the loading summary and levelling on projects worked out by hand.
#include <gtest/gtest.h>

#include "norvo/analytics/compare.hpp"
#include "norvo/planning/resources_loading.hpp"
#include "norvo/wire/compare_json.hpp"
#include "norvo/wire/level_config.hpp"
#include "norvo/wire/levelling_result.hpp"
#include "norvo/wire/record_writing.hpp"
#include "planner_fixture.hpp"

namespace norvo::planning {
namespace {

using namespace testing;

cpm::CpmResult scheduled(const Schedule& s) {
  auto run = wire::schedule_dataset_project(s, 1);
  if (!run || !*run) throw std::runtime_error("does not schedule");
  return (*run)->second;
}

TEST(ResourceDemand, SpreadsOverWorkingMinutesAndMeetsCapacityWithinTolerance) {
  Schedule s = empty_project();
  s.activities = {activity(1, "A", 24)};  // Monday 08:00 to Wednesday 17:00
  s.activities[0].project_id = 1;
  add_resource(s, 7, "R");
  assign(s, 1, 7, 24);
  const cpm::CpmResult result = scheduled(s);
  const ResourceContext context = build_resource_context(s, 1);
  const DailyDemand grid = daily_resource_demand(context, result, {{7, 8.0}});
  ASSERT_EQ(grid.days, 4);  // Monday to the day after Wednesday
  EXPECT_EQ(grid.demand.at(7), (std::vector<double>{8, 8, 8, 0}));
  EXPECT_EQ(grid.capacity.at(7), (std::vector<double>{8, 8, 8, 8}));

  // A weekend day has no capacity under a limit; a day 0.0000005 above the limit is not overloaded.
  s.activities[0].remaining_duration_hrs = 40;  // Monday to Friday
  s.assignments[0].remaining_units = 40.0000025;
  const cpm::CpmResult week = scheduled(s);
  const ResourceLoading loading = build_resource_loading(build_resource_context(s, 1), week, {{7, 8.0}});
  ASSERT_EQ(loading.resources.size(), 1u);
  const ResourceProfile& r = loading.resources[0];
  EXPECT_EQ(r.overloaded_days, 0u);
  EXPECT_EQ(loading.periods, (std::vector<LocalDate>{LocalDate{2025, 3, 3}}));
  EXPECT_EQ(r.capacity, (std::vector<std::optional<double>>{40.0}));  // five days of 8, Saturday 0
  EXPECT_EQ(r.limit_per_day, 8.0);
  EXPECT_FALSE(r.p6_limit_per_day);
  EXPECT_EQ(r.activities, 1u);
  EXPECT_EQ(r.peak_date, (LocalDate{2025, 3, 3}));
  s.assignments[0].remaining_units = 40.00005;
  const ResourceLoading over = build_resource_loading(build_resource_context(s, 1), week, {{7, 8.0}});
  EXPECT_EQ(over.resources[0].overloaded_days, 5u);
}

TEST(ResourceDemand, RatesInForceAtTheDataDateAndTheirDailyLimit) {
  Schedule s = empty_project();
  s.projects[0].data_date = at(2024, 3, 15, 8);
  s.activities = {activity(1, "A", 8)};
  add_resource(s, 12, "CREW");
  assign(s, 1, 12, 8);
  auto rate = [](std::optional<LocalDateTime> start, double units) {
    ResourceRate r;
    r.resource_id = 12;
    r.start_date = start;
    r.max_units_per_hr = units;
    return r;
  };
  s.resource_rates = {rate(at(2024, 1, 1), 2), rate(at(2024, 6, 1), 5), rate(std::nullopt, 9)};
  const ResourceContext context = build_resource_context(s, 1);
  EXPECT_EQ(context.max_units_per_hr.at(12), 2.0);
  const ResourceLoading loading = build_resource_loading(context, scheduled(s), {});
  EXPECT_EQ(loading.resources[0].p6_limit_per_day, 16.0);
  EXPECT_EQ(loading.resources[0].limit_per_day, 16.0);
  const ResourceLoading limited = build_resource_loading(context, scheduled(s), {{12, 10.0}});
  EXPECT_EQ(limited.resources[0].limit_per_day, 10.0);
  EXPECT_EQ(limited.resources[0].p6_limit_per_day, 16.0);
}

TEST(ResourceDemand, LimitKeysReadAsWholeNumbers) {
  const LimitsMap limits =
      limits_by_resource({{"12", 6.0}, {"12.5", 1.0}, {" 12", 1.0}, {"", 1.0}, {"13", 0.0}, {"14", -3.0}, {"-2", 4.0}});
  EXPECT_EQ(limits, (LimitsMap{{-2, 4.0}, {12, 6.0}}));
  EXPECT_EQ(limits_by_resource({{"+12", 6.0}}), (LimitsMap{{12, 6.0}}));
}

TEST(LevelConfigReading, FormsAndMessages) {
  auto config = wire::parse_level_config(wire::Json::parse(R"([{}, [1, 2], true])"));
  ASSERT_TRUE(config.ok()) << config.error().text();
  EXPECT_EQ(config->resources, (std::vector<int64_t>{1, 2}));
  EXPECT_TRUE(config->within_float);
  EXPECT_EQ(config->max_iterations, 400u);
  EXPECT_TRUE(wire::parse_level_config(wire::Json::parse(R"({"colour":"red","maxIterations":10})")).ok());
  const std::pair<const char*, const char*> refused[] = {
      {R"({"limits":{"12":"6"}})", "invalid type: string \"6\", expected f64"},
      {R"({"maxIterations":-1})", "invalid value: integer `-1`, expected u64"},
      {"null", "invalid type: null, expected struct LevelConfig"},
      {"[{},[],false,[],[],1,2]", "invalid length 7, expected fewer elements in array"},
  };
  for (const auto& [text, message] : refused) {
    auto read = wire::parse_level_config(wire::Json::parse(text));
    ASSERT_FALSE(read.ok()) << text;
    EXPECT_EQ(read.error().text(), message) << text;
  }
}

// Two tasks share crew R (8 a day): A (4 days, critical) and B (2 days, two assignments of 8 units
// each, 2 days of float). C (1 day) alone needs 10 a day of Q, whose limit is 5.
Schedule two_resource_project() {
  Schedule s = empty_project();
  s.activities = {activity(1, "A", 32), activity(2, "B", 16), activity(3, "C", 8)};
  add_resource(s, 1, "R");
  add_resource(s, 2, "Q");
  assign(s, 1, 1, 32);
  assign(s, 2, 1, 8);
  assign(s, 2, 1, 8);
  assign(s, 3, 2, 10);
  return s;
}

TEST(Levelling, DelaysTheFloatingTaskAndGivesUpOnWorkLargerThanItsResource) {
  const Schedule s = two_resource_project();
  const wire::PreparedRun run = prepare(s, 1);
  wire::LevelConfig config;
  config.limits = {{"1", 8.0}, {"2", 5.0}};
  auto levelled = run_levelling(run, 1, config, "base");
  ASSERT_TRUE(levelled.ok()) << levelled.error().text();
  ASSERT_EQ(levelled->delays.size(), 1u);
  const auto& d = levelled->delays[0];
  EXPECT_EQ(d.code, "B");
  EXPECT_EQ(d.resource, "R");
  EXPECT_EQ(d.from, at(2025, 3, 3, 8));
  EXPECT_EQ(d.to, at(2025, 3, 7, 8));  // Friday: its second day lies past the grid, against Friday's capacity
  EXPECT_EQ(d.delay_days, 4.0);
  EXPECT_EQ(d.float_before_days, 2.0);
  EXPECT_EQ(levelled->unresolved,
            (std::vector<std::string>{"Q over-allocated on 03-Mar-25 \u2014 no activity can move"}));
  EXPECT_EQ(levelled->unresolved_count, 1u);
  EXPECT_EQ(levelled->iterations, 2u);  // B's move and the final pass; giving up on Q costs none
  EXPECT_TRUE(levelled->warnings.empty());
  ASSERT_EQ(levelled->edits.size(), 1u);
  const wire::Json edit = wire::edit_to_json(levelled->edits[0]);
  EXPECT_EQ(edit["id"], "lvl-B");
  EXPECT_EQ(edit["note"], "Resource levelling");
  EXPECT_EQ(edit["kind"], "CS_MSOA");
  EXPECT_EQ(edit["date"], "2025-03-07T08:00:00");
  EXPECT_EQ(levelled->result.scenario_finish, at(2025, 3, 10, 17));
  EXPECT_EQ(levelled->before.resources.at(0).overloaded_days, 2u);  // R on Monday and Tuesday first
  for (const auto& r : levelled->after.resources) EXPECT_EQ(r.overloaded_days, r.code == "Q" ? 1u : 0u) << r.code;

  // Within float, B's four days are more than its two: nothing can move on Monday.
  config.within_float = true;
  auto within = run_levelling(run, 1, config, "base");
  ASSERT_TRUE(within.ok());
  EXPECT_TRUE(within->delays.empty());
  EXPECT_EQ(within->unresolved.front(), "R over-allocated on 03-Mar-25 \u2014 no activity can move within its float");
}

TEST(Levelling, PassBudgetProtectionAndFilters) {
  const Schedule s = two_resource_project();
  const wire::PreparedRun run = prepare(s, 1);
  struct Case {
    const char* what;
    uint64_t max_iterations;
    std::vector<std::string> protected_codes;
    std::vector<int64_t> resources;
    size_t delays;
    uint64_t iterations;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"no budget", 0, {}, {}, 1, 1, {"Stopped after 0 iterations; some over-allocation may remain"}},
      {"one pass", 1, {}, {}, 1, 1, {"Stopped after 1 iterations; some over-allocation may remain"}},
      {"B protected", 400, {"  B "}, {}, 1, 2, {}},  // A moves to Wednesday instead
      {"Q only", 400, {}, {2}, 0, 1, {}},
      {"over the cap", 7000, {}, {}, 1, 2, {}},
  };
  for (const Case& c : cases) {
    wire::LevelConfig config;
    config.limits = {{"1", 8.0}, {"2", 5.0}};
    config.max_iterations = c.max_iterations;
    config.protected_codes = c.protected_codes;
    config.resources = c.resources;
    auto levelled = run_levelling(run, 1, config, "base");
    ASSERT_TRUE(levelled.ok()) << c.what;
    EXPECT_EQ(levelled->delays.size(), c.delays) << c.what;
    EXPECT_EQ(levelled->iterations, c.iterations) << c.what;
    EXPECT_EQ(levelled->warnings, c.warnings) << c.what;
  }
}

// A chain of 450 one-day tasks each needing twice what crew W supplies (no move can relieve any of
// those days), then X and Y side by side on crew V, which can take only one of them a day.
TEST(Levelling, DaysNoMoveCanRelieveCostNoPass) {
  Schedule s = empty_project();
  add_resource(s, 1, "W");
  add_resource(s, 2, "V");
  constexpr int64_t kChain = 450;
  for (int64_t i = 1; i <= kChain; ++i) {
    std::string code = "A";
    code += std::to_string(i);
    s.activities.push_back(activity(i, code, 8));
    assign(s, i, 1, 16);
    if (i > 1) link(s, 10000 + i, i - 1, i);
  }
  s.activities.push_back(activity(1001, "X", 8));
  s.activities.push_back(activity(1002, "Y", 8));
  assign(s, 1001, 2, 8);
  assign(s, 1002, 2, 8);
  link(s, 20001, kChain, 1001);
  link(s, 20002, kChain, 1002);
  const wire::PreparedRun run = prepare(s, 1);
  wire::LevelConfig config;
  config.limits = {{"1", 8.0}, {"2", 8.0}};
  auto levelled = run_levelling(run, 1, config, "base");
  ASSERT_TRUE(levelled.ok()) << levelled.error().text();
  ASSERT_EQ(levelled->delays.size(), 1u);
  EXPECT_TRUE(levelled->delays[0].code == "X" || levelled->delays[0].code == "Y") << levelled->delays[0].code;
  EXPECT_EQ(levelled->delays[0].resource, "V");
  EXPECT_EQ(levelled->iterations, 2u);
  EXPECT_EQ(levelled->unresolved_count, static_cast<uint64_t>(kChain));
  EXPECT_EQ(levelled->unresolved.size(), 50u);
  EXPECT_EQ(
      levelled->warnings,
      (std::vector<std::string>{"450 over-allocated resource-days could not be resolved; the first 50 are listed"}));
  for (const auto& r : levelled->after.resources)
    EXPECT_EQ(r.overloaded_days, r.code == "W" ? static_cast<uint64_t>(kChain) : 0u) << r.code;
}

TEST(Levelling, NoOverAllocationMeansOnePassAndNoEdits) {
  const Schedule s = two_resource_project();
  const wire::PreparedRun run = prepare(s, 1);
  wire::LevelConfig config;  // no limits, no rates: no capacity anywhere
  auto levelled = run_levelling(run, 1, config, "base");
  ASSERT_TRUE(levelled.ok());
  EXPECT_EQ(levelled->iterations, 1u);
  EXPECT_TRUE(levelled->delays.empty());
  EXPECT_TRUE(levelled->edits.empty());
  EXPECT_EQ(wire::resource_loading_to_json(levelled->after), wire::resource_loading_to_json(levelled->before));
}

// The reply written as text is the text of its tree, with the recorded run's id too, for a run that moves
// work and for one that moves nothing (whose comparison is of the prepared schedule with itself: as of a
// copy of it).
TEST(Levelling, TheWrittenReplyIsItsTreesText) {
  const wire::PreparedRun run = prepare(two_resource_project(), 1);
  wire::LevelConfig moving;
  moving.limits = {{"1", 8.0}, {"2", 5.0}};
  wire::LevelConfig within = moving;
  within.within_float = true;
  struct Case {
    const char* what;
    const wire::LevelConfig& config;
    bool moves;
  };
  for (const Case& c : {Case{"moves", moving, true}, Case{"moves nothing", within, false}}) {
    SCOPED_TRACE(c.what);
    auto levelled = run_levelling(run, 1, c.config, "base");
    ASSERT_TRUE(levelled.ok()) << levelled.error().text();
    EXPECT_EQ(levelled->delays.empty(), !c.moves);
    wire::Json tree = wire::levelling_result_to_json(*levelled);
    tree["runId"] = 42;
    wire::ReplyOut out;
    wire::write_levelling_result_with(out, *levelled, wire::ReplyMember{"runId", [](wire::ReplyOut& o) { o.i64(42); }});
    EXPECT_EQ(std::move(out).take(), wire::reply_text(tree));
    if (c.moves) continue;
    const Schedule copy = run.engine_schedule;
    EXPECT_EQ(wire::reply_text(wire::compare_result_to_json(levelled->result.comparison)),
              wire::reply_text(wire::compare_result_to_json(
                  analytics::compare_schedules("base", run.engine_schedule, 1, "Levelled schedule", copy, 1))));
  }
}

}  // namespace
}  // namespace norvo::planning
