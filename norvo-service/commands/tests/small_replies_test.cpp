// The replies of the commands a page calls around the analyses (datasets, versions, baselines, runs, risks,
// Monte Carlo, saved scenarios, the reconciliation, delay and turnaround runs, settings and the sources'
// status), called in one sequence on the small schedule with calendars, codes, resources and costs: each is
// written as text unless its step says it still answers with a tree, and its bytes are those pinned in
// data/small_replies.txt, which the replies built as trees gave. Times, the test's folder, the home folder, elapsed
// milliseconds and the engine's version change from run to run or release to release and are masked first.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "command_support.hpp"

namespace norvo::commands {
namespace {

namespace fs = std::filesystem;

class SmallRepliesTest : public testing::CommandTest {
 protected:
  // The reply's text as the page receives it, masked; "" when the command failed.
  std::string masked_text(std::string_view cmd, const Json& args, bool& written) {
    Result<wire::Reply> r = service_reply(*service_, shell_, cmd, args);
    EXPECT_TRUE(r.ok()) << cmd << ": " << (r ? std::string() : r.error().text());
    if (!r) return {};
    written = r->is_written();
    std::string text = std::move(*r).text();
    EXPECT_EQ(wire::reply_text(Json::parse(text)), text) << cmd;
    static const std::regex kTime(R"(\d{4}-\d{2}-\d{2}[ T]\d{2}:\d{2}(:\d{2}(\.\d+)?)?)");
    static const std::regex kElapsed(R"re("(elapsedMs|durationMs)":[-0-9.e+]+)re");
    text = std::regex_replace(text, kTime, "<time>");
    text = std::regex_replace(text, kElapsed, "\"$1\":\"<ms>\"");
    static const std::regex kEngine(R"re("engineVersion":"[^"]*")re");
    text = std::regex_replace(text, kEngine, "\"engineVersion\":\"<engine>\"");
    const std::string dir = dir_.path().string();
    for (std::size_t at = text.find(dir); at != std::string::npos; at = text.find(dir, at))
      text.replace(at, dir.size(), "<dir>");
    if (const char* home = std::getenv("HOME"); home && std::string_view(home).size() > 1)
      for (std::size_t at = text.find(home); at != std::string::npos; at = text.find(home, at))
        text.replace(at, std::string_view(home).size(), "<home>");
    return text;
  }
};

std::vector<std::string> pinned_lines() {
  std::ifstream in(fs::path(NORVO_SOURCE_DIR) / "norvo-service/commands/tests/data/small_replies.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(SmallRepliesTest, RepliesAroundTheAnalysesAreWrittenAsTheirPinnedBytes) {
  const int64_t d = import_rich();
  const int64_t two = import_two_projects();
  const Json ids = {{"datasetId", d}, {"projectId", 100}};
  const auto with = [&](Json extra) {
    Json args = ids;
    args.update(extra);
    return args;
  };
  const Json edits = Json::array(
      {{{"id", "a"}, {"event", "E1"}, {"op", "duration"}, {"activity", "A1020"}, {"mode", "delta"}, {"value", 3}},
       {{"id", "b"}, {"event", "E2"}, {"op", "duration"}, {"activity", "A1010"}, {"mode", "delta"}, {"value", 2}}});
  const Json events =
      Json::array({{{"id", "E1"}, {"name", "Piles"}, {"party", "Owner"}}, {{"id", "E2"}, {"name", "Deck"}}});
  const Json risk = {{"title", "Late piles"},
                     {"probability", 40},
                     {"schedule", {{"min", 1}, {"ml", 2}, {"max", 4}}},
                     {"activities", {"A1020"}},
                     {"post", {{"probability", 10}}}};

  // Each step: the command, its arguments, and whether it still answers with a tree.
  struct Step {
    std::string cmd;
    Json args;
    bool tree = false;
  };
  const std::vector<Step> steps = {
      {"list_datasets", Json::object()},
      {"import_summary", Json{{"datasetId", d}}},
      {"versions", ids},
      {"baseline_create", with({{"name", "Tender"}, {"notes", "first"}})},
      {"baseline_update", Json{{"id", 1}, {"approved", true}, {"name", "Tender 2"}}},
      {"baseline_register", with({{"sourceDatasetId", two}, {"sourceProjectId", 2}, {"name", "Other file"}})},
      {"versions", ids},
      {"baseline_delete", Json{{"id", 1}}},
      {"risk_save", with({{"risk", risk}}), true},
      {"risk_list", ids, true},
      {"mc_config_get", ids, true},
      {"mc_config_set", with({{"config", {{"iterations", 30}, {"seed", 4}}}})},
      {"mc_config_get", ids, true},
      {"mc_run", with({{"config", {{"iterations", 20}, {"seed", 1}, {"mitigated", true}}}})},
      {"mc_runs", ids},
      {"mc_run_result", Json{{"runId", 1}}, true},
      {"mc_start", with({{"config", {{"iterations", 10}, {"seed", 2}}}})},
      {"mc_status", Json{{"jobId", 1}}},
      {"mc_cancel", Json{{"jobId", 1}}},
      {"turnaround_run", with({{"config", {{"shift", "24x7"}, {"iterations", 20}, {"seed", 3}}}})},
      {"delay_analysis", with({{"edits", edits}, {"events", events}})},
      {"cpm_reconcile", ids},
      {"productivity_insights", ids},
      {"scenario_save", with({{"name", "Claims"}, {"kind", "delay"}, {"edits", edits}})},
      {"scenario_save", with({{"id", 1}, {"name", "Claims 2"}, {"edits", Json::array()}})},
      {"scenario_list", ids, true},
      {"scenario_get", Json{{"id", 1}}, true},
      {"scenario_duplicate", Json{{"id", 1}, {"name", "Copy"}}},
      {"scenario_restore", Json{{"id", 1}, {"version", 1}}},
      {"scenario_compare", with({{"ids", {1, 2}}})},
      {"scenario_delete", Json{{"id", 2}}},
      {"list_runs", Json::object()},
      {"risk_delete", with({{"id", 1}}), true},
      {"settings_get", Json::object(), true},
      {"settings_set", Json{{"settings", {{"simulation", {{"defaultIterations", 777}}}}}}, true},
      {"powerbi_status", Json::object()},
      {"eppm_status", Json::object(), true},
      {"java_status", Json::object(), true},
      {"delete_dataset", Json{{"datasetId", two}}, true},
  };

  const std::vector<std::string> pinned = pinned_lines();
  ASSERT_EQ(pinned.size(), 2 * steps.size()) << "data/small_replies.txt holds a command and its reply per step";
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    SCOPED_TRACE(std::to_string(i) + " " + step.cmd);
    if (step.cmd == "mc_status") {
      // The job ends in its own time; its status is pinned once it is done.
      for (int n = 0; n < 6000 && ok("mc_status", step.args).value("state", "") == "running"; ++n)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    bool written = false;
    const std::string text = masked_text(step.cmd, step.args, written);
    EXPECT_EQ(pinned[2 * i], step.cmd);
    EXPECT_EQ(text, pinned[2 * i + 1]);
    EXPECT_EQ(written, !step.tree);
  }
}

}  // namespace
}  // namespace norvo::commands
