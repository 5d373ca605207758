// The Power BI projects folder a user may set: an absolute folder inside the home folder, links resolved.
#include "norvo/core/powerbi_root.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "test_support.hpp"

namespace norvo::core {
namespace {

namespace fs = std::filesystem;

TEST(PowerBiRoot, OnlyAbsoluteFoldersInsideTheHomeFolderAreAccepted) {
  testing::TempDir dir;
  // Home lies two levels inside the temporary folder, so there are real folders around it that
  // count as outside.
  const fs::path home = dir.path() / "home" / "u";
  fs::create_directories(home / "Documents");
  fs::create_directories(dir.path() / "elsewhere");
  fs::create_symlink(dir.path() / "elsewhere", home / "escape");
  fs::create_symlink(home / "Documents", dir.path() / "into-home");
  { std::ofstream(home / "file.txt") << "x"; }

  struct Case {
    std::string root;
    std::string refusal;  // empty: accepted
  };
  const std::string h = home.string();
  // The folder need not exist yet, but an existing file is refused. Links and ".." are resolved
  // before the test for being inside: Documents/../.. ends one level above home. Home itself does
  // not count as inside.
  const std::vector<Case> cases{
      {h + "/Documents/Norvo Power BI", ""},
      {h + "/Documents", ""},
      {h + "/new/not/yet/made", ""},
      {(dir.path() / "into-home" / "BI").string(), ""},  // a link that leads inside
      {h, "'" + h + "' is outside it"},                  // the home folder itself
      {h + "/Documents/../..", "'" + h + "/Documents/../..' is outside it"},
      {h + "/escape/BI", "'" + h + "/escape/BI' is outside it"},  // a link that leads out
      {"/", "'/' is outside it"},
      {"/etc", "'/etc' is outside it"},
      {"relative/BI", "'relative/BI' is not an absolute path"},
      {"./BI", "'./BI' is not an absolute path"},
      {h + "/file.txt", "'" + h + "/file.txt' is not a folder"},
  };
  for (const Case& c : cases) {
    auto r = pbi_check_output_root(c.root, home);
    if (c.refusal.empty()) {
      // The streamed text is evaluated only when the check fails, so error() is not called on a
      // success.
      EXPECT_TRUE(r.ok()) << c.root << ": " << r.error().text();
      continue;
    }
    ASSERT_FALSE(r.ok()) << c.root;
    EXPECT_EQ(r.error().message, "the Power BI projects folder must be a folder inside your home folder (" + h + ")");
    // The cause quotes the path as the user gave it, not its resolved form.
    EXPECT_EQ(r.error().causes, std::vector<std::string>{c.refusal});
  }
  // The result is the resolved path, with the missing BI part kept. Home is made canonical too,
  // since the temporary folder may itself be reached through a link.
  EXPECT_EQ(*pbi_check_output_root((dir.path() / "into-home" / "BI").string(), home),
            fs::canonical(home) / "Documents" / "BI");
  // With no home folder known, even a folder that was accepted above is refused.
  EXPECT_FALSE(pbi_check_output_root(h + "/Documents", std::nullopt).ok());
}

}  // namespace
}  // namespace norvo::core
