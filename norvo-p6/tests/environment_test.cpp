// Installations and database aliases.
#include <gtest/gtest.h>

#include <cstdlib>

#include "norvo/p6/environment.hpp"
#include "p6_tree.hpp"

namespace norvo::p6 {
namespace {

namespace fs = std::filesystem;
using testing::TempTree;

// Checks how database aliases are read from bootstrap text and how installations are found and
// reported in a temporary folder tree. The alias tests compare complete result lists, so order,
// duplicates and omitted rows matter as much as the fields. The installation tests first build
// settings folders with sound, damaged and absent files, then read one report per version. The
// last test changes process-wide environment variables and puts them back at its end.
TEST(DatabaseAliases, StructuredPass) {
  const std::string text =
      "\xEF\xBB\xBF<Root><DataBaseAliases DefaultPMAlias='PLAN'>"
      "<Alias><Name> PLAN </Name><Connection><DriverName>SQLite</DriverName><DataBase>C:\\data\\plan.db</DataBase>"
      "<Password>x</Password></Connection></Alias>"
      "<Alias><Name>plan</Name><Connection><DriverName>Oracle</DriverName><DataBase>ORCL</DataBase></Connection></"
      "Alias>"
      "<Alias><Name>CLOUD</Name><Connection><DriverName>P6 Cloud Connect</DriverName></Connection></Alias>"
      "<Alias><Name>BLANK</Name><Connection><DriverName>   </DriverName></Connection></Alias>"
      "<Alias><Name>PLAN</Name></Alias>"
      "<Alias><Name></Name></Alias>"
      "</DataBaseAliases></Root>";
  const auto got = read_database_aliases(text);
  // Names are trimmed, and the default is matched by case, so "plan" is not the default while both
  // PLAN rows are. A repeated name keeps its own row, but an empty name gives none. The Oracle row
  // reports no file although its DataBase element holds ORCL, and a driver of blanks counts as
  // absent.
  const std::vector<DatabaseAlias> want{
      {"PLAN", true, "SQLite", "C:\\data\\plan.db", "standalone-sqlite"},
      {"plan", false, "Oracle", std::nullopt, "enterprise-database"},
      {"CLOUD", false, "P6 Cloud Connect", std::nullopt, "cloud-connect"},
      {"BLANK", false, std::nullopt, std::nullopt, "unknown"},
      {"PLAN", true, std::nullopt, std::nullopt, "unknown"},
  };
  EXPECT_EQ(got, want);
  // Malformed text yields an empty list rather than an error, even though an Alias element was
  // already open.
  EXPECT_TRUE(read_database_aliases("<Root><Alias>").empty());
  // A document type declaration also gives an empty list, so the entity is not expanded into an
  // alias name.
  EXPECT_TRUE(read_database_aliases("<!DOCTYPE r [<!ENTITY e 'x'>]><r><Alias><Name>&e;</Name></Alias></r>").empty());
}

TEST(DatabaseAliases, LoosePass) {
  // These elements lack the Name and Connection structure, so names come from alias-like
  // attributes or children in varying case. The values ending in .db under Password, ApiKey and
  // DbPassword are there to show that such fields are not taken for a database file.
  const std::string text =
      "<Root>"
      "<Db alias='ONE' driver='ignored-by-order'><type>sqlite3</type><Password>secret.db</Password>"
      "<ApiKey>k.db</ApiKey><file>C:\\P6\\ONE.DB</file></Db>"
      "<Db alias='ONE'/>"
      "<Group><alias>TWO</alias><driver>SQLite</driver><path>two.db</path></Group>"
      "<Db DbAlias='THREE' DbPassword='x.db' Driver='Oracle'/>"
      "<Db dbalias='FOUR' DRIVER='thing'/>"
      "</Root>";
  const auto got = read_database_aliases(text);
  const std::vector<DatabaseAlias> want{
      {"ONE", false, "sqlite3", "C:\\P6\\ONE.DB", "standalone-sqlite"},
      {"TWO", false, "SQLite", "two.db", "standalone-sqlite"},
      {"THREE", false, "Oracle", std::nullopt, "enterprise-database"},
      {"FOUR", false, "thing", std::nullopt, "unknown"},
  };
  EXPECT_EQ(got, want);
}

TEST(Installations, VersionKeys) {
  EXPECT_EQ(version_sort_key("23.12"), (std::vector<uint64_t>{23, 12}));
  EXPECT_EQ(version_sort_key("P6 23"), (std::vector<uint64_t>{6, 23}));
  // The first number has 25 digits, more than 64 bits can hold, and is left out of the key, so
  // only the 2 remains.
  EXPECT_EQ(version_sort_key("1234567890123456789012345.2"), (std::vector<uint64_t>{2}));
  EXPECT_TRUE(version_sort_key("Backup").empty());
}

TEST(Installations, ReportsEachSettingsFolder) {
  TempTree t;
  const fs::path appdata = t.root() / "Roaming";
  const fs::path local = t.root() / "Local";
  EXPECT_TRUE(find_p6_installations(appdata, local).empty());
  const fs::path base = p6_professional_dir(appdata);
  EXPECT_EQ(base, appdata / "Oracle" / "Primavera P6" / "P6 Professional");
  // A plain file beside the version folders, which must not be counted as an installation.
  t.write("Roaming/Oracle/Primavera P6/P6 Professional/a-file", "x");
  // Two byte order marks stand at the front, and the sections are in the opposite order to the one
  // expected in the report; neither may cause a problem entry.
  t.write("Roaming/Oracle/Primavera P6/P6 Professional/23.12/Primavera.Config.xml",
          "\xEF\xBB\xBF\xEF\xBB\xBF<Root><P6EPPM/><P6Professional><External_Applications><Norvo_Simulation_Suite/>"
          "<Other/></External_Applications></P6Professional></Root>");
  t.write("Roaming/Oracle/Primavera P6/P6 Professional/23.12/PrmBootStrapV2.xml",
          "<R><DataBaseAliases><Alias><Name>A</Name></Alias></DataBaseAliases></R>");
  // This version has a bootstrap file in both trees, and the roaming one is expected to win. The
  // next version has only the local file, which tests the fallback.
  t.write("Local/Oracle/Primavera P6/P6 Professional/23.12/PrmBootStrapV2.xml", "<R/>");
  t.write("Local/Oracle/Primavera P6/P6 Professional/22.12.3/PrmBootStrapV2.xml",
          "<R><DataBaseAliases><Alias><Name>L</Name></Alias></DataBaseAliases></R>");
  // The length is passed because the UTF-16 bytes contain zeros; without it the string would end
  // after three bytes.
  t.write("Roaming/Oracle/Primavera P6/P6 Professional/22.12.3/Primavera.Config.xml", std::string("\xFF\xFE<\0R\0", 6));
  t.write("Roaming/Oracle/Primavera P6/P6 Professional/21.12/Primavera.Config.xml", "<Root>");
  fs::create_directories(base / "Backup");
  const auto reports = find_p6_installations(appdata, local);
  // An assertion that stops the test, since the indexing below would run past the end of a shorter
  // list.
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_EQ(reports[0].version, "23.12");
  EXPECT_EQ(reports[1].version, "22.12.3");
  EXPECT_EQ(reports[2].version, "21.12");
  // A folder name without digits has an empty sort key and comes after the numbered versions,
  // which run from newest to oldest.
  EXPECT_EQ(reports[3].version, "Backup");

  EXPECT_TRUE(reports[0].config_exists);
  EXPECT_EQ(reports[0].sections, (std::vector<std::string>{"P6Professional", "P6EPPM"}));
  EXPECT_EQ(reports[0].norvo_entries, std::vector<std::string>{"P6Professional/Norvo_Simulation_Suite"});
  EXPECT_EQ(reports[0].bootstrap_file, base / "23.12" / "PrmBootStrapV2.xml");
  ASSERT_EQ(reports[0].aliases.size(), 1u);
  EXPECT_TRUE(reports[0].problems.empty());

  EXPECT_EQ(reports[1].problems,
            std::vector<std::string>{"cannot read Primavera.Config.xml: stream did not contain valid UTF-8"});
  // An unreadable configuration leaves the sections empty, but the aliases are still read from the
  // separate bootstrap file.
  EXPECT_TRUE(reports[1].sections.empty());
  EXPECT_EQ(reports[1].bootstrap_file, p6_professional_dir(local) / "22.12.3" / "PrmBootStrapV2.xml");
  EXPECT_EQ(reports[1].aliases.at(0).alias, "L");

  ASSERT_EQ(reports[2].problems.size(), 1u);
  // Only the prefix is compared, so the parser's own wording may change without breaking the test.
  EXPECT_EQ(reports[2].problems[0].rfind("Primavera.Config.xml is not well-formed: ", 0), 0u);

  EXPECT_FALSE(reports[3].config_exists);
  EXPECT_EQ(reports[3].config_file, base / "Backup" / "Primavera.Config.xml");
  EXPECT_EQ(
      reports[3].problems,
      std::vector<std::string>{"Primavera.Config.xml not found — start P6 Professional once so it creates the file"});
  EXPECT_FALSE(reports[3].bootstrap_file);
  // Without LOCALAPPDATA only the settings folder's own bootstrap file counts.
  EXPECT_FALSE(find_p6_installations(appdata, std::nullopt)[1].bootstrap_file);
}

TEST(Installations, SettingsFoldersFallBackToTheWinePrefix) {
  TempTree t;
  const char* user = std::getenv("USER");
  // Copied at once, because the text getenv points to may change when USER is set below. Later the
  // pointer serves only to tell whether the variable existed.
  const std::string saved_user = user ? user : "";
  auto env = [](const char* k) -> std::optional<std::string> {
    const char* v = std::getenv(k);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  const auto a = env("APPDATA"), l = env("LOCALAPPDATA"), w = env("WINEPREFIX");
  ::unsetenv("APPDATA");
  ::unsetenv("LOCALAPPDATA");
  ::setenv("USER", "planner", 1);
  ::setenv("WINEPREFIX", t.root().c_str(), 1);
  // The prefix alone is not enough: without the user's Roaming folder no settings folders are
  // returned.
  EXPECT_FALSE(p6_settings_folders());
  fs::create_directories(t.root() / "drive_c/users/planner/AppData/Roaming");
  auto f = p6_settings_folders();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->appdata, t.root() / "drive_c/users/planner/AppData/Roaming");
  // Local is optional and stays empty until its folder exists, whereas Roaming decides whether
  // there is a result at all.
  EXPECT_FALSE(f->localappdata);
  fs::create_directories(t.root() / "drive_c/users/planner/AppData/Local");
  EXPECT_EQ(p6_settings_folders()->localappdata, t.root() / "drive_c/users/planner/AppData/Local");
  ::setenv("APPDATA", "/x/roaming", 1);
  EXPECT_EQ(p6_settings_folders()->appdata, fs::path("/x/roaming"));
  // Once APPDATA is set, the prefix is no longer consulted, so the Local folder created above is
  // not mixed in.
  EXPECT_FALSE(p6_settings_folders()->localappdata);
  // A variable that was absent before must be unset again, since an empty value is not the same as
  // a missing one.
  auto restore = [](const char* k, const std::optional<std::string>& v) {
    if (v)
      ::setenv(k, v->c_str(), 1);
    else
      ::unsetenv(k);
  };
  restore("APPDATA", a);
  restore("LOCALAPPDATA", l);
  restore("WINEPREFIX", w);
  restore("USER", user ? std::optional<std::string>(saved_user) : std::nullopt);
}

}  // namespace
}  // namespace norvo::p6
