// Paths the page hands over: a path holding a NUL is refused by every command and setting that takes one
// (the system would end the name there, so the path checked and the path used would differ), and the data
// folder is the one the program started with.
#include <filesystem>
#include <string>
#include <vector>

#include "command_support.hpp"
#include "norvo/core/settings.hpp"

namespace norvo::commands {
namespace {

namespace fs = std::filesystem;
using testing::CommandTest;

const std::string kRefused = " holds a NUL character, which no path can hold";

// The text, a NUL and what follows it.
std::string with_nul(const std::string& text, const std::string& after) { return text + '\0' + after; }

TEST_F(CommandTest, EveryPathArgumentHoldingANulIsRefused) {
  const fs::path xer = write_file("two.xer", testing::kTwoProjectXer);
  const std::string data_file = with_nul((service_->data_dir / "norvo.db").string(), "/etc/passwd");
  const std::string cut_xer = with_nul(xer.string(), "x");
  save_paths_.allow(xer.string());
  const std::string path_refused = "the argument 'path'" + kRefused;
  const struct {
    std::string cmd;
    Json args;
    std::string error;
  } cases[] = {
      {"open_path", {{"path", data_file}}, path_refused},
      {"import_xer_path", {{"path", cut_xer}}, path_refused},
      {"write_text_file", {{"path", cut_xer}, {"content", "x"}}, path_refused},
      {"p6_db_projects", {{"path", cut_xer}}, path_refused},
      {"p6_db_load", {{"path", cut_xer}, {"projectIds", {1}}}, path_refused},
      {"p6_live_source", {{"path", cut_xer}}, path_refused},
      {"p6_live_tree", {{"path", cut_xer}}, path_refused},
      {"p6_live_open", {{"path", cut_xer}, {"projectId", 1}}, path_refused},
      {"java_detect",
       {{"config", {{"home", with_nul("/opt/p6", "x")}}}},
       "the Integration API folder 'home'" + kRefused},
      {"java_connect",
       {{"config", {{"home", "/opt/p6"}, {"java", with_nul("/usr/bin/java", "x")}, {"username", "u"}}},
        {"password", "p"}},
       "the Java program 'java'" + kRefused},
      {"settings_set",
       {{"settings", {{"powerbi", {{"root", with_nul((dir_.path() / "a").string(), "/../../../etc")}}}}}},
       "the setting 'powerbi.root'" + kRefused},
      {"settings_set", {{"settings", {{"p6", {{"dbPath", cut_xer}}}}}}, "the setting 'p6.dbPath'" + kRefused},
  };
  for (const auto& c : cases) EXPECT_EQ(fails(c.cmd, c.args), c.error) << c.cmd;
  EXPECT_TRUE(opened_.empty());
  EXPECT_TRUE(ok("list_datasets").empty());
  EXPECT_EQ(fs::file_size(xer), std::string(testing::kTwoProjectXer).size());
  EXPECT_FALSE(ok("settings_get").contains("powerbi"));
  EXPECT_FALSE(ok("settings_get").contains("p6"));
  // The same paths without the NUL still work.
  ok("open_path", {{"path", (service_->data_dir / "norvo.db").string()}});
  ok("import_xer_path", {{"path", xer.string()}});
}

// A path saved before such paths were refused is refused where it is used: the export writes nothing into
// the folder the text names up to the NUL, and the database resolution names no database.
TEST_F(CommandTest, APathSettingSavedWithANulIsRefusedWhereItIsUsed) {
  const int64_t d = import_two_projects();
  const fs::path cut_root = dir_.path() / "a";
  {
    auto store = service_->store.lock();
    ASSERT_TRUE(store);
    ASSERT_TRUE(core::store_setting_put(
        **store, "app",
        Json{{"powerbi", {{"root", with_nul(cut_root.string(), "b")}}}, {"p6", {{"dbPath", with_nul("x.db", "y")}}}}));
  }
  EXPECT_EQ(fails("powerbi_export", {{"datasetId", d}, {"projectId", 1}, {"open", false}}),
            "the Power BI projects folder" + kRefused);
  EXPECT_FALSE(fs::exists(cut_root));
  EXPECT_EQ(fails("p6_live_source"), "the setting 'p6.dbPath'" + kRefused);
  EXPECT_EQ(fails("p6_live_open", {{"projectId", 1}}), "the setting 'p6.dbPath'" + kRefused);
}

// The data folder is compared as it was when the program started: swapped afterwards for a link to
// another folder, what lies behind the link opens nothing, and the folder the program wrote still counts
// when it is put back.
TEST_F(CommandTest, TheDataFolderIsTheOneResolvedAtStart) {
  const fs::path data = service_->data_dir;
  const fs::path elsewhere = dir_.path() / "elsewhere";
  fs::create_directories(elsewhere);
  const fs::path secret = write_file("elsewhere/shadow", "x");
  ok("open_path", {{"path", (data / "norvo.db").string()}});

  fs::rename(data, dir_.path() / "data-real");
  fs::create_directory_symlink(elsewhere, data);
  const std::string refused = "' is not a Power BI project that Norvo wrote, nor the data folder";
  for (const fs::path& p : {data / "shadow", secret, data})
    EXPECT_EQ(fails("open_path", {{"path", p.string()}}), "opening the project: '" + p.string() + refused);

  fs::remove(data);
  fs::rename(dir_.path() / "data-real", data);
  ok("open_path", {{"path", (data / "norvo.db").string()}});
  ASSERT_EQ(opened_.size(), 2u);
  EXPECT_EQ(opened_[1], fs::canonical(data / "norvo.db"));
}

}  // namespace
}  // namespace norvo::commands
