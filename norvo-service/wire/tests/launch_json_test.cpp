/*
 * Pins the exact reply text for three records: the arguments the program was started with, the
 * installations found, and the target to launch. Unset values are written as null and empty lists
 * as [], so a client sees the same keys whatever was filled in. The installation tests grow one
 * report step by step, so each later check depends on the fields set before it. Invalid UTF-8 in a
 * path is replaced in a report but refused in a launch target.
 */
#include "norvo/wire/launch_json.hpp"

#include <gtest/gtest.h>

#include "reply_check.hpp"

namespace norvo::wire {
namespace {

using testing::keys_in_byte_order;
using testing::text_of;

TEST(LaunchJson, StartWithoutArguments) {
  const Json j = launch_context_to_json(p6::parse_launch_args({}));
  EXPECT_EQ(
      text_of(j),
      R"({"aliasName":null,"callingApp":null,"country":null,"databaseName":null,"discardedSecretParameter":false,)"
      R"("language":null,"launchedFromP6":false,"module":null,"openFile":null,"projectCodes":[],"projectIds":[],)"
      R"("runDir":null,"selectedBaselineId":null,"selectedProjectId":null,"tempDir":null,"unknownArgs":[],)"
      R"("unresolvedTokens":[],"user":null})");
}

TEST(LaunchJson, FilledRecord) {
  p6::LaunchContext c;
  c.launchedFromP6 = true;
  c.projectIds = {"12", "9"};
  c.selectedProjectId = "12";
  c.unresolvedTokens = {"$PROJECT_CODES"};
  c.discardedSecretParameter = true;
  const Json j = launch_context_to_json(c);
  // The same 18 keys as in the empty record above; filling fields adds none.
  EXPECT_EQ(j.size(), 18u);
  // Ids are written as strings in the order given; sorting applies to keys, not to list elements.
  EXPECT_EQ(text_of(j["projectIds"]), R"(["12","9"])");
  EXPECT_EQ(j["selectedProjectId"], "12");
  EXPECT_EQ(j["discardedSecretParameter"], true);
}

TEST(LaunchJson, Installations) {
  P6EnvironmentReport r;
  r.version = "23.12";
  r.settings_dir = "/home/u/Oracle/Primavera P6/P6 Professional/23.12";
  r.config_file = r.settings_dir / "Primavera.Config.xml";
  r.problems = {"Primavera.Config.xml was not found"};
  // The vector overload writes an array, so no installations gives [] rather than null. The call
  // with a single report further down writes a bare object.
  auto none = p6_environment_report_to_json(std::vector<P6EnvironmentReport>{});
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(text_of(*none), "[]");
  auto one = p6_environment_report_to_json(std::vector<P6EnvironmentReport>{r});
  ASSERT_TRUE(one.ok());
  const Json& o = (*one)[0];
  EXPECT_TRUE(o["bootstrapFile"].is_null());
  EXPECT_EQ(o["aliases"], Json::array());
  EXPECT_EQ(o["configFile"], "/home/u/Oracle/Primavera P6/P6 Professional/23.12/Primavera.Config.xml");
  EXPECT_TRUE(keys_in_byte_order(text_of(*one)));

  r.bootstrap_file = r.settings_dir / "PrmBootStrapV2.xml";
  // The initializer follows member order (alias, default flag, driver, path, kind), while the
  // reply sorts the keys. Swapping two string members would still compile and show up only in the
  // text below.
  r.aliases.push_back({"PMDB", true, "SQLite", "C:\\P6\\PPMDBSQLite.db", "standalone-sqlite"});
  r.config_exists = true;
  r.sections = {"P6Professional"};
  r.norvo_entries = {"Norvo Simulator"};
  auto two = p6_environment_report_to_json(r);
  ASSERT_TRUE(two.ok());
  EXPECT_EQ(
      text_of(*two),
      R"({"aliases":[{"alias":"PMDB","driver":"SQLite","isDefault":true,"kind":"standalone-sqlite",)"
      R"("sqlitePath":"C:\\P6\\PPMDBSQLite.db"}],"bootstrapFile":"/home/u/Oracle/Primavera P6/P6 Professional/23.12/PrmBootStrapV2.xml",)"
      R"("configExists":true,"configFile":"/home/u/Oracle/Primavera P6/P6 Professional/23.12/Primavera.Config.xml",)"
      R"("norvoEntries":["Norvo Simulator"],"problems":["Primavera.Config.xml was not found"],)"
      R"("sections":["P6Professional"],"settingsDir":"/home/u/Oracle/Primavera P6/P6 Professional/23.12",)"
      R"("version":"23.12"})");
  EXPECT_EQ(
      text_of((*two)["aliases"]),
      R"([{"alias":"PMDB","driver":"SQLite","isDefault":true,"kind":"standalone-sqlite","sqlitePath":"C:\\P6\\PPMDBSQLite.db"}])");

  // Neither FF nor FE can occur in UTF-8, and each is replaced on its own, which gives two
  // replacement characters.
  r.bootstrap_file = std::filesystem::path(std::string("/tmp/\xFF\xFE"));
  // A path that is not UTF-8 is shown with replacement characters; the report never fails.
  auto lossy = p6_environment_report_to_json(std::vector<P6EnvironmentReport>{r});
  ASSERT_TRUE(lossy.ok());
  EXPECT_EQ((*lossy)[0]["bootstrapFile"], "/tmp/\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(LaunchJson, LaunchTarget) {
  // No target is a successful result holding null, not an error.
  auto none = launch_target_to_json(std::nullopt);
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->is_null());
  auto t = launch_target_to_json(LaunchTarget{"/opt/norvo/norvo", "/opt/norvo", "direct"});
  ASSERT_TRUE(t.ok());
  EXPECT_EQ(text_of(*t), R"({"exe":"/opt/norvo/norvo","method":"direct","workingDir":"/opt/norvo"})");
  // C3 opens a two-byte sequence that never continues. A replaced character would make the path
  // name a different file, so here the whole conversion fails.
  auto bad = launch_target_to_json(LaunchTarget{std::string("/opt/\xC3"), "/opt", "direct"});
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().message, "path contains invalid UTF-8 characters");
}

}  // namespace
}  // namespace norvo::wire
