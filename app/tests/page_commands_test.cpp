/*
 * Sends page commands through PageCommands and checks the replies, with a fake service and fake
 * dialogs in place of the real ones. The fixture's service picks its answer by command name and
 * records the names and the last arguments, so a test can tell a refusal made before the service
 * from an error the service gave. The tests cover the reply text, argument checks, overlapping
 * calls, update settings, dialogs, write permission and shutdown. Some update tests set an
 * environment variable of the whole process and clear it again.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "page_commands.hpp"

namespace norvo::app {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Answers without showing a window. A null save_answer stands for a dialog closed without a
// choice.
struct FakeDialogs : DialogService {
  json save_answer = nullptr;
  Result<json> open(const json&) override { return json("/tmp/in.xer"); }
  Result<json> save(const json&) override { return save_answer; }
};

class PageCommandsTest : public ::testing::Test {
 protected:
  PageCommandsTest() : pool(16) {
    config.version = "0.2.0";
    // The lambda reads the fixture through this, so a test can change settings after building
    // PageCommands and the next call sees the new value.
    service.call = [this](const std::string& cmd, const json& args) -> Result<json> {
      calls.push_back(cmd);
      last_args = args;
      if (cmd == "echo") return args;
      // The second argument lists the causes, which the reply joins to the message with colons.
      if (cmd == "fail") return Error("dataset 7 not found", {"store", "disk"});
      if (cmd == "bare") return Error("no causes");
      if (cmd == "throw") throw std::runtime_error("boom");
      if (cmd == "settings_get") return settings;
      if (cmd == "settings_set") return json(nullptr);
      if (cmd == "write_text_file") return json{{"path", args["path"]}};
      return Error("unknown command '" + cmd + "'");
    };
  }

  AppConfig config;
  ServicePort service;
  BlockingPool pool;
  std::vector<std::string> calls;
  json last_args;
  json settings = json::object();
};

TEST_F(PageCommandsTest, WrittenRepliesPassAsTheirText) {
  // With reply set, norvo_call goes to this entry and not to service.call, which is why the list
  // of calls stays empty at the end.
  service.reply = [](const std::string& cmd, const json&) -> Result<wire::Reply> {
    if (cmd == "view") return wire::Reply::written(R"({"a":[1,2.5],"b":"x"})");
    if (cmd == "tree") return wire::Reply(json{{"b", 2}, {"a", 1}});
    return Error("not here");
  };
  PageCommands pc(config, service, pool, nullptr);
  PageReply view = pc.route_command("norvo_call", {{"cmd", "view"}});
  // Text that is already written goes into the frame as it is. The tree command below gives a JSON
  // value instead, and its keys come out in byte order.
  EXPECT_EQ(view.frame(), R"({"data":{"a":[1,2.5],"b":"x"},"ok":true})");
  EXPECT_EQ(view.take_data_text(), R"({"a":[1,2.5],"b":"x"})");
  EXPECT_EQ(pc.route_command("norvo_call", {{"cmd", "tree"}}).frame(), R"({"data":{"a":1,"b":2},"ok":true})");
  EXPECT_EQ(pc.route_command("norvo_call", {{"cmd", "gone"}}).error, "not here");
  EXPECT_TRUE(calls.empty());  // the page's entry took every call
}

TEST_F(PageCommandsTest, ServiceCallRepliesWithTheValueOrTheJoinedErrorText) {
  PageCommands pc(config, service, pool, nullptr);
  // The frame's keys in byte order, like every object a command answers with.
  EXPECT_EQ(pc.route_command("norvo_call", {{"cmd", "echo"}, {"args", {{"b", 2}, {"a", 1}}}}).frame(),
            R"({"data":{"a":1,"b":2},"ok":true})");
  // The message and its two causes become one text: "dataset 7 not found", then "store", then
  // "disk".
  EXPECT_EQ(pc.route_command("norvo_call", {{"cmd", "fail"}, {"args", json::object()}}).frame(),
            R"({"error":"dataset 7 not found: store: disk","ok":false})");
  // The byte FF is not valid UTF-8, so the frame holds the replacement character EF BF BD in its
  // place; the quotes and the line break are escaped.
  EXPECT_EQ(PageReply::failure("bad \"x\"\n\xFF").frame(), "{\"error\":\"bad \\\"x\\\"\\n\xEF\xBF\xBD\",\"ok\":false}");
  EXPECT_EQ(pc.route_command("norvo_call", {{"cmd", "bare"}}).error, "no causes");
  EXPECT_EQ(pc.route_command("norvo_call", {{"cmd", "nope"}}).error, "unknown command 'nope'");
  // An exception from the service becomes a failed reply and does not leave route_command.
  EXPECT_EQ(pc.route_command("norvo_call", {{"cmd", "throw"}}).error, "the command failed unexpectedly: boom");
  // Absent args reach the service as null.
  pc.route_command("norvo_call", {{"cmd", "echo"}});
  EXPECT_TRUE(last_args.is_null());
}

TEST_F(PageCommandsTest, IllTypedArgumentsAreRefusedByTheShell) {
  PageCommands pc(config, service, pool, nullptr);
  EXPECT_EQ(pc.route_command("norvo_call", {{"cmd", 3}}).error, "norvo_call needs the text argument 'cmd'");
  // Arguments that are not an object get the same answer as an object whose cmd is not text.
  EXPECT_EQ(pc.route_command("norvo_call", json::array()).error, "norvo_call needs the text argument 'cmd'");
  EXPECT_EQ(pc.route_command("update_set_auto", {{"enabled", "yes"}}).error,
            "update_set_auto needs the boolean argument 'enabled'");
  EXPECT_EQ(pc.route_command("reboot", json::object()).error, "unknown page command 'reboot'");
  // The refusals came before the service was asked.
  EXPECT_TRUE(calls.empty());
}

// Each call waits until the other one has arrived too: they meet only when they run at once.
TEST_F(PageCommandsTest, TwoSlowCallsOverlap) {
  std::mutex lock;
  std::condition_variable arrived;
  int arrivals = 0;
  service.call = [&](const std::string&, const json&) -> Result<json> {
    std::unique_lock l(lock);
    ++arrivals;
    arrived.notify_all();
    // The wait lets go of the mutex, so the other call can get in. Run one after the other, the
    // first call would give up after 10 s with arrivals at 1 and answer false; run together, both
    // see 2 and answer true.
    return json(arrived.wait_for(l, 10s, [&] { return arrivals == 2; }));
  };
  PageCommands pc(config, service, pool, nullptr);
  // The async policy forces a thread for each call; the default policy could put the work off
  // until get() and run the two in turn.
  auto a = std::async(std::launch::async, [&] { return pc.route_command("norvo_call", {{"cmd", "x"}}); });
  auto b = std::async(std::launch::async, [&] { return pc.route_command("norvo_call", {{"cmd", "y"}}); });
  EXPECT_EQ(a.get().data, true);
  EXPECT_EQ(b.get().data, true);
}

TEST_F(PageCommandsTest, UpdateStatusReadsTheSettingsAndTheReason) {
  // A value inherited from the environment of the test run would change the reason expected below.
  unsetenv("NORVO_DISABLE_UPDATES");
  PageCommands pc(config, service, pool, nullptr);
  const std::string no_key = "This build of Norvo was made without an update key, so it can't check for updates.";
  // Empty settings give the defaults: autoCheck is true and lastCheck is null.
  EXPECT_EQ(pc.route_command("update_status", json::object()).data, (json{{"currentVersion", "0.2.0"},
                                                                          {"enabled", false},
                                                                          {"disabledReason", no_key},
                                                                          {"autoCheck", true},
                                                                          {"lastCheck", nullptr}}));
  settings = {{"updates", {{"autoCheck", false}, {"lastCheck", "2024-05-01T10:00:00+00:00"}}}};
  const json s = pc.route_command("update_status", json::object()).data;
  EXPECT_EQ(s["autoCheck"], false);
  EXPECT_EQ(s["lastCheck"], "2024-05-01T10:00:00+00:00");
  // Values of the wrong type do not make the command fail; autoCheck falls back to true although
  // the setting holds a text.
  settings = {{"updates", {{"autoCheck", "no"}, {"lastCheck", 5}}}};
  EXPECT_EQ(pc.route_command("update_status", json::object()).data["autoCheck"], true);

  // Blanks around the value and its letter case do not matter. This reason takes precedence over
  // the missing key.
  setenv("NORVO_DISABLE_UPDATES", "  TRUE ", 1);
  EXPECT_EQ(pc.route_command("update_check", json::object()).error,
            "Turned off by the NORVO_DISABLE_UPDATES setting on this PC.");
  // The value 0 does not turn updates off, so the reason is the missing key again.
  setenv("NORVO_DISABLE_UPDATES", "0", 1);
  EXPECT_EQ(pc.route_command("update_install", json::object()).error, no_key);
  unsetenv("NORVO_DISABLE_UPDATES");
}

TEST_F(PageCommandsTest, UpdateSetAutoMergesIntoTheSettings) {
  PageCommands pc(config, service, pool, nullptr);
  const PageReply r = pc.route_command("update_set_auto", {{"enabled", false}});
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.data.is_null());
  // The service gets just the changed key inside its nesting, not a full copy of the settings.
  EXPECT_EQ(last_args, (json{{"settings", {{"updates", {{"autoCheck", false}}}}}}));
}

TEST_F(PageCommandsTest, DialogsOnlyWithANativeShell) {
  // The null pointer for the dialogs is what marks the browser mode.
  PageCommands browser(config, service, pool, nullptr);
  EXPECT_EQ(browser.route_command("dialog_open", json::object()).error,
            "the open and save dialogs are not available in the browser");
  FakeDialogs d;
  PageCommands window(config, service, pool, &d);
  EXPECT_EQ(window.route_command("dialog_open", json::object()).data, "/tmp/in.xer");
  d.save_answer = nullptr;
  // A dialog closed without a choice is a successful reply with null data, not an error.
  EXPECT_TRUE(window.route_command("dialog_save", json::object()).data.is_null());
}

TEST_F(PageCommandsTest, WritesGoOnlyToPathsChosenInTheSaveDialog) {
  FakeDialogs d;
  PageCommands pc(config, service, pool, &d);
  // The same request is sent before and after the save dialog, so the chosen path is the only
  // thing that differs.
  const json write = {{"cmd", "write_text_file"}, {"args", {{"path", "/tmp/out.csv"}, {"content", "a"}}}};
  const PageReply refused = pc.route_command("norvo_call", write);
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.error.find("/tmp/out.csv"), std::string::npos);
  EXPECT_TRUE(calls.empty());

  d.save_answer = "/tmp/out.csv";
  EXPECT_EQ(pc.route_command("dialog_save", json::object()).data, "/tmp/out.csv");
  EXPECT_TRUE(pc.route_command("norvo_call", write).ok);
  // Exactly one write is recorded, the one made after the path was chosen.
  EXPECT_EQ(calls, std::vector<std::string>{"write_text_file"});
}

TEST_F(PageCommandsTest, AWritePathHoldingANulIsRefusedAsEveryPathArgumentIs) {
  FakeDialogs d;
  d.save_answer = "/tmp/out.csv";
  PageCommands pc(config, service, pool, &d);
  // The plain path is chosen first, so the refusals below come from the NUL and not from a path
  // nobody picked.
  EXPECT_EQ(pc.route_command("dialog_save", json::object()).data, "/tmp/out.csv");
  // The chosen path with a NUL and more after it, and a NUL alone.
  for (const std::string& path : {"/tmp/out.csv" + std::string(1, '\0') + ".sh", std::string(1, '\0')}) {
    // C file functions stop at a NUL, so the longer path would name the chosen file there while
    // being a different string here.
    const json write = {{"cmd", "write_text_file"}, {"args", {{"path", path}, {"content", "a"}}}};
    const PageReply refused = pc.route_command("norvo_call", write);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "the argument 'path' holds a NUL character, which no path can hold");
  }
  EXPECT_TRUE(calls.empty());
}

TEST_F(PageCommandsTest, RefusesCallsOnceStopped) {
  PageCommands pc(config, service, pool, nullptr);
  // After this call even a command the service knows is refused.
  pc.stop_accepting();
  EXPECT_EQ(pc.route_command("norvo_call", {{"cmd", "echo"}}).error, "Norvo is shutting down");
}

}  // namespace
}  // namespace norvo::app
