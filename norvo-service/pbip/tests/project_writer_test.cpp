// The module catalogue and the project writers: names and folders, the project-level files, writing
// against keeping, and what a kept project gets rewritten.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <filesystem>
#include <map>

#include "norvo/pbip/files.hpp"
#include "norvo/pbip/ids.hpp"
#include "norvo/pbip/module_catalogue.hpp"
#include "norvo/pbip/project_writer.hpp"
#include "norvo/pbip/semantic_model.hpp"
#include "norvo/test_support/temp_dir.hpp"
#include "tmdl_checker.hpp"

namespace fs = std::filesystem;
using namespace norvo::pbip;
using norvo::test_support::read_file_bytes;

namespace {

const std::vector<std::string> kAllPages = {"Project Overview",
                                            "Schedule",
                                            "Critical Path",
                                            "Schedule Health",
                                            "Baseline Variance",
                                            "Scenarios",
                                            "Monte Carlo",
                                            "Schedule Risk Drivers",
                                            "Cost Risk",
                                            "Risk Register",
                                            "Progress & Earned Value",
                                            "Resource Loading",
                                            "Simulation History"};

std::vector<std::string> page_names(const std::vector<PageSpec>& pages) {
  std::vector<std::string> out;
  for (const PageSpec& p : pages) out.push_back(p.display_name);
  return out;
}

class PbipWriterTest : public ::testing::Test {
 protected:
  // Every file under a folder with its content.
  std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (e.is_regular_file()) out[fs::relative(e.path(), dir).generic_string()] = read_file_bytes(e.path());
    return out;
  }

  norvo::test_support::TempDir dir_;
  const fs::path root_ = dir_.path() / "root";  // made by the writers
};

}  // namespace

TEST(PbipModuleCatalogue, TitlesAndPages) {
  struct Case {
    std::optional<std::string_view> id;
    std::string title;
    std::vector<std::string> pages;
  };
  const std::vector<Case> cases = {
      {"project-overview", "Project Overview", {"Project Overview"}},
      {"schedule-explorer", "Schedule", {"Schedule"}},
      {"critical-path", "Critical Path", {"Critical Path"}},
      {"schedule-health", "Schedule Health", {"Schedule Health"}},
      {"change-detective", "Baseline Variance", {"Baseline Variance"}},
      {"schedule-comparison", "Baseline Variance", {"Baseline Variance"}},
      {"turnaround-simulator", "Scenarios", {"Scenarios", "Simulation History"}},
      {"delay-impact", "Delay Impact", {"Delay Impact"}},
      {"calendar-simulator", "Calendar Scenarios", {"Calendar Scenarios"}},
      {"monte-carlo", "Monte Carlo", {"Monte Carlo"}},
      {"schedule-risk", "Schedule Risk Analysis", {"Monte Carlo", "Schedule Risk Drivers"}},
      {"schedule-risk-analysis", "Schedule Risk Analysis", {"Monte Carlo", "Schedule Risk Drivers"}},
      {"cost-risk", "Cost Risk", {"Cost Risk"}},
      {"risk-register", "Risk Register", {"Schedule Risk Drivers", "Risk Register"}},  // page order
      {"progress-forecasting", "Progress & Earned Value", {"Progress & Earned Value"}},
      {"resource-optimization", "Resource Loading", {"Resource Loading"}},
      {"simulation-history", "Simulation History", {"Simulation History"}},
      {"Schedule-health", "Norvo Master", kAllPages},
      {"schedule-health ", "Norvo Master", kAllPages},
      {"weather-impact", "Norvo Master", kAllPages},
      {"master", "Norvo Master", kAllPages},
      {std::nullopt, "Norvo Master", kAllPages},
  };
  for (const Case& c : cases) {
    const ModuleSpec spec = pbip_module_spec(c.id);
    EXPECT_EQ(spec.title, c.title) << c.id.value_or("(none)");
    EXPECT_EQ(page_names(spec.pages), c.pages) << c.id.value_or("(none)");
  }
  // The scenarios page of the plain "Scenarios" rows is built with no scenario kind.
  EXPECT_EQ(pbip_module_spec("scenario-manager").pages[0].module, "scenario-manager");
  EXPECT_EQ(pbip_module_spec("delay-impact").pages[0].module, "delay-impact");
}

