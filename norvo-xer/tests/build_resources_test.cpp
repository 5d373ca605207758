// Building resources, rates, assignments, activity codes, user fields and expenses.
#include <gtest/gtest.h>

#include <future>
#include <string>

#include "norvo/text/worker_pool.hpp"
#include "support/xer_text.hpp"

namespace norvo {
namespace {

using testing::build_tables;

// Rows that lack a needed id are dropped. The last of the six RSRC rows has no rsrc_id, so five
// resources come out. The second RSRCRATE row names no resource, so rates 1 and 3 remain.
TEST(BuildResources, ResourcesAndRates) {
  const Schedule s = build_tables({{"RSRC",
                                    {"rsrc_id", "parent_rsrc_id", "clndr_id", "rsrc_short_name", "rsrc_name",
                                     "rsrc_type", "def_qty_per_hr", "active_flag"},
                                    {{"1", "", "5", "CR", "Crane", "RT_Equip ", "1.5", "N"},
                                     {"2", "1", "", "A", "B", "RT_Labor", "", " N "},
                                     {"3", "", "", "", "", "", "x", ""},
                                     {"4", "", "", "", "", "", "", "Y"},
                                     {"5", "", "", "", "", "", "", "n"},
                                     {"", "", "", "", "", "", "", ""}}},
                                   {"RSRCRATE",
                                    {"rsrc_rate_id", "rsrc_id", "start_date", "max_qty_per_hr", "cost_per_qty"},
                                    {{"1", "1", "bad", "2", "85.5"},
                                     {"2", "", "2024-01-01 00:00", "1", "1"},
                                     {"3", "2", "2024-01-01 00:00", "", ""}}}});
  ASSERT_EQ(s.resources.size(), 5u);
  // The type keeps its trailing space here, whereas the rsrc_type of an assignment is trimmed.
  EXPECT_EQ(s.resources[0], (Resource{1, std::nullopt, 5, "CR", "Crane", "RT_Equip ", 1.5, false}));
  // The flag is trimmed before it is compared, so " N " switches the resource off just as "N"
  // does.
  EXPECT_FALSE(s.resources[1].active);
  EXPECT_EQ(s.resources[1].parent_id, 1);
  // An empty flag leaves the resource active. Of the values tried, only a capital N turns it off.
  EXPECT_TRUE(s.resources[2].active);
  // A number that cannot be read, here "x", becomes an absent value, and the row itself is kept.
  EXPECT_EQ(s.resources[2].default_units_per_hr, std::nullopt);
  EXPECT_TRUE(s.resources[3].active);
  // A lower-case "n" is not taken for N, so this resource stays active.
  EXPECT_TRUE(s.resources[4].active);
  ASSERT_EQ(s.resource_rates.size(), 2u);
  // The start date "bad" is lost on its own: the rate survives with its quantity and cost. The
  // rate after it shows the reverse, a good date beside two absent numbers.
  EXPECT_EQ(s.resource_rates[0], (ResourceRate{1, 1, std::nullopt, 2.0, 85.5}));
  EXPECT_EQ(s.resource_rates[1],
            (ResourceRate{3, 2, LocalDateTime{2024, 1, 1, 0, 0, 0, 0}, std::nullopt, std::nullopt}));
}

// Regular and overtime actuals end up in one figure, and an empty part counts as zero. In row 1
// the quantity is 8 plus nothing, so 8, and the cost is nothing plus 200, so 200.
TEST(BuildResources, AssignmentsAddRegularAndOvertime) {
  const Schedule s = build_tables(
      {{"TASKRSRC",
        {"taskrsrc_id", "task_id", "proj_id", "rsrc_id", "role_id", "target_qty", "remain_qty", "act_reg_qty",
         "act_ot_qty", "target_cost", "act_reg_cost", "act_ot_cost", "remain_cost", "rsrc_type"},
        {{"1", "10", "", "3", "", "16", "8", "8", "", "1600", "", "200", "800", " RT_Labor "},
         {"2", "10", "4", "", "9", "", "", "", "", "", "", "", "", ""},
         {"3", "", "4", "", "", "", "", "", "", "", "", "", "", ""}}}});
  // The third row has an id of its own but no task_id, so it gives no assignment.
  ASSERT_EQ(s.assignments.size(), 2u);
  // An empty proj_id turns into 0, while an empty role_id turns into an absent value. Code that
  // tests for a missing project must therefore compare with 0 in this type.
  EXPECT_EQ(s.assignments[0],
            (ResourceAssignment{1, 10, 0, 3, std::nullopt, 16, 8, 8, 1600, 200, 800, std::string("RT_Labor")}));
  // With no figures at all the row is still an assignment: its amounts are 0, not absent, and an
  // empty rsrc_type is absent instead of an empty string.
  EXPECT_EQ(s.assignments[1], (ResourceAssignment{2, 10, 4, std::nullopt, 9, 0, 0, 0, 0, 0, 0, std::nullopt}));
}

TEST(BuildResources, CodesUserFieldsAndExpenses) {
  const Schedule s = build_tables(
      {{"ACTVTYPE",
        {"actv_code_type_id", "actv_code_type", "actv_code_type_scope", "proj_id", "seq_num"},
        {{"1", "Phase", " AS_Global ", "", "1.5"}, {"2", "Area", "", "7", "3"}, {"", "skipped", "", "", ""}}},
       {"ACTVCODE",
        {"actv_code_id", "actv_code_type_id", "parent_actv_code_id", "short_name", "actv_code_name", "seq_num"},
        {{"11", "1", "", "DES", "Design", "1"}, {"12", "", "", "X", "skipped", ""}, {"13", "1", "11", "D1", "", ""}}},
       {"TASKACTV",
        {"task_id", "actv_code_type_id", "actv_code_id", "proj_id"},
        {{"100", "1", "11", ""}, {"100", "1", "", "7"}, {"", "1", "11", "7"}, {"101", "2", "13", "7"}}},
       {"UDFTYPE",
        {"udf_type_id", "table_name", "udf_type_label", "logical_data_type"},
        {{"50", "TASK", "Risk", "FT_TEXT"}, {"", "TASK", "skipped", ""}}},
       {"UDFVALUE",
        {"udf_type_id", "fk_id", "proj_id", "udf_text", "udf_number", "udf_date", "udf_code_id"},
        {{"50", "100", "", " high ", "", "", ""},
         {"50", "101", "7", "   ", "2.5", "2024-03-01 00:00", "9"},
         {"50", "", "7", "x", "", "", ""}}},
       {"PROJCOST",
        {"cost_item_id", "task_id", "proj_id", "cost_name", "target_cost", "act_cost", "remain_cost"},
        {{"1", "100", "", " Nails ", "100", "", "100.5"}, {"2", "", "7", "skipped", "", "", ""}}}});
  ASSERT_EQ(s.code_types.size(), 2u);
  // The sequence number "1.5" is not a whole number and falls back to 0 instead of being rounded.
  // The scope loses its outer spaces.
  EXPECT_EQ(s.code_types[0], (ActivityCodeType{1, "Phase", std::string("AS_Global"), std::nullopt, 0}));
  EXPECT_EQ(s.code_types[1], (ActivityCodeType{2, "Area", std::nullopt, 7, 3}));
  // Code 12 names no code type and is dropped, so code 13 moves up to index 1.
  ASSERT_EQ(s.codes.size(), 2u);
  EXPECT_EQ(s.codes[0], (ActivityCode{11, 1, std::nullopt, "DES", "Design", 1}));
  EXPECT_EQ(s.codes[1], (ActivityCode{13, 1, 11, "D1", "", 0}));
  // Both the activity and the code are needed: the second row lacks actv_code_id and the third
  // lacks task_id, which leaves the first and the last.
  ASSERT_EQ(s.code_assignments.size(), 2u);
  EXPECT_EQ(s.code_assignments[0], (ActivityCodeAssignment{100, 1, 11, 0}));
  // The row says type 2, though code 13 was declared under type 1. The ids are passed on as
  // written, without a check against the code table.
  EXPECT_EQ(s.code_assignments[1], (ActivityCodeAssignment{101, 2, 13, 7}));
  ASSERT_EQ(s.udf_types.size(), 1u);
  EXPECT_EQ(s.udf_types[0], (UdfType{50, "TASK", "Risk", "FT_TEXT"}));
  ASSERT_EQ(s.udf_values.size(), 2u);
  // An empty proj_id is absent here, unlike the 0 that assignments, code assignments and expenses
  // get.
  EXPECT_EQ(s.udf_values[0],
            (UdfValue{50, 100, std::nullopt, std::string("high"), std::nullopt, std::nullopt, std::nullopt}));
  // Text made only of spaces counts as no text, but the number, date and code beside it are still
  // read. One value can thus hold several kinds at once.
  EXPECT_EQ(s.udf_values[1], (UdfValue{50, 101, 7, std::nullopt, 2.5, LocalDateTime{2024, 3, 1, 0, 0, 0, 0}, 9}));
  ASSERT_EQ(s.expenses.size(), 1u);
  // The expense name keeps its outer spaces, in contrast to the user field text above, and the
  // empty act_cost becomes 0.
  EXPECT_EQ(s.expenses[0], (Expense{1, 100, 0, " Nails ", 100, 0, 100.5}));
  // None of the rows dropped above leaves a warning, so the note on the encoding stands alone.
  EXPECT_EQ(s.warnings, std::vector<std::string>{"decoded as utf-8"});
}

TEST(BuildResources, SameScheduleWhenEveryPoolThreadIsBusy) {
  // The tables beside the activities are built by a pool thread, or by the calling thread when none is free.
  std::vector<std::vector<std::string>> tasks, assignments, codes, values;
  // Every row has the ids it needs, so all 1500 must survive in each table. The remainders only
  // vary the resource, quantity and code from row to row.
  for (int i = 1; i <= 1500; ++i) {
    const std::string id = std::to_string(i);
    tasks.push_back({id, "1", "A" + id, "Task " + id});
    assignments.push_back({id, id, "1", std::to_string(i % 7), "", std::to_string(i % 40)});
    codes.push_back({id, "1", std::to_string(10 + i % 3), "1"});
    values.push_back({"1", id, "1", "note " + id, "", "", ""});
  }
  const std::vector<testing::TableText> tables{
      {"TASK", {"task_id", "proj_id", "task_code", "task_name"}, tasks},
      {"TASKRSRC", {"taskrsrc_id", "task_id", "proj_id", "rsrc_id", "role_id", "target_qty"}, assignments},
      {"TASKACTV", {"task_id", "actv_code_type_id", "actv_code_id", "proj_id"}, codes},
      {"UDFVALUE", {"udf_type_id", "fk_id", "proj_id", "udf_text", "udf_number", "udf_date", "udf_code_id"}, values}};
  const Schedule free_pool = build_tables(tables);
  // These counts make sure that the final comparison is not between two schedules that are equal
  // because both are empty.
  ASSERT_EQ(free_pool.assignments.size(), 1500u);
  ASSERT_EQ(free_pool.code_assignments.size(), 1500u);
  ASSERT_EQ(free_pool.udf_values.size(), 1500u);
  WorkerPool& pool = WorkerPool::shared();
  std::promise<void> released;
  // A shared future can be copied into each task, so that all of them wait for the same signal.
  std::shared_future<void> hold = released.get_future().share();
  // One waiting task for each pool thread leaves none free for the build that follows.
  for (unsigned i = 0; i < pool.threads(); ++i) pool.submit([hold] { hold.wait(); });
  const Schedule busy_pool = build_tables(tables);
  // The signal comes only after the build has returned. A build that waited for a pool thread
  // would hang here, so reaching this line already shows that the calling thread can do the work
  // alone.
  released.set_value();
  EXPECT_EQ(busy_pool, free_pool);
}

}  // namespace
}  // namespace norvo
