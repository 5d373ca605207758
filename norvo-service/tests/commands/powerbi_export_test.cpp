// powerbi_export through the command entry: argument rules, which writer runs with what, the source
// re-read of live datasets, opening, and the reply.
#include <gtest/gtest.h>

#include "commands/command_support.hpp"
#include "norvo/bi/bi_database.hpp"
#include "norvo/core/datasets.hpp"
#include "norvo/core/service.hpp"
#include "norvo/core/text_util.hpp"

namespace norvo::commands::testing {
namespace {

// One call of either writer port, with its arguments copied into owned strings: the ports receive
// views, and the tests read the record after the command has returned.
struct WriterCall {
  bool master = false;
  std::filesystem::path root;
  std::string label;
  std::optional<std::string> module;
  std::string data_folder;
  bool rebuild = false;
};

// Replaces the publish, label, root and writer ports with recorders, so a test sees what the
// command hands to each port without a Power BI database or project files being written. The tests
// change single ports or writer_error_ afterwards to make one step fail.
class PowerBiExportTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // Records the ids and sections, then answers with the real project key, which the reply
    // carries under "sync".
    service_->ports.bi_publish_project = [this](core::Service&, int64_t d, int64_t p, const std::vector<int>& s) {
      published_.push_back({d, p});
      sections_ = s;
      return Result<Json>(Json{{"pk", bi::bi_project_key(d, p)}});
    };
    service_->ports.bi_publish_all = [](core::Service&) { return Result<Json>(Json{{"projects", 2}}); };
    // The prefix makes this label differ from the project names in the dataset, so a test can tell
    // which of the two sources named the export.
    service_->ports.bi_project_label = [](core::Service&, const std::string& pk) {
      return Result<std::string>("Label of " + pk);
    };
    service_->ports.pbi_default_root = [this] { return dir_.path() / "pbi"; };
    // Shared body of both writer ports. The call is recorded before the error check, so calls_
    // counts failed attempts too. The lambda is copied into each port because the local one ends
    // with SetUp.
    auto result = [this](const WriterCall& c) -> Result<core::PbipWriteResult> {
      calls_.push_back(c);
      if (!writer_error_.empty()) return Error(writer_error_, {"No space left on device"});
      core::PbipWriteResult r;
      r.folder = c.root / (c.master ? "All Projects/Norvo Master" : c.label);
      r.pbip_file = r.folder / "x.pbip";
      r.pages = {"Project Overview", "Schedule"};
      r.created = true;
      return r;
    };
    service_->ports.pbip_write_master = [result](const std::filesystem::path& root, std::string_view label,
                                                 std::string_view folder, bool rebuild) {
      return result({true, root, std::string(label), std::nullopt, std::string(folder), rebuild});
    };
    // A missing module stays nullopt and does not turn into empty text, so the tests can tell "no
    // module" from a module with an empty name.
    service_->ports.pbip_write_module = [result](const std::filesystem::path& root, std::string_view label,
                                                 std::optional<std::string_view> module, std::string_view folder,
                                                 bool rebuild) {
      return result({false, root, std::string(label), module ? std::optional<std::string>(std::string(*module))
                                                             : std::nullopt,
                     std::string(folder), rebuild});
    };
  }

  std::vector<std::pair<int64_t, int64_t>> published_;
  std::vector<int> sections_;
  std::vector<WriterCall> calls_;
  // Empty means the writers succeed; any other text becomes the message of their error.
  std::string writer_error_;
};

