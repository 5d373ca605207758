// The standalone database through the commands: resolution, listing, loads, live opens and refresh.
#include <cstdlib>
#include <thread>

#include "command_support.hpp"
#include "norvo/core/p6_database.hpp"
#include "norvo/core/version_ref.hpp"
#include "p6db_fixture.hpp"

namespace norvo::commands {
namespace {

namespace fs = std::filesystem;
using testing::masked;

// Runs the P6 database commands against small SQLite files and bootstrap XML written under a
// temporary folder. The fixture points APPDATA there and builds the database from this script, and
// the tests steer path resolution through arguments, stored settings and the shared launch
// context. Those three outlive a single command, so the order of steps inside a test matters. The
// expected JSON depends on these rows: project 9 is a grouping node with flag 'N', 1 and 2 are
// ordinary projects, and 3 names project 1 in orig_proj_id, which makes it a baseline of ALPHA.
constexpr const char* kDb = R"sql(
CREATE TABLE PROJECT (proj_id INTEGER, proj_short_name TEXT, project_flag TEXT, orig_proj_id INTEGER,
  sum_base_proj_id INTEGER, last_recalc_date TEXT, plan_start_date TEXT, scd_end_date TEXT, strgy_priority_num);
CREATE TABLE PROJWBS (wbs_id INTEGER, parent_wbs_id INTEGER, proj_id INTEGER, proj_node_flag TEXT,
  wbs_short_name TEXT, wbs_name TEXT, seq_num INTEGER, status_code TEXT);
CREATE TABLE TASK (task_id INTEGER, proj_id INTEGER, wbs_id INTEGER, task_code TEXT, task_name TEXT);
INSERT INTO PROJECT VALUES (9, 'EPS', 'N', NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO PROJECT VALUES (1, 'ALPHA', 'Y', NULL, NULL, '2024-01-08 08:00', NULL, NULL, NULL);
INSERT INTO PROJECT VALUES (2, 'BETA', 'Y', NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO PROJWBS VALUES (90, NULL, 9, 'Y', 'EPS', 'Enterprise', 0, NULL);
INSERT INTO PROJWBS VALUES (10, 90, 1, 'Y', 'ALPHA', 'Alpha', 1, NULL);
INSERT INTO PROJWBS VALUES (20, 90, 2, 'Y', 'BETA', 'Beta', 2, NULL);
INSERT INTO TASK VALUES (100, 1, 10, 'A1', 'first');
INSERT INTO TASK VALUES (200, 2, 20, 'B1', 'other');
INSERT INTO PROJECT VALUES (3, 'ALPHA-BL', 'Y', 1, NULL, '2023-12-01 08:00', NULL, NULL, NULL);
INSERT INTO PROJWBS VALUES (30, NULL, 3, 'Y', 'ALPHA-BL', 'Alpha as planned', 0, NULL);
INSERT INTO TASK VALUES (300, 3, 30, 'A1', 'first');
)sql";

class P6DatabaseCommands : public testing::CommandTest {
 protected:
  // A failed assertion here stops the test body from running, so the tests can rely on db_ naming
  // a complete database.
  void SetUp() override {
    CommandTest::SetUp();
    // The values are copied into strings before the first setenv, because a later change to the
    // environment may invalidate the pointer getenv returned. A variable that was not set leaves
    // no entry in saved_.
    for (const char* k : {"APPDATA", "LOCALAPPDATA", "WINEPREFIX"})
      if (const char* v = std::getenv(k)) saved_.emplace_back(k, v);
    ::setenv("APPDATA", (dir_.path() / "Roaming").c_str(), 1);
    ::unsetenv("LOCALAPPDATA");
    db_ = (dir_.path() / "Plan.db").string();
    auto s = connectors::testing::make_db(db_, kDb);
    ASSERT_TRUE(s.ok()) << s.error().text();
  }
  // APPDATA is removed first and then restored from saved_, so a variable that did not exist
  // before the test does not exist after it either. Without this the next test in the process
  // would resolve paths inside a deleted folder.
  void TearDown() override {
    ::unsetenv("APPDATA");
    for (const auto& [k, v] : saved_) ::setenv(k.c_str(), v.c_str(), 1);
  }
  // Lays out the folder chain that the commands search under APPDATA, with the version as the last
  // folder name. That folder name is where "22.12" in p6Version comes from. The stream is a
  // temporary, so the file is flushed and closed before the next command reads it.
  void write_bootstrap(const std::string& version, const std::string& text) {
    const fs::path d = dir_.path() / "Roaming" / "Oracle" / "Primavera P6" / "P6 Professional" / version;
    fs::create_directories(d);
    std::ofstream(d / "PrmBootStrapV2.xml") << text;
  }
  // Name and value pairs taken in SetUp and written back in TearDown.
  std::vector<std::pair<std::string, std::string>> saved_;
  std::string db_;
};

// Checks which source wins when several could name the database: the path argument, the setting,
// the launch context, then the default alias of the bootstrap file.
TEST_F(P6DatabaseCommands, ResolutionRules) {
  const std::string nothing =
      "No P6 Professional Standalone (SQLite) database found in PrmBootStrapV2.xml. Set the database path on the "
      "Primavera P6 Connection page.";
  // At this point no bootstrap file exists, so the reply carries a reason and has no origin, alias
  // or p6Version key at all.
  EXPECT_EQ(ok("p6_live_source"), (Json{{"path", nullptr}, {"exists", false}, {"reason", nothing}}));
  EXPECT_EQ(ok("connection_status").is_object(), true);
  // DEF is the default but stands last, and FIRST is the first SQLite alias. An implementation
  // that simply took the first SQLite entry would answer /p/first.db and fail the default alias
  // case.
  write_bootstrap("22.12",
                  "<R><DataBaseAliases DefaultPMAlias='DEF'>"
                  "<Alias><Name>ORA</Name><Connection><DriverName>Oracle</DriverName></Connection></Alias>"
                  "<Alias><Name>FIRST</Name><Connection><DriverName>SQLite</DriverName><DataBase>/p/first.db</"
                  "DataBase></Connection></Alias>"
                  "<Alias><Name>DEF</Name><Connection><DriverName>SQLite</DriverName><DataBase>/p/def.db</DataBase></"
                  "Connection></Alias>"
                  "</DataBaseAliases></R>");
  // One row of the precedence table. A null want_path means the source was recognised but gives no
  // database that can be read, which is why origin is still checked for it.
  struct Case {
    const char* name;
    Json args;
    std::optional<std::string> settings_path;
    p6::LaunchContext launch;
    Json want_path;
    std::string origin;
  };
  p6::LaunchContext by_db;
  by_db.databaseName = db_;
  p6::LaunchContext by_alias;
  // Written in lower case on purpose for the check: the bootstrap file spells it FIRST, and the
  // reply returns the spelling of the file, so alias names match without regard to case.
  by_alias.aliasName = "first";
  p6::LaunchContext by_ora;
  by_ora.aliasName = "ora";
  // The first row sets all three higher sources at once, so it proves that the argument beats both
  // the setting and the launch database. The last row proves that an alias of another database
  // kind does not fall through to DEF: the path stays null instead of becoming /p/def.db.
  const std::vector<Case> cases{
      {"explicit", {{"path", "/x/any.db"}}, "/s/set.db", by_db, "/x/any.db", "explicit"},
      {"blank explicit falls to settings", {{"path", "  "}}, "/s/set.db", {}, "/s/set.db", "settings"},
      {"launch database", Json::object(), std::nullopt, by_db, db_, "p6-current-dbname"},
      {"launch alias", Json::object(), std::nullopt, by_alias, "/p/first.db", "launch-alias"},
      {"default alias", Json::object(), std::nullopt, {}, "/p/def.db", "default-alias"},
      {"launch alias without SQLite", Json::object(), std::nullopt, by_ora, nullptr, "launch-alias"},
  };
  Json sources = Json::array();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Settings and launch context persist between rows, so both are written anew each time.
    // Otherwise /s/set.db from the second row would still win in the launch database row.
    ok("settings_set", {{"settings", {{"p6", {{"dbPath", c.settings_path ? Json(*c.settings_path) : Json("")}}}}}});
    **service_->launch.lock() = c.launch;
    Json r = ok("p6_live_source", c.args);
    EXPECT_EQ(r["path"], c.want_path);
    EXPECT_EQ(r["origin"], c.origin);
    sources.push_back(r);
  }
  // The state left by the last row still holds, ORA in the launch context and no path in the
  // settings. A call without arguments therefore repeats that row's answer, and the array below
  // ends with two equal entries.
  Json ora = ok("p6_live_source");
  sources.push_back(ora);
  // form() shows the temporary folder as <dir>, which keeps the text stable between runs. Only
  // Plan.db was really created, so it is the one entry with exists true; an unreachable path is
  // still reported rather than dropped. The p6Version is filled just for entries that came from
  // the bootstrap file.
  EXPECT_EQ(
      form(sources),
      R"json([{"alias":null,"exists":false,"origin":"explicit","p6Version":null,"path":"/x/any.db"},)json"
      R"json({"alias":null,"exists":false,"origin":"settings","p6Version":null,"path":"/s/set.db"},{"alias":null,)json"
      R"json("exists":true,"origin":"p6-current-dbname","p6Version":null,"path":"<dir>/Plan.db"},)json"
      R"json({"alias":"FIRST","exists":false,"origin":"launch-alias","p6Version":"22.12","path":"/p/first.db"},)json"
      R"json({"alias":"DEF","exists":false,"origin":"default-alias","p6Version":"22.12","path":"/p/def.db"},)json"
      R"json({"alias":"ORA","exists":false,"origin":"launch-alias","p6Version":"22.12","path":null,)json"
      R"json("reason":"P6 alias 'ORA' is a enterprise-database connection; live loading supports P6 Professional Standalone (SQLite) only. Export XER from P6 instead."},)json"
      R"json({"alias":"ORA","exists":false,"origin":"launch-alias","p6Version":"22.12","path":null,)json"
      R"json("reason":"P6 alias 'ORA' is a enterprise-database connection; live loading supports P6 Professional Standalone (SQLite) only. Export XER from P6 instead."}])json");

  EXPECT_EQ(ora["reason"],
            "P6 alias 'ORA' is a enterprise-database connection; live loading supports P6 Professional "
            "Standalone (SQLite) only. Export XER from P6 instead.");
  // Opening needs a database and fails with the resolution's reason as its error, while the tree
  // command succeeds and hands the same reason over inside source with an empty node list. A
  // caller of the tree has to look at source to notice the problem.
  EXPECT_EQ(fails("p6_live_open", {{"projectId", 1}}), ora["reason"].get<std::string>());
  EXPECT_EQ(ok("p6_live_tree"), (Json{{"source", ora}, {"nodes", Json::array()}}));
}

// Follows one database through a plain load, a live open, an outside edit and a refresh. Dataset
// ids are handed out in sequence, so the copy gets 1 and the live dataset 2; an extra store
// anywhere in between would shift the expected numbers.
TEST_F(P6DatabaseCommands, ListLoadOpenRefresh) {
  // The order is by name, giving ids 1, 3, 2, and the name is that of the project's WBS node, not
  // the short name. Project 9 is left out because its flag is 'N', while the baseline project 3 is
  // listed here.
  EXPECT_EQ(ok("p6_db_projects", {{"path", db_}}),
            (Json{{{"id", 1}, {"name", "Alpha"}, {"shortName", "ALPHA"}},
                  {{"id", 3}, {"name", "Alpha as planned"}, {"shortName", "ALPHA-BL"}},
                  {{"id", 2}, {"name", "Beta"}, {"shortName", "BETA"}}}));
  // The id is sent as text. It is not converted to the number 1, so the request counts as having
  // selected nothing.
  EXPECT_EQ(fails("p6_db_load", {{"path", db_}, {"projectIds", {"1"}}}), "no projects selected");
  EXPECT_EQ(fails("p6_db_load", {{"projectIds", {1}}}), "missing argument 'path'");
  // Ids that name no project of the file store nothing, also beside one that does.
  const std::size_t stored = ok("list_datasets").size();
  // The missing id stands last in each list, which is what lets ids.back() build the expected
  // message. For [1, 99] the error names 99, and project 1 is not stored on its own.
  for (const Json& ids : {Json{99}, Json{1, 99}, Json{-1}})
    EXPECT_EQ(fails("p6_db_load", {{"path", db_}, {"projectIds", ids}}),
              "project " + std::to_string(ids.back().get<int64_t>()) + " was not found in " + db_)
        << ids.dump();
  EXPECT_EQ(ok("list_datasets").size(), stored);
  // Both projects go into a single dataset. The two activities are tasks 100 and 200; task 300
  // belongs to project 3, which was not asked for.
  Json copy = ok("p6_db_load", {{"path", db_}, {"projectIds", {2, 1}}});
  EXPECT_EQ(form(masked(copy, {"loadMs"})), R"json({"activities":2,"datasetId":1,"projects":2})json");
  EXPECT_EQ(copy["projects"], 2);
  EXPECT_EQ(copy["activities"], 2);
  // A dataset made by p6_db_load is a one-time copy. It keeps no link to the database, so it is
  // refused just like an imported file.
  EXPECT_EQ(fails("source_refresh", {{"datasetId", copy["datasetId"]}}),
            "this dataset is an imported file — re-import the file to update it");

  // Two first opens at once store one dataset.
  std::vector<Json> replies(4);
  std::vector<std::thread> threads;
  for (auto& r : replies) threads.emplace_back([&] { r = ok("p6_live_open", {{"path", db_}, {"projectId", 1}}); });
  for (auto& t : threads) t.join();
  // Reading the replies is sound only after all threads are joined. Which thread did the loading
  // is not fixed, so the checks count replies with cached false instead of expecting a particular
  // one.
  const Json id = replies[0]["datasetId"];
  for (const auto& r : replies) EXPECT_EQ(r["datasetId"], id);
  int fresh = 0;
  for (const auto& r : replies) fresh += r["cached"] == false;
  EXPECT_EQ(fresh, 1);
  for (const auto& r : replies)
    if (r["cached"] == false) {
      // The database holds just PROJECT, PROJWBS and TASK. The other tables turn into warnings and
      // do not stop the load, and the calendar warning counts the one activity of project 1.
      EXPECT_EQ(
          form(masked(r, {"loadMs"})),
          R"json({"activities":1,"cached":false,"datasetId":2,"loadMs":"<varies>","projectId":1,"refreshed":false,)json"
          R"json("warnings":["decoded as sqlite","table CALENDAR not present in database",)json"
          R"json("table TASKPRED not present in database","table RSRC not present in database",)json"
          R"json("table RSRCRATE not present in database","table TASKRSRC not present in database",)json"
          R"json("table ACTVTYPE not present in database","table ACTVCODE not present in database",)json"
          R"json("table TASKACTV not present in database","table UDFTYPE not present in database",)json"
          R"json("table UDFVALUE not present in database","table PROJCOST not present in database",)json"
          R"json("1 activities reference a calendar that is not in the file",)json"
          R"json("Loaded read-only from a P6 Professional Standalone database (experimental connector)"]})json");
    }
  Json listed = ok("list_datasets");
  // Only a live dataset has a text sourceKey. Two datasets exist now, the copy and the live one,
  // so a count of 1 also shows that the four parallel opens did not leave further live entries
  // behind.
  int with_key = 0;
  for (const auto& d : listed) with_key += d["sourceKey"].is_string();
  EXPECT_EQ(with_key, 1);

  // A cached answer has just these four keys. Activities, warnings and loadMs come with a real
  // load, so callers must not expect them here.
  Json again = ok("p6_live_open", {{"path", db_}, {"projectId", 1}});
  EXPECT_EQ(again, (Json{{"cached", true}, {"datasetId", id}, {"projectId", 1}, {"refreshed", false}}));
  // The path keeps its letter case: another spelling is another file on this system.
  EXPECT_NE(fails("p6_live_open", {{"path", (dir_.path() / "plan.db").string()}, {"projectId", 1}}), "");

  {
    // The new task is written through a separate connection, as another program would do it. The
    // block ends that connection's lifetime before the refresh reads the file again.
    auto w = base::Db::open(db_, SQLITE_OPEN_READWRITE);
    ASSERT_TRUE(w.ok());
    ASSERT_TRUE(w->exec("INSERT INTO TASK VALUES (101, 1, 10, 'A2', 'second')").ok());
  }
  // A refresh replaces the content under the same dataset id, so references held elsewhere stay
  // valid. The count rises from 1 to 2 with task 101, and cached is false because the file was
  // read again.
  Json refreshed = ok("source_refresh", {{"datasetId", id}});
  EXPECT_EQ(refreshed["datasetId"], id);
  EXPECT_EQ(refreshed["refreshed"], true);
  EXPECT_EQ(refreshed["cached"], false);
  EXPECT_EQ(refreshed["activities"], 2);
  EXPECT_EQ(refreshed["warnings"].back(),
            "Loaded read-only from a P6 Professional Standalone database (experimental connector)");
  // With project 1 already open from this file, an unknown project still fails by name instead of
  // getting the cached dataset.
  EXPECT_EQ(fails("p6_live_open", {{"path", db_}, {"projectId", 77}}), "project 77 was not found in " + db_);
  EXPECT_EQ(fails("source_refresh", {{"datasetId", 9999}}), "dataset 9999 not found");

  EXPECT_EQ(
      form(masked(refreshed, {"loadMs"})),
      R"json({"activities":2,"cached":false,"datasetId":2,"loadMs":"<varies>","projectId":1,"refreshed":true,)json"
      R"json("warnings":["decoded as sqlite","table CALENDAR not present in database",)json"
      R"json("table TASKPRED not present in database","table RSRC not present in database",)json"
      R"json("table RSRCRATE not present in database","table TASKRSRC not present in database",)json"
      R"json("table ACTVTYPE not present in database","table ACTVCODE not present in database",)json"
      R"json("table TASKACTV not present in database","table UDFTYPE not present in database",)json"
      R"json("table UDFVALUE not present in database","table PROJCOST not present in database",)json"
      R"json("2 activities reference a calendar that is not in the file",)json"
      R"json("Loaded read-only from a P6 Professional Standalone database (experimental connector)"]})json");
  // The tree is read from the database and not from the stored datasets. Nodes follow seq 0, 1, 2,
  // project 9 becomes kind "eps", and ALPHA counts 2 activities because of the inserted task.
  // Baseline project 3 is absent, unlike in p6_db_projects.
  Json tree = ok("p6_live_tree", {{"path", db_}});
  EXPECT_EQ(
      form(masked(tree, {"loadedAt", "elapsedMs"})),
      R"json({"elapsedMs":"<varies>","loaded":{"1":{"datasetId":2,"loadedAt":"<varies>"}},)json"
      R"json("nodes":[{"activities":0,"code":"EPS","dataDate":null,"finish":null,"kind":"eps",)json"
      R"json("name":"Enterprise","parentWbsId":null,"projectId":9,"seq":0,"start":null,"status":null,)json"
      R"json("strategicPriority":null,"wbsId":90},{"activities":2,"code":"ALPHA","dataDate":"2024-01-08 08:00",)json"
      R"json("finish":null,"kind":"project","name":"Alpha","parentWbsId":90,"projectId":1,"seq":1,"start":null,)json"
      R"json("status":null,"strategicPriority":null,"wbsId":10},{"activities":1,"code":"BETA","dataDate":null,)json"
      R"json("finish":null,"kind":"project","name":"Beta","parentWbsId":90,"projectId":2,"seq":2,"start":null,)json"
      R"json("status":null,"strategicPriority":null,"wbsId":20}],"openInP6":[],"selectedInP6":null,)json"
      R"json("source":{"alias":null,"exists":true,"origin":"explicit","p6Version":null,"path":"<dir>/Plan.db"}})json");

  EXPECT_EQ(tree["nodes"].size(), 3u);
  // The loaded map is keyed by project id as text. Dataset 1 holds projects 1 and 2 as well, but
  // being a plain copy it adds nothing: key "1" points to the live dataset and there is no key
  // "2".
  EXPECT_EQ(tree["loaded"]["1"]["datasetId"], id);
  EXPECT_EQ(tree["loaded"].size(), 1u);
  EXPECT_TRUE(tree["loaded"]["1"]["loadedAt"].is_string());
  EXPECT_EQ(tree["openInP6"], Json::array());
  EXPECT_TRUE(tree["selectedInP6"].is_null());
  EXPECT_EQ(tree["source"]["origin"], "explicit");
}

// Takes the status through three states: no P6 folders, a launch with a SQLite alias, and a launch
// with an enterprise alias while the settings name a database.
TEST_F(P6DatabaseCommands, ConnectionStatus) {
  // Must run before write_bootstrap, since the folder APPDATA points to does not exist yet. With
  // no installation the status falls back to file import as its method.
  Json bare = ok("connection_status");
  EXPECT_EQ(bare["diagnostics"], (Json{{{"level", "warning"},
                                        {"message",
                                         "No P6 Professional settings folders found under "
                                         "%APPDATA%\\Oracle\\Primavera P6\\P6 Professional."}}}));
  EXPECT_EQ(bare["installations"], Json::array());
  EXPECT_EQ(bare["integrationMethod"], "XER / XML file import");

  // Neither alias is marked as default, and no Primavera.Config.xml is written beside the file.
  // The second point produces both the entry in problems and the diagnostic that repeats it with
  // the version in front.
  write_bootstrap("23.12",
                  "<R><DataBaseAliases><Alias><Name>PLAN</Name><Connection><DriverName>SQLite</DriverName>"
                  "<DataBase>/gone/plan.db</DataBase></Connection></Alias>"
                  "<Alias><Name>ORA</Name><Connection><DriverName>Oracle</DriverName></Connection></Alias>"
                  "</DataBaseAliases></R>");
  p6::LaunchContext launch;
  launch.launchedFromP6 = true;
  // Matches the alias PLAN despite the different case, while databaseAlias in the reply keeps the
  // launch spelling "plan".
  launch.aliasName = "plan";
  **service_->launch.lock() = launch;
  Json s = ok("connection_status");
  // The user name depends on the machine and is masked. The database file does not exist, yet
  // standaloneDbPath reports it: the status describes the configuration and does not require that
  // the file can be opened.
  EXPECT_EQ(
      form(masked(s, {"currentUser"})),
      R"json({"currentProjects":{"codes":[],"ids":[],"selected":null},"currentUser":"<varies>",)json"
      R"json("databaseAlias":"plan","databaseName":null,"databaseType":"standalone-sqlite",)json"
      R"json("diagnostics":[{"level":"warning",)json"
      R"json("message":"P6 23.12: Primavera.Config.xml not found — start P6 Professional once so it creates the file"}],)json"
      R"json("eppm":{"connected":false},"installations":[{"aliases":[{"alias":"PLAN","driver":"SQLite",)json"
      R"json("isDefault":false,"kind":"standalone-sqlite","sqlitePath":"/gone/plan.db"},{"alias":"ORA",)json"
      R"json("driver":"Oracle","isDefault":false,"kind":"enterprise-database","sqlitePath":null}],)json"
      R"json("bootstrapFile":"<dir>/Roaming/Oracle/Primavera P6/P6 Professional/23.12/PrmBootStrapV2.xml",)json"
      R"json("configExists":false,)json"
      R"json("configFile":"<dir>/Roaming/Oracle/Primavera P6/P6 Professional/23.12/Primavera.Config.xml",)json"
      R"json("norvoEntries":[],)json"
      R"json("problems":["Primavera.Config.xml not found — start P6 Professional once so it creates the file"],)json"
      R"json("sections":[],"settingsDir":"<dir>/Roaming/Oracle/Primavera P6/P6 Professional/23.12",)json"
      R"json("version":"23.12"}],"integrationMethod":"P6 Standalone database (live, read-only)",)json"
      R"json("javaApi":{"connected":false},"lastSuccessfulSync":null,"launch":{"aliasName":"plan",)json"
      R"json("callingApp":null,"country":null,"databaseName":null,"discardedSecretParameter":false,)json"
      R"json("language":null,"launchedFromP6":true,"module":null,"openFile":null,"projectCodes":[],)json"
      R"json("projectIds":[],"runDir":null,"selectedBaselineId":null,"selectedProjectId":null,"tempDir":null,)json"
      R"json("unknownArgs":[],"unresolvedTokens":[],"user":null},"methods":[{"id":"xer","name":"XER file import",)json"
      R"json("note":"Works for every deployment; export from P6 (File → Export) or open any .xer.",)json"
      R"json("status":"available"},{"id":"p6-sqlite","name":"P6 Professional Standalone (SQLite)",)json"
      R"json("note":"Read-only direct read of the local standalone database. Experimental: verify against a P6 export first.",)json"
      R"json("status":"available"},{"id":"eppm-rest","name":"P6 EPPM REST API",)json"
      R"json("note":"Sign in to the P6 web tier (user name + password,)json"
      R"json( or an OAuth token). Respects P6 security; read-only GETs. The password is used once and never stored.",)json"
      R"json("status":"available"},{"id":"p6xml","name":"P6 XML import",)json"
      R"json("note":"Import a P6 XML export (File → Export → Primavera PM XML) with Import XER / XML or drag and drop.",)json"
      R"json("status":"available"},{"id":"integration-api","name":"P6 Integration API (Java)",)json"
      R"json("note":"For sites with the P6 Integration API installed (local or remote mode). Norvo runs its own read-only bridge with Java; no compiling needed.",)json"
      R"json("status":"beta"},{"id":"enterprise-db","name":"Direct enterprise database read",)json"
      R"json("note":"Bypasses P6 application security; not used by design.","status":"not-supported"}],)json"
      R"json("p6Versions":["23.12"],"standaloneDbPath":"/gone/plan.db","state":"launched-from-p6"})json");
  EXPECT_EQ(s["p6Versions"], Json{"23.12"});
  EXPECT_EQ(s["databaseType"], "standalone-sqlite");
  EXPECT_EQ(s["standaloneDbPath"], "/gone/plan.db");
  EXPECT_EQ(s["methods"][1]["status"], "available");
  EXPECT_EQ(s["diagnostics"], (Json{{{"level", "warning"},
                                     {"message",
                                      "P6 23.12: Primavera.Config.xml not found — start P6 Professional "
                                      "once so it creates the file"}}}));
  EXPECT_EQ(s["installations"][0]["aliases"].size(), 2u);

