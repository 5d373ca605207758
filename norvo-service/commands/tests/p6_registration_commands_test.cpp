// p6_environment, p6_register and p6_unregister against a temporary APPDATA tree.
#include <cstdlib>

#include "command_support.hpp"

namespace norvo::commands {
namespace {

namespace fs = std::filesystem;

// Registers and unregisters the program in a P6 configuration file inside a temporary APPDATA tree
// and checks both the replies and the bytes on disk. The single test is one sequence: a dry run, a
// registration, its removal, then a damaged file and missing preconditions. Each stage starts from
// the file and environment the previous one left, so the stages cannot be reordered freely.
class P6RegistrationCommands : public testing::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // Copied before the variables are replaced, so TearDown can put back the values that existed
    // and leave the others unset.
    for (const char* k : {"APPDATA", "LOCALAPPDATA"})
      if (const char* v = std::getenv(k)) saved_.emplace_back(k, v);
    roaming_ = dir_.path() / "Roaming";
    local_ = dir_.path() / "Local";
    ::setenv("APPDATA", roaming_.c_str(), 1);
    ::setenv("LOCALAPPDATA", local_.c_str(), 1);
    const fs::path p6 = roaming_ / "Oracle" / "Primavera P6" / "P6 Professional";
    fs::create_directories(p6 / "23.12");
    // This version gets a folder but no configuration file. It shows up in p6_environment with
    // configExists false and gives no entry in the register results.
    fs::create_directories(p6 / "22.12");
    config_ = p6 / "23.12" / "Primavera.Config.xml";
    // Binary mode keeps the line ends as they are, since the test later compares the whole file
    // with kConfig.
    std::ofstream(config_, std::ios::binary) << kConfig;
  }
  void TearDown() override {
    ::unsetenv("APPDATA");
    ::unsetenv("LOCALAPPDATA");
    for (const auto& [k, v] : saved_) ::setenv(k.c_str(), v.c_str(), 1);
  }
  std::string config() const { return core::testing::read_file_bytes(config_); }
  // The Other entry belongs to a different program and has to survive both operations. P6EPPM is
  // an empty element, so it shows whether a section outside the chosen target is touched.
  static constexpr const char* kConfig =
      "<Root>\n  <P6Professional>\n    <External_Applications>\n      <Other/>\n    </External_Applications>\n"
      "  </P6Professional>\n  <P6EPPM/>\n</Root>\n";
  std::vector<std::pair<std::string, std::string>> saved_;
  fs::path roaming_, local_, config_;
};