TEST_F(PowerBiExportTest, ModuleProjectsAndTheReply) {
  const int64_t ds = import_two_projects();
  EXPECT_EQ(fails("powerbi_export", {{"datasetId", ds}}), "missing argument 'projectId'");
  EXPECT_EQ(fails("powerbi_export", {{"projectId", 1}}), "missing argument 'datasetId'");

  Json reply = ok("powerbi_export", {{"datasetId", ds}, {"projectId", 1}, {"module", "schedule-health"}});
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_FALSE(calls_[0].master);
  EXPECT_EQ(calls_[0].root, dir_.path() / "pbi");
  EXPECT_EQ(calls_[0].label, "A");
  EXPECT_EQ(calls_[0].module, std::optional<std::string>("schedule-health"));
  // The folder is named by dataset id and project id, "1-1" here. The literal relies on the import
  // being the first in its service and so getting id 1.
  EXPECT_EQ(calls_[0].data_folder, core::display_to_string(service_->data_dir / "powerbi" / "data" / "1-1"));
  EXPECT_FALSE(calls_[0].rebuild);
  // All nine sections are published even though the export asks for a single module.
  EXPECT_EQ(sections_, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  const std::string folder = (dir_.path() / "pbi" / "A").string();
  EXPECT_EQ(reply, (Json{{"created", true},
                         {"folder", folder},
                         {"openError", nullptr},
                         {"opened", true},
                         {"pages", {"Project Overview", "Schedule"}},
                         {"pbip", folder + "/x.pbip"},
                         {"sourceRefresh", nullptr},
                         {"sync", {{"pk", "1-1"}}}}));
  // The project folder is what is opened here.
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], dir_.path() / "pbi" / "A");

  // "master", an empty text, a non-text and absence all mean no module; allProjects is ignored with a module.
  for (const Json& module : {Json("master"), Json(""), Json(7), Json()}) {
    // Project 2 makes the label "B", which shows that the name follows projectId. A null Json in
    // the list stands for absence: the key is then left out of the arguments.
    Json args = {{"datasetId", ds}, {"projectId", 2}, {"rebuild", true}, {"open", false}};
    if (!module.is_null()) args["module"] = module;
    Json r = ok("powerbi_export", args);
    EXPECT_EQ(calls_.back().module, std::nullopt) << module;
    EXPECT_EQ(calls_.back().label, "B");
    EXPECT_TRUE(calls_.back().rebuild);
    EXPECT_EQ(r["opened"], false);
    EXPECT_EQ(r["openError"], nullptr);
  }
  // Still the one opening from the first export, as each export in the loop passed open as false.
  EXPECT_EQ(opened_.size(), 1u);
  ok("powerbi_export", {{"datasetId", ds}, {"projectId", 1}, {"module", "monte-carlo"}, {"allProjects", true},
                        {"rebuild", "yes"}, {"open", "no"}});
  EXPECT_FALSE(calls_.back().master);
  EXPECT_FALSE(calls_.back().rebuild);  // true only for the JSON true
  EXPECT_EQ(opened_.size(), 2u);        // false only for the JSON false

  // A project id the dataset lacks is named by its id.
  ok("powerbi_export", {{"datasetId", ds}, {"projectId", 99}, {"open", false}});
  EXPECT_EQ(calls_.back().label, "Project 99");
  EXPECT_EQ(calls_.back().data_folder, core::display_to_string(service_->data_dir / "powerbi" / "data" / "1-99"));
}

TEST_F(PowerBiExportTest, AllProjectsMaster) {
  const int64_t ds = import_two_projects();
  Json reply = ok("powerbi_export", {{"datasetId", ds}, {"projectId", 2}, {"allProjects", true}, {"open", false}});
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_TRUE(calls_[0].master);
  // The all-projects master takes its label from the port, by the key "1-2", where the other
  // exports use the project's name in the dataset. Its data folder is the common "_all" and not
  // one named by that key.
  EXPECT_EQ(calls_[0].label, "Label of 1-2");
  EXPECT_EQ(calls_[0].data_folder, core::display_to_string(service_->data_dir / "powerbi" / "data" / "_all"));
  EXPECT_EQ(reply["allProjects"], (Json{{"projects", 2}}));
  EXPECT_EQ(reply["defaultProject"], "Label of 1-2");
  // Without allProjects the master is the project's own.
  Json own = ok("powerbi_export", {{"datasetId", ds}, {"projectId", 2}, {"module", "master"}, {"open", false}});
  EXPECT_FALSE(calls_.back().master);
  // For a single project these keys are absent from the reply, not null as openError and
  // sourceRefresh are.
  EXPECT_FALSE(own.contains("allProjects"));
  EXPECT_FALSE(own.contains("defaultProject"));
}

