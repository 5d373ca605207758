// The Integration API commands through the command entry, with the real bridge on the real JVM against
// the stand-in P6 library.
#include <signal.h>

#include "bridge_support.hpp"
#include "command_support.hpp"
#include "norvo/connectors/javaapi_bridge.hpp"
#include "norvo/core/javaapi_live.hpp"
#include "norvo/core/settings.hpp"

namespace norvo::commands {
namespace {

namespace fs = std::filesystem;

// Looks past the commands at what the service itself holds. Each helper takes its lock in a local
// and drops it on return, so a command that needs the same lock can follow at once.
class JavaApiCommands : public testing::CommandTest {
 protected:
  // The password is left out because it travels beside the config. The object is later compared
  // whole with the saved set-up, nulls included, so a key added here has to come back from saving
  // unchanged.
  Json config(const fs::path& home) const {
    return Json{{"home", home.string()},
                {"java", connectors::testing::real_java()},
                {"username", "planner"},
                {"database", nullptr},
                {"rmiUrl", nullptr}};
  }
  // A failed read and an absent document both come back as a null Json, on which contains() is
  // simply false.
  Json stored_settings() {
    auto store = service_->store.lock();
    auto doc = core::store_setting_get(**store, "app");
    return doc && *doc ? **doc : Json();
  }
  // The pid is a copy, so it can still be probed after the bridge it named has been replaced.
  pid_t bridge_pid() {
    auto slot = service_->bridge.lock();
    return **slot ? (**slot)->pid : -1;
  }
};

TEST_F(JavaApiCommands, WithoutASessionEachCommandSaysSo) {
  EXPECT_EQ(ok("java_status"), Json({{"connected", false}}));
  EXPECT_EQ(ok("java_disconnect"), Json({{"connected", false}}));
  EXPECT_EQ(fails("java_projects"), "not signed in through the P6 Integration API");
  EXPECT_EQ(fails("java_open", {{"projectObjectId", 10}}),
            "not signed in through the P6 Integration API \u2014 sign in on the Primavera P6 Connection page");
  // The argument is checked before the session: there is no session here either, yet the missing
  // argument is what gets reported.
  EXPECT_EQ(fails("java_open"), "missing argument 'projectObjectId'");
  // A user name of one space counts as empty, and it is reported ahead of the empty home folder.
  EXPECT_EQ(fails("java_connect", {{"config", {{"home", ""}, {"username", " "}}}}), "enter a P6 user name");
  auto refresh = core::refresh_java_source(*service_, "javaapi:pmdb|10", 10);
  ASSERT_FALSE(refresh.ok());
  EXPECT_EQ(refresh.error().text(),
            "sign in through the P6 Integration API on the Primavera P6 Connection page to refresh this project");
  // Nothing saved: the empty set-up is checked, and its missing folder is a problem, not a failure.
  const Json detect = ok("java_detect");
  EXPECT_EQ(detect["problems"][0], "Choose the P6 Integration API install folder.");
  EXPECT_EQ(ok("connection_status")["javaApi"], Json({{"connected", false}}));
}

TEST_F(JavaApiCommands, ConnectListOpenRefreshAndLoseTheBridge) {
  if (connectors::testing::real_java().empty()) GTEST_SKIP() << "no JDK was found at build time";
  const fs::path home = connectors::testing::standin_copy(dir_.path(), "");

  // A wrong password: the sign-in error, no session, nothing saved.
  EXPECT_EQ(fails("java_connect", {{"config", config(home)}, {"password", "wrong"}}),
            "P6 sign-in failed: ServerException: invalid user name or password");
  EXPECT_EQ(ok("java_status"), Json({{"connected", false}}));
  // The config came with the failed call, so this shows that saving waits for a successful
  // sign-in.
  EXPECT_FALSE(stored_settings().contains("p6"));

  const Json status = ok("java_connect", {{"config", config(home)}, {"password", "s3cret"}});
  EXPECT_EQ(status["connected"], true);
  EXPECT_EQ(status["database"], "PMDB");
  EXPECT_EQ(status["username"], "planner");
  EXPECT_EQ(testing::masked(status, {"connectedAt"}).dump(),
            R"json({"connected":true,"connectedAt":"<varies>","database":"PMDB","username":"planner"})json");
  const Json saved = stored_settings()["p6"]["javaApi"];
  // Saved as given, not as resolved: the status names database PMDB, while the saved database
  // stays null.
  EXPECT_EQ(saved, config(home));
  // Searching the dump of the whole document finds the password under whatever key it might have
  // been stored.
  EXPECT_EQ(stored_settings().dump().find("s3cret"), std::string::npos);
  EXPECT_EQ(ok("java_detect")["libDir"], (home / "lib").string());  // the saved set-up
  EXPECT_EQ(ok("connection_status")["javaApi"]["connected"], true);

  const Json listed = ok("java_projects");
  EXPECT_EQ(listed["projects"].size(), 2u);
  EXPECT_EQ(listed["loaded"], Json::object());
  // The second ObjectId, 3000000000, is above the 32-bit signed limit of 2147483647 and must come
  // through whole. That project also has no ParentEPSName or Status, and the keys are left out
  // instead of being null.
  EXPECT_EQ(listed.dump(),
            R"json({"loaded":{},"projects":[{"DataDate":"2025-01-06T08:00:00","Id":"PLANT","Name":"Plant",)json"
            R"json("ObjectId":10,"ParentEPSName":"Sites","Status":"Active"},{"DataDate":"2025-01-06T08:00:00",)json"
            R"json("Id":"BIG","Name":"Large ids","ObjectId":3000000000}]})json");

  const Json opened = ok("java_open", {{"projectObjectId", 10}});
  EXPECT_EQ(opened["cached"], false);
  EXPECT_EQ(opened["refreshed"], false);
  EXPECT_EQ(opened["activities"], 3);
  EXPECT_EQ(opened["relationships"], 2);
  EXPECT_EQ(opened["projectId"], 10);
  const int64_t id = opened["datasetId"];
  const auto datasets = core::testing::stored_datasets(*service_);
  ASSERT_EQ(datasets.size(), 1u);
  EXPECT_EQ(datasets[0].name, "P6 API \u00b7 PLANT");
  EXPECT_EQ(datasets[0].source_kind, "javaapi");
  // The key joins the lower-cased database name and the object id with a bar. A refresh compares
  // the database part with the session, which is why "javaapi:other|10" is refused further down.
  EXPECT_EQ(datasets[0].source_key, "javaapi:pmdb|10");
  // Keyed as the project's XER or P6 XML export is.
  EXPECT_EQ(ok("versions", {{"datasetId", id}, {"projectId", 10}})["projectKey"], "guid:L56sQzMw10CHnm54Jbc87A");

  // Comparing the whole object also shows that a cached answer carries no activity or relationship
  // counts.
  EXPECT_EQ(ok("java_open", {{"projectObjectId", 10}}),
            Json({{"cached", true}, {"datasetId", id}, {"projectId", 10}, {"refreshed", false}}));
  const Json refreshed = ok("java_open", {{"projectObjectId", 10}, {"refresh", true}});
  // A refresh keeps the dataset id, so whatever refers to the dataset still finds it.
  EXPECT_EQ(refreshed["datasetId"], id);
  EXPECT_EQ(refreshed["refreshed"], true);
  const Json again = ok("source_refresh", {{"datasetId", id}});
  EXPECT_EQ(again["datasetId"], id);
  EXPECT_EQ(again["refreshed"], true);
  auto elsewhere = core::refresh_java_source(*service_, "javaapi:other|10", 10);
  ASSERT_FALSE(elsewhere.ok());
  EXPECT_EQ(elsewhere.error().text(),
            "this project came from a different P6 database than the one you are signed in to");
  EXPECT_EQ(ok("java_projects")["loaded"]["10"]["datasetId"], id);
  EXPECT_NE(fails("java_open", {{"projectObjectId", 11}}).find("was not found"), std::string::npos);

  // A second connect replaces the bridge.
  const pid_t first = bridge_pid();
  ok("java_connect", {{"config", config(home)}, {"password", "s3cret"}});
  EXPECT_NE(bridge_pid(), first);
  // Signal 0 delivers nothing and only asks whether the process exists. An unreaped child would
  // still count as existing, so the old bridge must have been waited for as well as ended.
  EXPECT_NE(::kill(first, 0), 0);

  // A bridge ended from outside is noticed by the status.
  ::kill(bridge_pid(), SIGKILL);
  // The death is noticed with some delay, so this polls up to 100 times, 20 ms apart. Reaching the
  // limit is silent here; the next check reports it.
  for (int i = 0; i < 100 && ok("java_status")["connected"] == true; ++i) usleep(20'000);
  EXPECT_EQ(ok("java_status"), Json({{"connected", false}}));
  EXPECT_EQ(fails("java_projects"), "not signed in through the P6 Integration API");

  // A failed connect leaves the slot empty and the saved set-up as it was.
  ok("java_connect", {{"config", config(home)}, {"password", "s3cret"}});
  EXPECT_NE(fails("java_connect", {{"config", config(home)}, {"password", "bad"}}).find("P6 sign-in failed"),
            std::string::npos);
  // The earlier session was working until this attempt, so a failed connect also costs the session
  // it was meant to replace.
  EXPECT_EQ(ok("java_status"), Json({{"connected", false}}));
  EXPECT_EQ(stored_settings()["p6"]["javaApi"], saved);
  ok("java_connect", {{"config", config(home)}, {"password", "s3cret"}});
  EXPECT_EQ(ok("java_disconnect"), Json({{"connected", false}}));
}

}  // namespace
}  // namespace norvo::commands