TEST_F(P6RegistrationCommands, EnvironmentRegisterAndUnregister) {
  // The folder name contains a space, and registration answers with a copy of the program under
  // LOCALAPPDATA. The file is really written because there must be something to copy.
  service_->exe_path = dir_.path() / "Program Files" / "norvo";
  fs::create_directories(service_->exe_path->parent_path());
  std::ofstream(*service_->exe_path) << "program";

  Json env = ok("p6_environment");
  ASSERT_EQ(env.size(), 2u);
  EXPECT_EQ(env[0]["version"], "23.12");
  EXPECT_EQ(env[0]["sections"], (Json{"P6Professional", "P6EPPM"}));
  EXPECT_EQ(env[1]["configExists"], false);

  // In capitals the target does not narrow the choice, and both sections are reported; the
  // lower-case "ppm" used later limits it to P6Professional. A dry run reports what would change
  // but creates no backup, no launcher folder and no change in the file.
  Json dry = ok("p6_register", {{"dryRun", true}, {"target", "PPM"}});
  EXPECT_TRUE(dry["launchPath"].is_null());
  EXPECT_EQ(dry["note"], "Restart P6 Professional to see Tools-menu changes.");
  ASSERT_EQ(dry["results"].size(), 1u);
  EXPECT_EQ(dry["results"][0]["report"]["sectionsUpdated"], (Json{"P6Professional", "P6EPPM"}));
  EXPECT_TRUE(dry["results"][0]["report"]["backupFile"].is_null());
  EXPECT_EQ(config(), kConfig);
  EXPECT_FALSE(fs::exists(local_ / "Norvo"));

  Json reg = ok("p6_register", {{"target", "ppm"}});
  const fs::path copy = local_ / "Norvo" / "p6-launcher" / "norvo";
  EXPECT_EQ(reg["launchPath"],
            (Json{{"exe", copy.string()}, {"method", "launcher-copy"}, {"workingDir", copy.parent_path().string()}}));
  EXPECT_EQ(form(testing::masked(reg, {"backupFile"})),
            R"json({"launchPath":{"exe":"<dir>/Local/Norvo/p6-launcher/norvo","method":"launcher-copy",)json"
            R"json("workingDir":"<dir>/Local/Norvo/p6-launcher"},)json"
            R"json("note":"Restart P6 Professional to see Tools-menu changes.","results":[{"ok":true,)json"
            R"json("report":{"action":"registered","backupFile":"<varies>",)json"
            R"json("configFile":"<dir>/Roaming/Oracle/Primavera P6/P6 Professional/23.12/Primavera.Config.xml",)json"
            R"json("dryRun":false,"entriesAdded":1,"entriesRemoved":0,)json"
            R"json("preservedForeignEntries":["P6Professional/Other"],"sectionsUpdated":["P6Professional"]},)json"
            R"json("version":"23.12"}]})json");
  EXPECT_EQ(reg["results"][0]["report"]["action"], "registered");
  EXPECT_EQ(reg["results"][0]["report"]["preservedForeignEntries"], Json{"P6Professional/Other"});
  EXPECT_NE(config().find("<Application>" + copy.string() + "</Application>"), std::string::npos);
  EXPECT_EQ(ok("p6_environment")[0]["norvoEntries"], Json{"P6Professional/Norvo_Simulation_Suite"});

  // Removal takes out the one entry added above and deletes the launcher folder. The file then
  // equals kConfig byte for byte, so the layout around the foreign entry is restored too.
  Json off = ok("p6_unregister", {{"target", "ppm"}});
  EXPECT_EQ(form(testing::masked(off, {"backupFile"})),
            R"json({"launchPath":null,"note":"Restart P6 Professional to see Tools-menu changes.",)json"
            R"json("results":[{"ok":true,"report":{"action":"unregistered","backupFile":"<varies>",)json"
            R"json("configFile":"<dir>/Roaming/Oracle/Primavera P6/P6 Professional/23.12/Primavera.Config.xml",)json"
            R"json("dryRun":false,"entriesAdded":0,"entriesRemoved":1,)json"
            R"json("preservedForeignEntries":["P6Professional/Other"],"sectionsUpdated":[]},"version":"23.12"}]})json");
  EXPECT_EQ(off["results"][0]["report"]["action"], "unregistered");
  EXPECT_TRUE(off["launchPath"].is_null());
  EXPECT_EQ(config(), kConfig);
  EXPECT_FALSE(fs::exists(copy.parent_path()));

  // The text is 6 characters long and never closed, so the parser reports the end at column 7. The
  // command itself succeeds and puts the failure into that version's result, which leaves room for
  // other versions to be handled.
  std::ofstream(config_, std::ios::binary) << "<Root>";
  Json bad = ok("p6_unregister");
  EXPECT_EQ(form(bad),
            R"json({"launchPath":null,"note":"Restart P6 Professional to see Tools-menu changes.",)json"
            R"json("results":[{"error":"Primavera.Config.xml is not well-formed XML: no element found at line 1,)json"
            R"json( column 7","ok":false,"version":"23.12"}]})json");
  EXPECT_EQ(bad["results"][0]["ok"], false);
  EXPECT_EQ(bad["results"][0]["error"].get<std::string>().rfind("Primavera.Config.xml is not well-formed XML: ", 0),
            0u);

  ::unsetenv("LOCALAPPDATA");
  // Missing preconditions fail the whole command, unlike a damaged file. LOCALAPPDATA stays unset
  // for the last call, which nevertheless complains about the executable path, even in a dry run.
  EXPECT_EQ(fails("p6_register"), "LOCALAPPDATA not set");
  service_->exe_path.reset();
  EXPECT_EQ(fails("p6_unregister", {{"dryRun", true}}), "cannot determine executable path");
}

}  // namespace
}  // namespace norvo::commands