TEST_F(PowerBiExportTest, FailuresAndWhatStays) {
  const int64_t ds = import_two_projects();
  // A writer's error ends the command; the publish already happened.
  writer_error_ = "writing /x/y.tmdl";
  // The command's error joins the message and its context with a colon.
  EXPECT_EQ(fails("powerbi_export", {{"datasetId", ds}, {"projectId", 1}}), "writing /x/y.tmdl: No space left on device");
  EXPECT_EQ(published_.size(), 1u);
  writer_error_.clear();
  // An opening that fails is reported inside the reply.
  shell_.open_path = [](const std::filesystem::path&) {
    return Status(Error("opening the project", {"xdg-open not found"}));
  };
  Json reply = ok("powerbi_export", {{"datasetId", ds}, {"projectId", 1}});
  // "opened" has three states: true when opened, false when the caller asked not to open, null
  // when opening failed. openError holds only the message, without the "xdg-open not found"
  // context.
  EXPECT_EQ(reply["opened"], nullptr);
  EXPECT_EQ(reply["openError"], "opening the project");
  // Publishing errors end it before anything is written; so do label and publish-all errors.
  service_->ports.bi_project_label = [](core::Service&, const std::string&) {
    return Result<std::string>(Error("project 1-1 is not published"));
  };
  // allProjects is needed to reach the failing port, since the label comes from it only for that
  // master.
  EXPECT_EQ(fails("powerbi_export", {{"datasetId", ds}, {"projectId", 1}, {"allProjects", true}}),
            "project 1-1 is not published");
  service_->ports.bi_publish_project = [](core::Service&, int64_t, int64_t, const std::vector<int>&) {
    return Result<Json>(Error("the Power BI database is locked"));
  };
  const size_t before = calls_.size();
  EXPECT_EQ(fails("powerbi_export", {{"datasetId", ds}, {"projectId", 1}}), "the Power BI database is locked");
  // Publishing comes before writing, so its failure leaves the count of writer calls as it was.
  EXPECT_EQ(calls_.size(), before);
  // A dataset that does not exist fails at loading (after the publish port answered).
  service_->ports.bi_publish_project = [](core::Service&, int64_t, int64_t, const std::vector<int>&) {
    return Result<Json>(Json::object());
  };
  // Dataset 42 was never imported. Only the presence of an error is checked, so its wording may
  // change.
  EXPECT_FALSE(fails("powerbi_export", {{"datasetId", 42}, {"projectId", 1}}).empty());
}

TEST_F(PowerBiExportTest, LiveDatasetsAreReReadUnlessAskedNot) {
  const int64_t ds = import_two_projects();
  {
    // The block releases the store before the command runs, since the command works on the same
    // service and its datasets.
    auto store = service_->store.lock();
    ASSERT_TRUE(store);
    // The source key is what makes the dataset live. An import from a file has none, and its reply
    // shows a null sourceRefresh.
    ASSERT_TRUE(core::store_set_source_key(**store, ds, "eppm:https://p6.example|db|1").ok());
  }
  Json reply = ok("powerbi_export", {{"datasetId", ds}, {"projectId", 1}, {"open", false}});
  // Without a sign-in the re-read fails, but the failure is reported in the reply and does not end
  // the command.
  ASSERT_TRUE(reply["sourceRefresh"].is_object());
  EXPECT_EQ(reply["sourceRefresh"]["ok"], false);
  EXPECT_EQ(reply["sourceRefresh"]["error"],
            "sign in to P6 EPPM on the Primavera P6 Connection page to refresh this project");
  EXPECT_EQ(calls_.size(), 1u);  // the export goes on with the stored data
  reply = ok("powerbi_export", {{"datasetId", ds}, {"projectId", 1}, {"open", false}, {"refreshSource", false}});
  // Null means no re-read was tried, the same answer as for a dataset without a live source.
  EXPECT_EQ(reply["sourceRefresh"], nullptr);
}

}  // namespace
}  // namespace norvo::commands::testing