TEST_F(PbipWriterTest, ModuleProjectNamesFoldersAndFiles) {
  auto written = pbip_write_module(root_, "ABC-100", "schedule-health", "/data/powerbi/data/1-2", false);
  ASSERT_TRUE(written) << written.error().text();
  const fs::path folder = root_ / "ABC-100" / "Schedule Health";
  EXPECT_EQ(written->folder, folder);
  EXPECT_EQ(written->pbip_file, folder / "ABC-100 - Schedule Health.pbip");
  EXPECT_EQ(written->pages, std::vector<std::string>{"Schedule Health"});
  EXPECT_TRUE(written->created);

  EXPECT_EQ(
      read_file_bytes(written->pbip_file),
      "{\n"
      "  \"$schema\": \"https://developer.microsoft.com/json-schemas/fabric/pbip/pbipProperties/1.0.0/schema.json\",\n"
      "  \"artifacts\": [\n"
      "    {\n"
      "      \"report\": {\n"
      "        \"path\": \"ABC-100 - Schedule Health.Report\"\n"
      "      }\n"
      "    }\n"
      "  ],\n"
      "  \"settings\": {\n"
      "    \"enableAutoRecovery\": true\n"
      "  },\n"
      "  \"version\": \"1.0\"\n"
      "}");
  const std::string gitignore = read_file_bytes(folder / ".gitignore");
  EXPECT_EQ(gitignore, "**/.pbi/localSettings.json\n**/.pbi/cache.abf\n");
  EXPECT_EQ(gitignore.size(), 45u);
  EXPECT_EQ(read_file_bytes(folder / "ABC-100 - Schedule Health.SemanticModel" / ".platform"),
            "{\n"
            "  \"$schema\": \"https://developer.microsoft.com/json-schemas/fabric/gitIntegration/platformProperties/"
            "2.0.0/schema.json\",\n"
            "  \"config\": {\n"
            "    \"logicalId\": \"" +
                pbi_lineage_tag("SemanticModel/ABC-100 - Schedule Health") +
                "\",\n"
                "    \"version\": \"2.0\"\n"
                "  },\n"
                "  \"metadata\": {\n"
                "    \"displayName\": \"ABC-100 - Schedule Health\",\n"
                "    \"type\": \"SemanticModel\"\n"
                "  }\n"
                "}");
  EXPECT_EQ(pbip_platform_json("Report", "ABC-100 - Schedule Health")["config"]["logicalId"],
            pbi_lineage_tag("Report/ABC-100 - Schedule Health"));
  EXPECT_NE(pbi_lineage_tag("Report/ABC-100 - Schedule Health"),
            pbi_lineage_tag("SemanticModel/ABC-100 - Schedule Health"));
  EXPECT_TRUE(fs::is_regular_file(folder / "ABC-100 - Schedule Health.Report" / ".platform"));
  EXPECT_TRUE(fs::is_regular_file(folder / "ABC-100 - Schedule Health.Report" / "definition.pbir"));
  // The module model has no project key columns and the 20 base relationships.
  const fs::path definition = folder / "ABC-100 - Schedule Health.SemanticModel" / "definition";
  const auto checked = norvo::pbip::testing::tmdl_check_model(definition);
  EXPECT_TRUE(checked.problems.empty()) << checked.problems.front();
  EXPECT_FALSE(checked.tables.at("WBS").columns.count("Project Key"));
  EXPECT_EQ(read_file_bytes(definition / "expressions.tmdl"), tmdl_expressions_text("/data/powerbi/data/1-2"));

  // Labels are cleaned per level; "&" stays; an unknown or absent module gives all pages.
  auto odd = pbip_write_module(root_, " A/B:C. ", "progress-forecasting", "/d", false);
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->folder, root_ / "A_B_C" / "Progress & Earned Value");
  // The name is cleaned whole, so the label's own dot and spaces stay inside it.
  EXPECT_EQ(odd->pbip_file.filename(), "A_B_C.  - Progress & Earned Value.pbip");
  auto plain = pbip_write_module(root_, "A/B:C", "progress-forecasting", "/d", false);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->pbip_file, root_ / "A_B_C" / "Progress & Earned Value" / "A_B_C - Progress & Earned Value.pbip");
  auto none = pbip_write_module(root_, "ABC-100", std::nullopt, "/d", false);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->folder, root_ / "ABC-100" / "Norvo Master");
  EXPECT_EQ(none->pages, kAllPages);
  const std::string long_label(90, 'L');
  auto cut = pbip_write_module(root_, long_label, "monte-carlo", "/d", false);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->pbip_file.filename(), std::string(80, 'L') + ".pbip");
}