  // The alias and the path now come from different sources. databaseType follows the launch alias,
  // while standaloneDbPath follows the setting, and having such a path is enough to keep the live,
  // read-only method.
  launch.aliasName = "ORA";
  **service_->launch.lock() = launch;
  ok("settings_set", {{"settings", {{"p6", {{"dbPath", db_}}}}}});
  Json ora = ok("connection_status");
  // The same status but for the alias, its kind and the database path the settings name.
  Json expected = s;
  // Starting from the earlier reply and changing four values proves that nothing else moved,
  // including diagnostics and installations.
  expected["databaseAlias"] = "ORA";
  expected["databaseType"] = "enterprise-database";
  expected["launch"]["aliasName"] = "ORA";
  expected["standaloneDbPath"] = db_;
  EXPECT_EQ(ora, expected);
  EXPECT_EQ(ora["databaseType"], "enterprise-database");
  EXPECT_EQ(ora["standaloneDbPath"], db_);
  EXPECT_EQ(ora["integrationMethod"], "P6 Standalone database (live, read-only)");
}

// Takes a baseline kept as a project of its own in the database from being listed, through import,
// to being loaded by reference. The file import comes first and serves as the counterexample
// without a database behind it.
TEST_F(P6DatabaseCommands, BaselineImportAndVersions) {
  const int64_t xer = import_two_projects();
  EXPECT_EQ(fails("baseline_import_p6", {{"datasetId", xer}, {"projectId", 1}, {"baselineProjectId", 3}}),
            "P6 baselines can only be read for projects opened live from a P6 database");
  Json v0 = ok("versions", {{"datasetId", xer}, {"projectId", 1}});
  EXPECT_EQ(v0["p6Baselines"], Json::array());
  EXPECT_EQ(v0["p6Note"],
            "P6 baselines are listed for projects opened live from a P6 database. For XER files, import "
            "the baseline XER or create a Norvo baseline.");

  // The imported file already took dataset id 1, so the live one is 2 and the reference expected
  // below reads p6b:2:1:3.
  const Json live = ok("p6_live_open", {{"path", db_}, {"projectId", 1}})["datasetId"];
  Json v1 = ok("versions", {{"datasetId", live}, {"projectId", 1}});
  EXPECT_TRUE(v1["p6Note"].is_null());
  ASSERT_EQ(v1["p6Baselines"].size(), 1u);
  // The parts are the live dataset, the project and the baseline project. The baseline is found
  // through orig_proj_id, where project 3 names project 1, and it is listed with its figures
  // before anything is imported.
  EXPECT_EQ(v1["p6Baselines"][0]["ref"], "p6b:" + std::to_string(live.get<int64_t>()) + ":1:3");
  EXPECT_EQ(v1["p6Baselines"][0]["imported"], false);
  EXPECT_EQ(form(v1["p6Baselines"]),
            R"json([{"baseline":{"activities":1,"baselineType":null,"dataDate":"2023-12-01 08:00","finish":null,)json"
            R"json("isProjectBaseline":false,"name":"Alpha as planned","projectId":3,"shortName":"ALPHA-BL"},)json"
            R"json("imported":false,"ref":"p6b:2:1:3"}])json");

  EXPECT_EQ(fails("baseline_import_p6", {{"datasetId", live}, {"projectId", 1}, {"baselineProjectId", 99}}),
            "project 99 was not found in " + db_);
  // Importing twice must give the same dataset id, 3, and not a second copy. The single entry in
  // baselines further down confirms it from the other side.
  Json first = ok("baseline_import_p6", {{"datasetId", live}, {"projectId", 1}, {"baselineProjectId", 3}});
  Json second = ok("baseline_import_p6", {{"datasetId", live}, {"projectId", 1}, {"baselineProjectId", 3}});
  EXPECT_EQ(first, second);
  EXPECT_EQ(form(first), R"json({"datasetId":3,"projectId":3})json");

  EXPECT_EQ(first["projectId"], 3);
  // Its "p6b:" version reference loads the imported baseline project.
  auto loaded = core::load_with_baseline_ref(*service_, "p6b:" + std::to_string(live.get<int64_t>()) + ":1:3");
  // An assertion that ends the test, because the lines after it dereference the result. The
  // reference still names live dataset 2, but what it yields is the separately stored schedule
  // with project 3 alone.
  ASSERT_TRUE(loaded.ok()) << loaded.error().text();
  EXPECT_EQ(loaded->project_id, 3);
  ASSERT_EQ(loaded->schedule->projects.size(), 1u);
  EXPECT_EQ(loaded->schedule->projects[0].id, 3);
  // The same listing as before the import, now with imported true, and the project also appears
  // among the stored baselines. Its label is built from the short name and id, giving "ALPHA-BL
  // (3)".
  Json v2 = ok("versions", {{"datasetId", live}, {"projectId", 1}});
  EXPECT_EQ(v2["p6Baselines"][0]["imported"], true);
  ASSERT_EQ(v2["baselines"].size(), 1u);
  EXPECT_EQ(v2["baselines"][0]["baseline"]["name"], "Alpha as planned");
  EXPECT_EQ(v2["baselines"][0]["baseline"]["origin"], "p6-baseline");
  EXPECT_EQ(v2["baselines"][0]["baseline"]["sourceLabel"], "P6 baseline project ALPHA-BL (3)");
}

}  // namespace
}  // namespace norvo::commands
