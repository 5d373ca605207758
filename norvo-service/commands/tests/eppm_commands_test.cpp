/*
 * Tests signing in to P6 EPPM, listing and opening projects, refreshing and signing out, against a
 * fake server that records the requests it receives. The commands talk to that server over its
 * URL, and the tests check both the JSON answers and which requests were sent. Clearing the record
 * just before a step is what ties the later request counts to that step. The secret travels beside
 * the config, and the saved settings are searched to show that it was not stored.
 */
#include <atomic>
#include <future>

#include "command_support.hpp"
#include "fake_eppm_server.hpp"
#include "norvo/core/settings.hpp"

namespace norvo::commands {
namespace {

using norvo::testing::FakeEppmServer;
using norvo::testing::SeenRequest;

// Adds a fake EPPM server to the command fixture. It answers with the small sample project until a
// test sets another answer.
class EppmCommandTest : public testing::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    server_.set_answer(
        [](const SeenRequest& r, httplib::Response& res) { norvo::testing::small_project_answer(r, res); });
  }
  // Leaves out the secret, which a test passes next to the config. Tests change single members of
  // the returned object to get another database or sign-in method.
  Json config(const std::string& user = "planner") const {
    return {{"url", server_.url()}, {"database", "PMDB"}, {"username", user}, {"auth", "basic"}};
  }
  // Reads the stored "app" settings directly, not through a command. The store lock ends with the
  // function, so the next command can take it. The result is empty when reading fails or nothing
  // was saved.
  std::string saved_settings() {
    auto store = service_->store.lock();
    auto saved = core::store_setting_get(**store, "app");
    return saved && *saved ? (*saved)->dump() : std::string();
  }
  // Counts recorded requests by the end of their path, such as "/logout", since the last clear()
  // of the server.
  size_t count(std::string_view suffix) {
    size_t n = 0;
    for (const SeenRequest& r : server_.requests()) n += r.path.ends_with(suffix) ? 1 : 0;
    return n;
  }
  FakeEppmServer server_;
};