TEST_F(PbipWriterTest, AKeptModuleProjectFollowsAMovedDataFolderOnly) {
  auto first = pbip_write_module(root_, "P", "cost-risk", "/data/one", false);
  ASSERT_TRUE(first);
  const fs::path folder = first->folder;
  const fs::path model = folder / "P - Cost Risk.SemanticModel";
  // A user's change in the report and files beside the project stay through every keep.
  const fs::path report_json = folder / "P - Cost Risk.Report" / "definition" / "report.json";
  ASSERT_TRUE(pbip_write_file(report_json, "{\"user\": true}"));
  ASSERT_TRUE(pbip_write_file(folder / ".pbi" / "localSettings.json", "{}"));
  const auto before = snapshot(folder);

  auto kept = pbip_write_module(root_, "P", "cost-risk", "/data/one", false);
  ASSERT_TRUE(kept);
  EXPECT_FALSE(kept->created);
  EXPECT_EQ(kept->pages, std::vector<std::string>{"Cost Risk"});
  EXPECT_EQ(snapshot(folder), before);

  // A moved data folder rewrites the model alone.
  ASSERT_TRUE(pbip_write_file(model / "definition" / "tables" / "Stale.tmdl", "x"));
  ASSERT_TRUE(pbip_write_file(folder / "P - Cost Risk.SemanticModel" / ".platform", "{\"kept\": 1}"));
  auto moved = pbip_write_module(root_, "P", "cost-risk", "/data/two", false);
  ASSERT_TRUE(moved);
  EXPECT_FALSE(moved->created);
  EXPECT_EQ(read_file_bytes(model / "definition" / "expressions.tmdl"), tmdl_expressions_text("/data/two"));
  EXPECT_FALSE(fs::exists(model / "definition" / "tables" / "Stale.tmdl"));
  EXPECT_EQ(read_file_bytes(model / ".platform"), "{\"kept\": 1}");
  EXPECT_EQ(read_file_bytes(report_json), "{\"user\": true}");
  // A missing expressions.tmdl also brings the model back.
  fs::remove(model / "definition" / "expressions.tmdl");
  ASSERT_TRUE(pbip_write_module(root_, "P", "cost-risk", "/data/two", false));
  EXPECT_TRUE(fs::exists(model / "definition" / "expressions.tmdl"));

  // Rebuild writes all again and keeps what the writers do not own.
  auto rebuilt = pbip_write_module(root_, "P", "cost-risk", "/data/two", true);
  ASSERT_TRUE(rebuilt);
  EXPECT_TRUE(rebuilt->created);
  EXPECT_NE(read_file_bytes(report_json), "{\"user\": true}");
  EXPECT_NE(read_file_bytes(model / ".platform"), "{\"kept\": 1}");
  EXPECT_EQ(read_file_bytes(folder / ".pbi" / "localSettings.json"), "{}");
}

