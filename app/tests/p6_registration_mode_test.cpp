// The real program in its registration mode, against a temporary tree with two P6 versions.
#include <gtest/gtest.h>

#include "support/norvo_process.hpp"

namespace norvo::test {
namespace {

// Starts with a UTF-8 byte order mark and holds an entry of another tool. The tests compare whole
// files with this text, so a lost mark, a changed line end or a dropped entry shows up.
const std::string kConfig =
    "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<Root>\n  <P6Professional>\n    <External_Applications>\n"
    "      <Other_Tool/>\n    </External_Applications>\n  </P6Professional>\n</Root>\n";

// A fresh tree for one test, with two versions that have a configuration and one that has none.
// The paths build on one another, so the order of the members matters: home comes before roaming,
// and roaming before p6.
struct Tree {
  TempHome home;
  fs::path roaming = home.root / "Roaming", local = home.root / "Local", state = home.root / "state";
  fs::path p6 = roaming / "Oracle" / "Primavera P6" / "P6 Professional";
  Tree() {
    for (const char* v : {"22.12", "23.12"}) {
      fs::create_directories(p6 / v);
      std::ofstream(p6 / v / "Primavera.Config.xml", std::ios::binary) << kConfig;
    }
    // This version folder stays without a configuration file, which brings about the "not found"
    // line of the log.
    fs::create_directories(p6 / "21.12");
  }
  fs::path log() const { return state / "com.brantel.norvo" / "logs" / "p6-registration.log"; }
  std::string config(const char* v) const { return test_support::read_file_bytes(p6 / v / "Primavera.Config.xml"); }
  // The log's lines without their time stamps; each must have one.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    std::istringstream in(test_support::read_file_bytes(log()));
    for (std::string l; std::getline(in, l);) {
      // The stamp with its blank takes 20 characters. In a form such as "2024-05-01T10:00:00 " the
      // first dash is at index 4 and the first colon at index 13.
      EXPECT_GT(l.size(), 20u);
      EXPECT_EQ(l[4], '-');
      EXPECT_EQ(l[13], ':');
      out.push_back(l.substr(20));
    }
    return out;
  }
  int run(const std::string& program, std::vector<std::string> args, bool with_appdata = true) {
    args.insert(args.begin(), program);
    // WINEPREFIX names a folder that is never made, so a Wine setup of the user who runs the tests
    // is not picked up.
    std::map<std::string, std::string> env{{"HOME", home.root.string()},
                                           {"XDG_STATE_HOME", state.string()},
                                           {"WINEPREFIX", (home.root / "no-wine").string()}};
    if (with_appdata) {
      env["APPDATA"] = roaming.string();
      env["LOCALAPPDATA"] = local.string();
    }
    Process p(args, env, {"APPDATA", "LOCALAPPDATA"}, home.root / "stderr.txt");
    // A run that has not ended after 60 s gives -100, which no test expects, so a hang fails the
    // comparison of the exit code.
    return p.wait_exit(60s).value_or(-100);
  }
  std::size_t backups() const {
    std::size_t n = 0;
    for (const char* v : {"22.12", "23.12"})
      for (const auto& e : fs::directory_iterator(p6 / v))
        n += e.path().filename().string().find(".norvo-backup-") != std::string::npos;
    return n;
  }
};

TEST(RegistrationMode, DryRunRegisterAndUnregister) {
  Tree t;
  const std::string exe = fs::canonical(NORVO_BINARY).string();
  // A blank in the path would make the program register a launcher copy, and the "(direct)" lines
  // expected below would not match.
  ASSERT_EQ(exe.find(' '), std::string::npos) << "the build folder has a blank";

  EXPECT_EQ(t.run(exe, {"--p6-register", "--dry-run", "--target", "PPM"}), 0);
  const std::string nf =
      ": Primavera.Config.xml not found — start P6 once, then register from Norvo's P6 Connection page";
  // The versions are listed from the newest down. The one without a configuration is reported, yet
  // the exit code above stays 0.
  EXPECT_EQ(t.lines(),
            (std::vector<std::string>{"launch path for P6: " + exe + " (direct)",
                                      "P6 23.12: registered (1 added, 0 removed, backup None)",
                                      "P6 22.12: registered (1 added, 0 removed, backup None)", "P6 21.12" + nf}));
  // The log counts the entry a real run would add, but the file keeps its bytes and no backup
  // appears.
  EXPECT_EQ(t.config("23.12"), kConfig);
  EXPECT_EQ(t.backups(), 0u);
  struct stat st {};
  ASSERT_EQ(::stat(t.log().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The log is removed before the next run, so that lines() holds the lines of that run alone.
  fs::remove(t.log());
  EXPECT_EQ(t.run(exe, {"--p6-register"}), 0);
  auto lines = t.lines();
  ASSERT_EQ(lines.size(), 4u);
  // The end of the backup's name varies from run to run, so the line is compared up to the marker,
  // and then by its last three characters.
  const std::string backup_start = "P6 23.12: registered (1 added, 0 removed, backup Some(\"" +
                                   (t.p6 / "23.12").string() + "/Primavera.Config.xml.norvo-backup-";
  EXPECT_EQ(lines[1].substr(0, backup_start.size()), backup_start);
  EXPECT_EQ(lines[1].substr(lines[1].size() - 3), "\"))");
  const std::string registered = t.config("23.12");
  EXPECT_NE(registered.find("<Application>" + exe + "</Application>"), std::string::npos);
  EXPECT_NE(registered.find("<Other_Tool/>"), std::string::npos);
  EXPECT_EQ(registered.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(t.backups(), 2u);

  fs::remove(t.log());
  EXPECT_EQ(t.run(exe, {"--p6-unregister", "--dry-run"}), 0);
  EXPECT_EQ(t.lines()[0], "P6 23.12: unregistered (0 added, 1 removed, backup None)");
  EXPECT_EQ(t.config("23.12"), registered);

  fs::remove(t.log());
  EXPECT_EQ(t.run(exe, {"--p6-unregister"}), 0);
  // Registering and unregistering gives back the original bytes, the byte order mark included.
  EXPECT_EQ(t.config("23.12"), kConfig);
  EXPECT_EQ(t.config("22.12"), kConfig);
  // Two files were saved by the registration and two more by the removal, which makes 4; the dry
  // runs added none.
  EXPECT_EQ(t.backups(), 4u);
}

TEST(RegistrationMode, LauncherCopyFailuresAndMissingAppdata) {
  Tree t;
  // The blank in "Program Files" is what makes the program use a launcher copy, whose path under
  // the local folder has none.
  const fs::path spaced = t.home.root / "Program Files" / "norvo";
  fs::create_directories(spaced.parent_path());
  fs::copy_file(NORVO_BINARY, spaced);
  const fs::path copy = t.local / "Norvo" / "p6-launcher" / "norvo";

  // A dry run reports the copy it would make and makes none.
  EXPECT_EQ(t.run(spaced.string(), {"--p6-register", "--dry-run"}), 0);
  EXPECT_EQ(t.lines().at(0), "launch path for P6: " + copy.string() + " (launcher-copy)");
  EXPECT_FALSE(fs::exists(copy.parent_path()));

  // One installation that cannot be edited fails the run; the other is still registered.
  std::ofstream(t.p6 / "22.12" / "Primavera.Config.xml", std::ios::binary) << std::string("\xFF\xFE<\0R\0", 6);
  fs::remove(t.log());
  // With both flags given, registration wins: the copy exists afterwards and the configuration of
  // 23.12 names it.
  EXPECT_EQ(t.run(spaced.string(), {"--p6-register", "--p6-unregister"}), 1);
  auto lines = t.lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "launch path for P6: " + copy.string() + " (launcher-copy)");
  EXPECT_EQ(lines[2],
            "P6 22.12: FAILED unsupported file encoding (UTF-16); edit the file manually or re-save as UTF-8");
  EXPECT_TRUE(fs::exists(copy));
  EXPECT_NE(t.config("23.12").find("<Application>" + copy.string() + "</Application>"), std::string::npos);

  fs::remove(t.log());
  // The exit code is 1 again because 22.12 still holds the UTF-16 bytes, but the launcher folder
  // is removed all the same.
  EXPECT_EQ(t.run(spaced.string(), {"--p6-unregister"}), 1);
  EXPECT_FALSE(fs::exists(copy.parent_path()));

  fs::remove(t.log());
  // Without APPDATA the run counts as a success and logs a single line, not even the launch path.
  EXPECT_EQ(t.run(spaced.string(), {"--p6-register"}, false), 0);
  EXPECT_EQ(t.lines(), std::vector<std::string>{"APPDATA not set; nothing to do"});
}

}  // namespace
}  // namespace norvo::test
