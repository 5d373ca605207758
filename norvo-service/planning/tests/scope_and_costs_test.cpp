// Scope resolution and the activity cost map.
#include <gtest/gtest.h>

#include "edit_fixture.hpp"
#include "norvo/analytics/scope.hpp"
#include "norvo/planning/activity_costs.hpp"

namespace norvo::planning {
namespace {

// Turns the positions picked by resolve_scope into activity codes, keeping their order, so the
// expectations check order as well as membership.
std::vector<std::string> codes(const Schedule& s, const std::vector<std::size_t>& picked) {
  std::vector<std::string> out;
  for (std::size_t i : picked) out.push_back(s.activities[i].code);
  return out;
}

// Selectors are positional after the kind, so a resource or calendar case must fill the earlier
// places with std::nullopt and an empty list.
wire::Scope scope(std::string kind, std::optional<int64_t> wbs = {}, std::optional<int64_t> code = {},
                  std::vector<std::string> activities = {}, std::optional<int64_t> resource = {},
                  std::optional<int64_t> calendar = {}) {
  return wire::Scope{std::move(kind), wbs, code, std::move(activities), resource, calendar};
}

TEST(ResolveScope, SelectsByKind) {
  Schedule s = testing::edit_fixture();
  s.code_assignments = {{100, 1, 7, 1}, {102, 1, 7, 1}, {200, 1, 7, 2}};
  ResourceAssignment ra;
  ra.activity_id = 101;
  ra.project_id = 1;
  ra.resource_id = 5;
  s.assignments = {ra};
  s.activities[3].total_float_hrs = -8;  // the milestone is critical too
  struct Case {
    wire::Scope scope;
    bool milestones, completed;
    std::vector<std::string> expected;
  };
  // Kinds match by exact letter case, so "All" selects nothing, and a kind whose selector is
  // missing gives an empty list, not every activity. WBS 11 also yields A1020, which WBS 12
  // selects by itself. Listed codes are trimmed and a repeat counts once; LOE stays out even with
  // both flags on.
  const Case cases[] = {
      {scope("all"), false, false, {"A1000", "A1010", "A1020"}},
      {scope("all"), true, true, {"A1000", "A1010", "A1020", "M1", "DONE"}},
      {scope("All"), true, true, {}},
      {scope("critical"), true, false, {"A1000", "M1"}},
      {scope("wbs", 11), false, false, {"A1010", "A1020"}},
      {scope("wbs", 12), false, false, {"A1020"}},
      {scope("wbs"), false, false, {}},
      {scope("code", std::nullopt, 7), false, false, {"A1000", "A1020"}},
      {scope("resource", std::nullopt, std::nullopt, {}, 5), false, false, {"A1010"}},
      {scope("calendar", std::nullopt, std::nullopt, {}, std::nullopt, 2), false, false, {"A1020"}},
      {scope("calendar"), false, false, {}},
      {scope("activities", std::nullopt, std::nullopt, {" A1000", "A1010 ", "A1010", "LOE"}),
       true,
       true,
       {"A1000", "A1010"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(codes(s, analytics::resolve_scope(s, 1, c.scope, c.milestones, c.completed)), c.expected) << c.scope.kind;
  // The critical threshold comes from the project: at 16 hours A1020 joins A1000. M1, at -8, is
  // still left out because milestones are off.
  s.projects[0].critical_float_hrs = 16;
  EXPECT_EQ(codes(s, analytics::resolve_scope(s, 1, scope("critical"), false, false)),
            (std::vector<std::string>{"A1000", "A1020"}));
  EXPECT_EQ(analytics::project_activities(s, 2).size(), 1u);
}

TEST(ActivityCostMap, SumsAssignmentsAndExpensesOfTheProject) {
  Schedule s = testing::edit_fixture();
  Resource labour, crane;
  labour.id = 1;
  labour.kind = "RT_Labor";
  crane.id = 2;
  crane.kind = "RT_Equip";
  s.resources = {labour, crane};
  // Budgeted is twice and actual half of the remaining cost, so a sum over the wrong field shows.
  // Units are fixed at 10, which makes labour units count the labour assignments.
  auto assign = [](int64_t activity, std::optional<int64_t> resource, std::optional<std::string> kind, double cost,
                   int64_t project = 1) {
    ResourceAssignment a;
    a.activity_id = activity;
    a.project_id = project;
    a.resource_id = resource;
    a.resource_kind = std::move(kind);
    a.budgeted_cost = cost * 2;
    a.actual_cost = cost / 2;
    a.remaining_cost = cost;
    a.remaining_units = 10;
    return a;
  };
  // Activity 100 remains at 100 + 50 + 7 = 157, of which 100 + 7 is labour: the first row takes
  // its type from resource 1, the third from its own kind. The last row belongs to project 2.
  s.assignments = {assign(100, 1, std::nullopt, 100), assign(100, 1, "RT_Equip", 50),
                   assign(100, 2, "RT_Labor", 7),     assign(101, 9, std::nullopt, 3),
                   assign(101, 1, "rt_labor", 4),     assign(102, 1, std::nullopt, 1, 2)};
  // Activity 103 has no assignment, so this expense alone must create its entry, adding to cost
  // but not to labour.
  Expense e;
  e.activity_id = 103;
  e.project_id = 1;
  e.budgeted_cost = 30;
  e.remaining_cost = 20;
  s.expenses = {e};
  const auto map = activity_cost_map(s, 1);
  ASSERT_EQ(map.size(), 3u);
  EXPECT_EQ(map.at(100).remaining_cost, 157);
  EXPECT_EQ(map.at(100).budgeted_cost, 314);
  EXPECT_EQ(map.at(100).labour_remaining_cost, 107);  // own type first: the equipment slot is not labour
  EXPECT_EQ(map.at(100).labour_remaining_units, 20);
  EXPECT_EQ(map.at(101).labour_remaining_cost, 0);  // unknown resource; letter case matters
  EXPECT_EQ(map.at(103).remaining_cost, 20);
  EXPECT_EQ(map.at(103).labour_remaining_cost, 0);
  // Another project's assignment leaves no entry at all, not one of zeros.
  EXPECT_FALSE(map.contains(102));
}

}  // namespace
}  // namespace norvo::planning