TEST_F(EppmCommandTest, ConnectStatusProjectsOpenAndDisconnect) {
  EXPECT_EQ(ok("eppm_status"), Json({{"connected", false}}));
  // Without a server address there is nothing to sign in to; nothing is sent.
  for (const Json& args : {Json::object(), Json{{"config", Json::object()}}, Json{{"config", Json::array()}},
                           Json{{"config", {{"username", "planner"}}}, {"secret", "pw"}}})
    EXPECT_EQ(fails("eppm_connect", args), "missing field `url`") << args.dump();
  // The refused calls must fail before any request goes out.
  EXPECT_TRUE(server_.requests().empty());
  EXPECT_EQ(fails("eppm_projects"), "not signed in to P6 EPPM");
  EXPECT_EQ(fails("eppm_open", {{"projectObjectId", 77}}),
            "not signed in to P6 EPPM \u2014 sign in on the Primavera P6 Connection page");

  Json status = ok("eppm_connect", {{"config", config()}, {"secret", "hunter2-secret"}});
  EXPECT_EQ(status["connected"], true);
  EXPECT_EQ(status["url"], server_.url());
  EXPECT_EQ(status["database"], "PMDB");
  EXPECT_EQ(status["username"], "planner");
  EXPECT_EQ(ok("eppm_status"), status);
  EXPECT_EQ(ok("connection_status")["eppm"], status);
  // The URL and the time differ from run to run, so they are masked. Comparing the dumped text
  // then pins the exact set of members.
  EXPECT_EQ(
      testing::masked(status, {"url", "connectedAt"}).dump(),
      R"json({"connected":true,"connectedAt":"<varies>","database":"PMDB","url":"<varies>","username":"planner"})json");
  const std::string settings = saved_settings();
  EXPECT_NE(settings.find(R"("eppm":{"auth":"basic","database":"PMDB","url":")" + server_.url()), std::string::npos)
      << settings;
  EXPECT_EQ(settings.find("hunter2"), std::string::npos);
  EXPECT_EQ(settings.find("aHVudGVy"), std::string::npos);  // nor its Base64 form

  Json projects = ok("eppm_projects");
  ASSERT_EQ(projects["projects"].size(), 2u);
  // The object id is the number eppm_open takes; the other fields are texts.
  EXPECT_TRUE(projects["projects"][0]["ObjectId"].is_number_integer()) << projects.dump();
  EXPECT_TRUE(projects["projects"][0]["Id"].is_string()) << projects.dump();
  // Nothing has been opened yet. After eppm_open, the same member maps the object id to its
  // dataset.
  EXPECT_EQ(projects["loaded"], Json::object());
  EXPECT_EQ(
      projects.dump(),
      R"json({"loaded":{},"projects":[{"Id":"P-77","Name":"Plant","ObjectId":77},{"Id":"P-78","Name":"Other",)json"
      R"json("ObjectId":78}]})json");

  Json opened = ok("eppm_open", {{"projectObjectId", 77}});
  // Only the load time is masked, so the order and wording of the warnings are fixed as well.
  EXPECT_EQ(
      testing::masked(opened, {"loadMs"}).dump(),
      R"json({"activities":2,"cached":false,"datasetId":1,"loadMs":"<varies>","projectId":77,"refreshed":false,)json"
      R"json("relationships":1,"warnings":["read from P6 EPPM REST API",)json"
      R"json("calendar work weeks and holidays are not exposed as fields by the P6 REST API; Mon–Fri at each calendar's hours/day is assumed — compare dates with P6",)json"
      R"json("1 calendar(s) came without a work week; Mon–Fri at the calendar's hours/day was assumed",)json"
      R"json("calendar 'Standard': calendar has no DaysOfWeek section",)json"
      R"json("calendar 'Standard': no usable work week — assumed Mon–Fri 8h/day"]})json");
  EXPECT_EQ(opened["cached"], false);
  EXPECT_EQ(opened["refreshed"], false);
  EXPECT_EQ(opened["activities"], 2);
  EXPECT_EQ(opened["relationships"], 1);
  EXPECT_EQ(opened["projectId"], 77);
  const int64_t id = opened["datasetId"];
  Json list = ok("list_datasets");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["name"], "EPPM \u00b7 P-77");
  // The source key is made of the server URL, the database in lower case and the object id, so
  // PMDB and project 77 give "eppm:<url>|pmdb|77".
  EXPECT_EQ(list[0]["sourceKey"], "eppm:" + server_.url() + "|pmdb|77");
  // Keyed as the project's XER or P6 XML export is.
  EXPECT_EQ(ok("versions", {{"datasetId", id}, {"projectId", 77}})["projectKey"], "guid:L56sQzMw10CHnm54Jbc87A");

  // Reused without a request; refreshed in place on request and by source_refresh.
  server_.clear();
  // The reused answer has just these four members: without a load there are no counts, warnings or
  // loadMs.
  EXPECT_EQ(ok("eppm_open", {{"projectObjectId", 77}}),
            Json({{"cached", true}, {"datasetId", id}, {"projectId", 77}, {"refreshed", false}}));
  EXPECT_TRUE(server_.requests().empty());
  Json refreshed = ok("eppm_open", {{"projectObjectId", 77}, {"refresh", true}});
  EXPECT_EQ(refreshed["refreshed"], true);
  // A refresh keeps the dataset id, so whatever refers to the dataset stays valid.
  EXPECT_EQ(refreshed["datasetId"], id);
  EXPECT_EQ(ok("source_refresh", {{"datasetId", id}})["refreshed"], true);
  // The key in loaded is the object id as text, although eppm_open takes it as a number.
  EXPECT_EQ(ok("eppm_projects")["loaded"]["77"]["datasetId"], id);

  // Signing in to another database: its refresh is refused without reading.
  Json other = config();
  other["database"] = "OTHER";
  ok("eppm_connect", {{"config", other}, {"secret", "pw"}});
  // Cleared after the sign-in, so that the empty record below speaks only of the refused refresh.
  server_.clear();
  EXPECT_EQ(fails("source_refresh", {{"datasetId", id}}),
            "this project came from a different EPPM server or database than the one you are signed in to");
  EXPECT_TRUE(server_.requests().empty());

  EXPECT_EQ(ok("eppm_disconnect"), Json({{"connected", false}}));
  // Requests of the earlier sign-in were cleared above, so this one logout belongs to the
  // disconnect.
  EXPECT_EQ(count("/logout"), 1u);
  EXPECT_EQ(fails("source_refresh", {{"datasetId", id}}),
            "sign in to P6 EPPM on the Primavera P6 Connection page to refresh this project");
  EXPECT_EQ(fails("eppm_open", {{"projectObjectId", 77}}),
            "not signed in to P6 EPPM \u2014 sign in on the Primavera P6 Connection page");
  server_.clear();
  EXPECT_EQ(ok("eppm_disconnect"), Json({{"connected", false}}));
  // With no session left, a second disconnect gives the same answer and sends nothing.
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(EppmCommandTest, ReconnectSignsTheOldSessionOutAndAFailureChangesNothing) {
  Json first = ok("eppm_connect", {{"config", config("first")}, {"secret", "pw"}});
  const std::string settings = saved_settings();

  // Only the login is answered with 401, so the failure comes from the sign-in itself.
  server_.set_answer([](const SeenRequest& r, httplib::Response& res) {
    if (r.path.ends_with("/login")) res.status = 401;
  });
  const std::string refused = fails("eppm_connect", {{"config", config("second")}, {"secret", "wrong-password"}});
  EXPECT_EQ(refused.rfind("Sign-in: P6 refused the sign-in", 0), 0u) << refused;
  EXPECT_EQ(refused.find("wrong-password"), std::string::npos);
  // The comparison includes connectedAt, so the first session must have been kept, not signed in
  // again.
  EXPECT_EQ(ok("eppm_status"), first);
  EXPECT_EQ(saved_settings(), settings);

  server_.clear();
  server_.set_answer(
      [](const SeenRequest& r, httplib::Response& res) { norvo::testing::small_project_answer(r, res); });
  EXPECT_EQ(ok("eppm_connect", {{"config", config("second")}, {"secret", "pw"}})["username"], "second");
  // The one logout ends the session of "first", which the new sign-in replaced.
  EXPECT_EQ(count("/logout"), 1u);
  // A token session replaced is not signed out.
  Json token = config();
  token["auth"] = "token";
  ok("eppm_connect", {{"config", token}, {"secret", "tok"}});
  // The token sign-in itself replaces a basic session, so its requests are dropped before the
  // token session is replaced in turn.
  server_.clear();
  ok("eppm_connect", {{"config", config()}, {"secret", "pw"}});
  EXPECT_EQ(count("/logout"), 0u);
  // The closing quote makes this match a value ending in "tok" without matching the word "token".
  EXPECT_EQ(saved_settings().find("tok\""), std::string::npos);
}

TEST_F(EppmCommandTest, StatusAndDisconnectAnswerDuringALoad) {
  ok("eppm_connect", {{"config", config()}, {"secret", "pw"}});
  std::atomic<bool> in_read{false};
  std::atomic<bool> release{false};
  // Holds the load inside its /wbs read: in_read tells the test that the load has got there, and
  // release lets the answer go. The wait ends after 600 steps of 10 ms, about 6 seconds, so a
  // failing test cannot hang the server.
  server_.set_answer([&](const SeenRequest& r, httplib::Response& res) {
    if (r.path.ends_with("/wbs")) {
      in_read = true;
      for (int i = 0; i < 600 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    norvo::testing::small_project_answer(r, res);
  });
  auto load = std::async(std::launch::async, [this] { return call("eppm_open", {{"projectObjectId", 77}}); });
  while (!in_read) std::this_thread::yield();
  EXPECT_EQ(ok("eppm_status")["connected"], true);
  EXPECT_EQ(ok("eppm_disconnect"), Json({{"connected", false}}));
  // The result is fetched before release is set, so the load has to end because the disconnect
  // stopped it, not because the server answered.
  Result<Json> outcome = load.get();
  release = true;
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().text(), "Reading wbs: could not reach the server (the request was stopped)");
  // The stopped load must not leave a partly read dataset.
  EXPECT_EQ(ok("list_datasets").size(), 0u);
}

}  // namespace
}  // namespace norvo::commands