TEST_F(PbipWriterTest, MasterProjectAndItsKeptForm) {
  auto written = pbip_write_master(root_, "Alpha Plant", "/data/powerbi/data/_all", false);
  ASSERT_TRUE(written) << written.error().text();
  const fs::path folder = root_ / "All Projects" / "Norvo Master";
  EXPECT_EQ(written->folder, folder);
  EXPECT_EQ(written->pbip_file, folder / "All Projects - Norvo Master.pbip");
  EXPECT_EQ(written->pages, kAllPages);
  EXPECT_TRUE(written->created);
  const fs::path definition = folder / "All Projects - Norvo Master.SemanticModel" / "definition";
  const auto checked = norvo::pbip::testing::tmdl_check_model(definition);
  EXPECT_TRUE(checked.problems.empty()) << checked.problems.front();
  EXPECT_TRUE(checked.tables.at("WBS").columns.count("Project Key"));
  EXPECT_NE(read_file_bytes(definition / "relationships.tmdl").find("'WBS Breakdown'.'Project Key'"),
            std::string::npos);

  // Kept: only the project selectors change, to the new project.
  const auto before = snapshot(folder);
  auto kept = pbip_write_master(root_, "River's Edge", "/data/powerbi/data/_all", false);
  ASSERT_TRUE(kept);
  EXPECT_FALSE(kept->created);
  EXPECT_EQ(kept->pages, kAllPages);
  const auto after = snapshot(folder);
  ASSERT_EQ(after.size(), before.size());
  size_t changed = 0;
  for (const auto& [path, text] : after) {
    if (text == before.at(path)) continue;
    ++changed;
    EXPECT_TRUE(path.ends_with("/visual.json")) << path;
    EXPECT_NE(text.find("'River''s Edge'"), std::string::npos) << path;
  }
  EXPECT_EQ(changed, 13u);  // one selector per page

  // A kept master whose data folder moved gets its model written again, the report left alone.
  auto moved = pbip_write_master(root_, "River's Edge", "/elsewhere/_all", false);
  ASSERT_TRUE(moved);
  EXPECT_FALSE(moved->created);
  EXPECT_EQ(read_file_bytes(definition / "expressions.tmdl"), tmdl_expressions_text("/elsewhere/_all"));
  for (const auto& [path, text] : snapshot(folder)) {
    if (!path.starts_with("All Projects - Norvo Master.SemanticModel/")) {
      EXPECT_EQ(text, after.at(path)) << path;
    }
  }
}

TEST_F(PbipWriterTest, ExistenceDecidesAndAFailedFirstWriteLeavesNoPbip) {
  // A folder in place of the .pbip file counts as an existing project: nothing is written.
  const fs::path folder = root_ / "Q" / "Monte Carlo";
  fs::create_directories(folder / "Q - Monte Carlo.pbip");
  auto kept = pbip_write_module(root_, "Q", "monte-carlo", "/d", false);
  ASSERT_TRUE(kept);
  EXPECT_FALSE(kept->created);
  EXPECT_FALSE(fs::exists(folder / ".gitignore"));

  // A report folder that cannot be written ends the write before the .pbip exists.
  const fs::path broken = root_ / "R" / "Monte Carlo";
  ASSERT_TRUE(pbip_write_file(broken / "R - Monte Carlo.Report", "a file where the report folder goes"));
  auto failed = pbip_write_module(root_, "R", "monte-carlo", "/d", false);
  ASSERT_FALSE(failed);
  EXPECT_FALSE(fs::exists(broken / "R - Monte Carlo.pbip"));
  EXPECT_TRUE(fs::exists(broken / "R - Monte Carlo.SemanticModel" / "definition" / "model.tmdl"));
  // Once the way is clear the next export writes the whole project.
  fs::remove(broken / "R - Monte Carlo.Report");
  auto again = pbip_write_module(root_, "R", "monte-carlo", "/d", false);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->created);
  EXPECT_TRUE(fs::exists(broken / "R - Monte Carlo.pbip"));

  // The same inputs give byte-identical projects.
  const auto first = snapshot(broken);
  ASSERT_TRUE(pbip_write_module(root_, "R", "monte-carlo", "/d", true));
  EXPECT_EQ(snapshot(broken), first);
}

namespace {

// Every entry under a folder, links shown as "-> target" and never followed, files with their content.
std::map<std::string, std::string> tree_of(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = fs::relative(it->path(), dir).generic_string();
    if (it->is_symlink())
      out[rel] = "-> " + fs::read_symlink(it->path()).string();
    else if (it->is_regular_file())
      out[rel] = read_file_bytes(it->path());
    else
      out[rel] = "(folder)";
  }
  return out;
}

// Whether every page that pages.json lists has its page.json, and the project's top files exist.
bool project_is_whole(const fs::path& folder, const std::string& name) {
  const fs::path pages = folder / (name + ".Report") / "definition" / "pages";
  const Json list = Json::parse(read_file_bytes(pages / "pages.json"), nullptr, false);
  if (!list.is_object() || !list.contains("pageOrder")) return false;
  for (const Json& page : list["pageOrder"])
    if (!fs::is_regular_file(pages / page.get<std::string>() / "page.json")) return false;
  for (const std::string& file :
       std::vector<std::string>{name + ".pbip", std::string(".gitignore"), name + ".SemanticModel/.platform",
                                name + ".SemanticModel/definition/relationships.tmdl", name + ".Report/.platform"})
    if (!fs::is_regular_file(folder / file)) return false;
  return true;
}

}  // namespace

