// powerbi_export through the command entry: argument rules, which project is written where and from
// which data folder, the source re-read of live datasets, opening, and the reply.
#include <gtest/gtest.h>

#include <fstream>

#include "command_support.hpp"
#include "norvo/bi/bi_database.hpp"
#include "norvo/core/datasets.hpp"
#include "norvo/core/service.hpp"
#include "norvo/text/path_text.hpp"
#include "tmdl_checker.hpp"

namespace norvo::commands::testing {
namespace {

namespace fs = std::filesystem;

class PowerBiExportTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    service_->ports.bi_publish_project = [this](core::Service&, int64_t d, int64_t p, const core::BiSections& s) {
      published_.push_back({d, p});
      sections_ = s;
      if (!publish_error_.empty()) return Result<Json>(Error(publish_error_));
      return Result<Json>(Json{{"pk", bi::bi_project_key(d, p)}});
    };
    service_->ports.bi_publish_all = [](core::Service&) { return Result<Json>(Json{{"projects", 2}}); };
    service_->ports.bi_project_label = [](core::Service&, const std::string& pk) {
      return Result<std::string>("Label of " + pk);
    };
    service_->ports.pbi_default_root = [this] { return dir_.path() / "pbi"; };
  }

  fs::path root() const { return dir_.path() / "pbi"; }
  std::string data_folder(const std::string& key) const {
    return path_display_text(service_->data_dir / "powerbi" / "data" / key);
  }
  // The data folder the written model reads (its expressions name it).
  static bool model_reads(const Json& reply, const std::string& folder) {
    const fs::path pbip = reply["pbip"].get<std::string>();
    const fs::path model = pbip.parent_path() / (pbip.stem().string() + ".SemanticModel");
    return core::testing::read_file_bytes(model / "definition" / "expressions.tmdl").find(folder) != std::string::npos;
  }
  // Whether some file of the written report holds the text.
  static bool report_holds(const Json& reply, const std::string& text) {
    const fs::path pbip = reply["pbip"].get<std::string>();
    for (const auto& entry : fs::recursive_directory_iterator(pbip.parent_path() / (pbip.stem().string() + ".Report")))
      if (entry.is_regular_file() && core::testing::read_file_bytes(entry.path()).find(text) != std::string::npos)
        return true;
    return false;
  }

  std::vector<std::pair<int64_t, int64_t>> published_;
  core::BiSections sections_;
  std::string publish_error_;
};

TEST_F(PowerBiExportTest, ModuleProjectsAndTheReply) {
  const int64_t ds = import_two_projects();
  EXPECT_EQ(fails("powerbi_export", {{"datasetId", ds}}), "missing argument 'projectId'");
  EXPECT_EQ(fails("powerbi_export", {{"projectId", 1}}), "missing argument 'datasetId'");

  // The module project goes under the default root, in the project's folder, and reads its copies.
  Json reply = ok("powerbi_export", {{"datasetId", ds}, {"projectId", 1}, {"module", "schedule-health"}});
  EXPECT_EQ(sections_, core::every_bi_section());
  const std::string folder = (root() / "A" / "Schedule Health").string();
  EXPECT_EQ(reply, (Json{{"created", true},
                         {"folder", folder},
                         {"openError", nullptr},
                         {"opened", true},
                         {"pages", {"Schedule Health"}},
                         {"pbip", folder + "/A - Schedule Health.pbip"},
                         {"sourceRefresh", nullptr},
                         {"sync", {{"pk", "1-1"}}}}));
  EXPECT_TRUE(fs::is_regular_file(reply["pbip"].get<std::string>()));
  EXPECT_TRUE(model_reads(reply, data_folder("1-1")));
  // The project folder is what is opened here.
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], root() / "A" / "Schedule Health");

  // "master", an empty text, a non-text and absence all mean no module; allProjects is ignored with a module.
  for (const Json& module : {Json("master"), Json(""), Json(7), Json()}) {
    Json args = {{"datasetId", ds}, {"projectId", 2}, {"rebuild", true}, {"open", false}};
    if (!module.is_null()) args["module"] = module;
    Json r = ok("powerbi_export", args);
    EXPECT_EQ(r["folder"], (root() / "B" / "Norvo Master").string()) << module;
    EXPECT_EQ(r["pages"].size(), 13u) << module;
    EXPECT_EQ(r["created"], true) << module;  // rebuilt each time
    EXPECT_EQ(r["opened"], false);
    EXPECT_EQ(r["openError"], nullptr);
  }
  EXPECT_EQ(opened_.size(), 1u);
  Json args = {{"datasetId", ds}, {"projectId", 1}, {"module", "monte-carlo"}, {"allProjects", true}, {"open", false}};
  EXPECT_EQ(ok("powerbi_export", args)["created"], true);
  args["rebuild"] = "yes";
  args["open"] = "no";
  Json kept = ok("powerbi_export", args);
  EXPECT_EQ(kept["folder"], (root() / "A" / "Monte Carlo").string());
  EXPECT_EQ(kept["created"], false);  // rebuild is true only for the JSON true
  EXPECT_EQ(opened_.size(), 2u);      // open is false only for the JSON false

  // A project id the dataset lacks is named by its id.
  Json missing = ok("powerbi_export", {{"datasetId", ds}, {"projectId", 99}, {"open", false}});
  EXPECT_EQ(missing["folder"], (root() / "Project 99" / "Norvo Master").string());
  EXPECT_TRUE(model_reads(missing, data_folder("1-99")));
}

