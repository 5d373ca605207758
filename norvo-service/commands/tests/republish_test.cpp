#include "norvo/commands/republish.hpp"

#include <gtest/gtest.h>

namespace norvo::commands {
namespace {

using S = core::BiSection;
using Json = nlohmann::json;

const std::vector<core::BiPublished> kPublished = {{"1-10", 1, 10}, {"1-20", 1, 20}, {"2-30", 2, 30}};

std::vector<RepublishTarget> plan(std::string_view cmd, const Json& args, const Json& reply) {
  return plan_republish(cmd, args, reply, kPublished);
}

TEST(Republish, CommandsOutsideTheTableOrMissingTheirConditionRefreshNothing) {
  EXPECT_TRUE(plan("cpm_reconcile", {{"datasetId", 1}}, {{"runId", 3}, {"datasetId", 1}}).empty());
  EXPECT_TRUE(plan("baseline_import_p6", {{"datasetId", 1}}, {{"datasetId", 1}}).empty());
  EXPECT_TRUE(plan("schedule_health", {{"datasetId", 1}}, Json::object()).empty());
  // Recording commands republish only when the reply has "runId", whatever its value.
  EXPECT_TRUE(plan("scenario_run", {{"datasetId", 1}}, {{"finish", nullptr}}).empty());
  EXPECT_EQ(plan("scenario_run", {{"datasetId", 2}}, {{"runId", nullptr}}).size(), 1u);
  EXPECT_TRUE(plan("mc_run", {{"datasetId", 1}}, Json::array()).empty());
  // A Monte Carlo run republishes its own project when it is recorded: the entry adds nothing.
  EXPECT_TRUE(plan("mc_status", {{"jobId", 1}}, {{"state", "done"}, {"runId", 1}}).empty());
  EXPECT_TRUE(plan("mc_run", {{"datasetId", 1}}, {{"runId", 1}}).empty());
  // Live opens unless the reply's "cached" is the literal true.
  EXPECT_TRUE(plan("eppm_open", {}, {{"cached", true}, {"datasetId", 1}}).empty());
  EXPECT_EQ(plan("eppm_open", {}, {{"cached", "true"}, {"datasetId", 2}}).size(), 1u);
}

TEST(Republish, IdsComeFromTheReplyThenTheArguments) {
  const core::BiSections all = core::every_bi_section();
  // A refreshed live open names its dataset and project in the reply: that project only, all sections.
  EXPECT_EQ(plan("eppm_open", {{"projectObjectId", 99}}, {{"cached", false}, {"datasetId", 1}, {"projectId", 20}}),
            (std::vector<RepublishTarget>{{1, 20, all}}));
  // Dataset from the arguments; without a project id every project of that dataset.
  // A decimal text is not a JSON integer: no dataset id, so every published project.
  EXPECT_EQ(plan("risk_save", {{"datasetId", "1"}}, {{"id", 4}, {"code", "R-001"}}).size(), 3u);
  EXPECT_EQ(plan("risk_save", {{"datasetId", 1}}, {{"id", 4}}),
            (std::vector<RepublishTarget>{{1, 10, {S::RiskRegister}}, {1, 20, {S::RiskRegister}}}));
  EXPECT_EQ(plan("scenario_save", {{"datasetId", 1}, {"projectId", 10}}, {{"id", 7}, {"version", 2}}),
            (std::vector<RepublishTarget>{{1, 10, {S::Scenarios, S::Runs}}}));
  // A project id from the reply with the dataset id from the arguments.
  EXPECT_EQ(plan("scenario_run", {{"datasetId", 2}}, {{"runId", 5}, {"projectId", 30}}),
            (std::vector<RepublishTarget>{{2, 30, {S::Runs}}}));
  // A dataset that is not published refreshes nothing.
  EXPECT_TRUE(plan("scenario_save", {{"datasetId", 9}, {"projectId", 10}}, {{"id", 7}}).empty());
}

TEST(Republish, WithoutADatasetIdEveryPublishedProject) {
  // risk_delete names no dataset: both datasets' projects get the risk section.
  EXPECT_EQ(plan("risk_delete", {{"id", 3}}, {{"ok", true}}),
            (std::vector<RepublishTarget>{
                {1, 10, {S::RiskRegister}}, {1, 20, {S::RiskRegister}}, {2, 30, {S::RiskRegister}}}));
  // A project id without a dataset id is not used.
  EXPECT_EQ(plan("scenario_run", {}, {{"projectId", 10}, {"runId", 1}}).size(), 3u);
  // An id beyond the signed range is no id.
  EXPECT_EQ(plan("baseline_update", {{"datasetId", uint64_t{9223372036854775808ULL}}}, {{"ok", true}}).size(), 3u);
}

TEST(Republish, BaselineCreateTakesItsIdsFromTheArguments) {
  // The reply names the new snapshot dataset, which is never published.
  EXPECT_EQ(plan("baseline_create", {{"datasetId", 1}, {"projectId", 20}}, {{"id", 1}, {"datasetId", 2}}),
            (std::vector<RepublishTarget>{{1, 20, {S::Baselines, S::Progress}}}));
  EXPECT_EQ(plan("baseline_register", {{"datasetId", 1}, {"projectId", 20}}, {{"id", 1}}),
            (std::vector<RepublishTarget>{{1, 20, {S::Baselines, S::Progress}}}));
}

TEST(Republish, TheTableHasTwentyOneCommands) {
  int listed = 0;
  for (std::string_view c :
       {"scenario_run",    "recovery_run",       "compression_run",  "productivity_run", "resource_level",
        "turnaround_run",  "delay_analysis",     "risk_save",        "risk_delete",      "scenario_save",
        "scenario_delete", "scenario_duplicate", "scenario_restore", "baseline_create",  "baseline_update",
        "baseline_delete", "baseline_register",  "eppm_open",        "java_open",        "p6_live_open",
        "source_refresh"}) {
    const Json reply = {{"runId", 1}, {"state", "done"}};
    if (republish_sections(c, reply)) ++listed;
  }
  EXPECT_EQ(listed, 21);
  for (std::string_view c : {"schedule_health", "resource_loading", "progress_forecast", "project_overview",
                             "cpm_reconcile", "baseline_import_p6", "delete_dataset", "settings_set"})
    EXPECT_FALSE(republish_sections(c, {{"runId", 1}})) << c;
}

}  // namespace
}  // namespace norvo::commands