// Links planted in an exported project are never written through: the export is refused where it would
// write through one, and a link inside a definition folder that the writers replace goes with the folder.
// Either way each link's target keeps its content.
TEST_F(PbipWriterTest, PlantedLinksStayLinksToUntouchedTargets) {
  const std::string name = "L - Schedule Health";
  struct Case {
    std::string link;  // in the project folder
    bool to_folder;
    bool kept_refused;     // an export that keeps the project (its model follows a moved data folder)
    bool rebuild_refused;  // an export that writes it again
  };
  const std::vector<Case> cases{
      {name + ".pbip", false, true, true},
      {".gitignore", false, false, true},
      {name + ".SemanticModel/.platform", false, false, true},
      {name + ".Report/definition.pbir", false, false, true},
      {name + ".SemanticModel", true, true, true},  // its definition folder would be deleted through the link
      {name + ".Report", true, true, true},
      {name + ".Report/definition/pages", true, false, false},
  };
  for (const Case& c : cases) {
    fs::remove_all(root_);
    const fs::path outside = root_ / "outside";
    ASSERT_TRUE(pbip_write_file(outside / "secret.txt", "keep me"));
    ASSERT_TRUE(pbip_write_file(outside / "dir" / "definition" / "model.tmdl", "not a model"));
    ASSERT_TRUE(pbip_write_module(root_ / "projects", "L", "schedule-health", "/d", false));
    const fs::path folder = root_ / "projects" / "L" / "Schedule Health";
    const fs::path link = folder / c.link;
    fs::remove_all(link);
    fs::create_symlink(c.to_folder ? outside / "dir" : outside / "secret.txt", link);
    const auto before = tree_of(outside);

    for (bool rebuild : {false, true}) {
      auto written = pbip_write_module(root_ / "projects", "L", "schedule-health", "/moved", rebuild);
      const bool refused = rebuild ? c.rebuild_refused : c.kept_refused;
      const std::string shown = c.link + (rebuild ? " (rebuild)" : " (kept)");
      if (!refused) {
        EXPECT_TRUE(written) << shown << ": " << written.error().text();
        continue;
      }
      ASSERT_FALSE(written) << shown;
      EXPECT_NE(written.error().text().find(" is a link; Norvo writes no project file through a link"),
                std::string::npos)
          << written.error().text();
      EXPECT_TRUE(fs::is_symlink(link)) << shown;
    }
    EXPECT_EQ(tree_of(outside), before) << c.link;
  }
}

// The .pbip file marks a whole project: a rebuild that stops half-way (a failed step, or the process
// killed) leaves none, and the next export without rebuild writes the whole project again.
TEST_F(PbipWriterTest, AWriterStoppedHalfWayIsWrittenWholeNextTime) {
  const std::string name = std::string(kMasterProjectName);
  const fs::path folder = root_ / "All Projects" / "Norvo Master";
  ASSERT_TRUE(pbip_write_master(root_, "A", "/d", false));

  // A step near the end fails: the report's .platform cannot be written.
  const fs::path platform = folder / (name + ".Report") / ".platform";
  fs::remove(platform);
  fs::create_directories(platform / "blocked");
  ASSERT_FALSE(pbip_write_master(root_, "A", "/d", true));
  EXPECT_FALSE(fs::exists(folder / (name + ".pbip")));
  fs::remove_all(platform);
  auto again = pbip_write_master(root_, "A", "/d", false);
  ASSERT_TRUE(again) << again.error().text();
  EXPECT_TRUE(again->created);
  EXPECT_TRUE(project_is_whole(folder, name));

  // A rebuild killed as soon as it began: whatever it left, the next export ends with a whole project.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    (void)pbip_write_master(root_, "A", "/d", true);
    ::_exit(0);
  }
  bool ended = false;
  while (fs::exists(folder / (name + ".pbip")) && !(ended = ::waitpid(child, nullptr, WNOHANG) == child)) {
  }
  if (!ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  const bool marked = fs::exists(folder / (name + ".pbip"));
  auto next = pbip_write_master(root_, "A", "/d", false);
  ASSERT_TRUE(next) << next.error().text();
  EXPECT_EQ(next->created, !marked);
  EXPECT_TRUE(project_is_whole(folder, name));
}