TEST_F(PowerBiExportTest, AllProjectsMaster) {
  const int64_t ds = import_two_projects();
  Json reply = ok("powerbi_export", {{"datasetId", ds}, {"projectId", 2}, {"allProjects", true}, {"open", false}});
  EXPECT_EQ(reply["folder"], (root() / "All Projects" / "Norvo Master").string());
  EXPECT_TRUE(model_reads(reply, data_folder("_all")));
  EXPECT_TRUE(report_holds(reply, "Label of 1-2"));  // the project the master opens on
  EXPECT_EQ(reply["allProjects"], (Json{{"projects", 2}}));
  EXPECT_EQ(reply["defaultProject"], "Label of 1-2");
  // Without allProjects the master is the project's own.
  Json own = ok("powerbi_export", {{"datasetId", ds}, {"projectId", 2}, {"module", "master"}, {"open", false}});
  EXPECT_EQ(own["folder"], (root() / "B" / "Norvo Master").string());
  EXPECT_FALSE(own.contains("allProjects"));
  EXPECT_FALSE(own.contains("defaultProject"));
}

TEST_F(PowerBiExportTest, FailuresAndWhatStays) {
  const int64_t ds = import_two_projects();
  // A writer's error ends the command; the publish already happened.
  fs::create_directories(root());
  { std::ofstream(root() / "A") << "not a folder"; }
  EXPECT_EQ(fails("powerbi_export", {{"datasetId", ds}, {"projectId", 1}}), "Not a directory");
  EXPECT_EQ(published_.size(), 1u);
  fs::remove(root() / "A");
  // An opening that fails is reported inside the reply.
  shell_.open_path = [](const std::filesystem::path&) {
    return Status(Error("opening the project", {"xdg-open not found"}));
  };
  Json reply = ok("powerbi_export", {{"datasetId", ds}, {"projectId", 1}});
  EXPECT_EQ(reply["opened"], nullptr);
  EXPECT_EQ(reply["openError"], "opening the project");
  // Publishing errors end it before anything is written; so do label and publish-all errors.
  service_->ports.bi_project_label = [](core::Service&, const std::string&) {
    return Result<std::string>(Error("project 1-1 is not published"));
  };
  EXPECT_EQ(fails("powerbi_export", {{"datasetId", ds}, {"projectId", 1}, {"allProjects", true}}),
            "project 1-1 is not published");
  EXPECT_FALSE(fs::exists(root() / "All Projects"));
  publish_error_ = "the Power BI database is locked";
  EXPECT_EQ(fails("powerbi_export", {{"datasetId", ds}, {"projectId", 2}}), "the Power BI database is locked");
  EXPECT_FALSE(fs::exists(root() / "B"));
  publish_error_.clear();
  // A dataset that does not exist fails at loading (after the publish port answered).
  service_->ports.bi_publish_project = [](core::Service&, int64_t, int64_t, const core::BiSections&) {
    return Result<Json>(Json::object());
  };
  EXPECT_FALSE(fails("powerbi_export", {{"datasetId", 42}, {"projectId", 1}}).empty());
}

TEST_F(PowerBiExportTest, LiveDatasetsAreReReadUnlessAskedNot) {
  const int64_t ds = import_two_projects();
  {
    auto store = service_->store.lock();
    ASSERT_TRUE(store);
    ASSERT_TRUE(core::store_set_source_key(**store, ds, "eppm:https://p6.example|db|1").ok());
  }
  Json reply = ok("powerbi_export", {{"datasetId", ds}, {"projectId", 1}, {"open", false}});
  ASSERT_TRUE(reply["sourceRefresh"].is_object());
  EXPECT_EQ(reply["sourceRefresh"]["ok"], false);
  EXPECT_EQ(reply["sourceRefresh"]["error"],
            "sign in to P6 EPPM on the Primavera P6 Connection page to refresh this project");
  EXPECT_EQ(reply["created"], true);  // the export goes on with the stored data
  reply = ok("powerbi_export", {{"datasetId", ds}, {"projectId", 1}, {"open", false}, {"refreshSource", false}});
  EXPECT_EQ(reply["sourceRefresh"], nullptr);
}

}  // namespace
}  // namespace norvo::commands::testing
