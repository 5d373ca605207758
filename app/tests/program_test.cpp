// The real program, started with NORVO_UI=none in temporary folders: the tests of calls that wait run the
// program built for the tests, with its commands that only wait.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <future>

#include "embedded_files.hpp"
#include "page_files.hpp"
#include "support/norvo_process.hpp"

namespace norvo::test {
namespace {

using nlohmann::json;

// Gives each test its own temporary home and a freshly started program, with inst holding the
// port, token and address that the run reported. A test that ends the program itself must reset
// norvo, or TearDown would stop it a second time.
class ProgramTest : public ::testing::Test {
 protected:
  // The test commands need both the tests' program and NORVO_TEST_COMMANDS=1. A failed ASSERT here
  // skips the test's body, but TearDown still runs, and it stops the program if one was made.
  void SetUp() override {
    norvo = std::make_unique<Norvo>(home, std::vector<std::string>{},
                                    std::map<std::string, std::string>{{"NORVO_TEST_COMMANDS", "1"}}, "norvo",
                                    NORVO_TEST_PROGRAM);
    auto i = norvo->wait_ready();
    ASSERT_TRUE(i) << norvo->process().stderr_text();
    inst = *i;
  }
  void TearDown() override {
    // Null after a test that ended the program itself. Otherwise every test also checks that a
    // plain stop exits with 0 and takes the instance file away.
    if (norvo) {
      EXPECT_EQ(norvo->stop(), 0) << norvo->process().stderr_text();
      EXPECT_FALSE(fs::exists(home.instance_file()));
    }
  }

  // Waits until a test_sleep of this party is running: it and this call meet.
  bool sleep_started(const std::string& party) const {
    // The count of 2 stands for the sleeping call and this one, so "met" comes back true only once
    // the sleep has really begun. Tests call this before they send a signal; otherwise the signal
    // could arrive before the call it is meant to hit.
    const json meet = {{"cmd", "test_meet"}, {"args", {{"party", party}, {"count", 2}}}};
    return page_command(inst, "norvo_call", meet).second == json{{"data", {{"met", true}}}, {"ok", true}};
  }

  httplib::Client client() const {
    httplib::Client c("127.0.0.1", inst.port);
    // Bounds each read, so a server that stops answering fails the test instead of hanging it.
    c.set_read_timeout(10, 0);
    return c;
  }

  // Declared before norvo: members are destroyed in reverse order, so the program object goes
  // before the folders it uses.
  TempHome home;
  std::unique_ptr<Norvo> norvo;
  Instance inst;
};

TEST_F(ProgramTest, WritesAPrivateInstanceFile) {
  struct stat st {};
  ASSERT_EQ(stat(home.instance_file().c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for group or others. The folder must be closed to others as well.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(home.instance_file().parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(inst.token.size(), 64u);
  const std::string entry = "http://127.0.0.1:" + std::to_string(inst.port) + "/?k=";
  EXPECT_EQ(inst.url.rfind(entry, 0), 0u);
  // With the prefix checked above, the exact length shows that a ticket of 64 characters ends the
  // address and nothing follows it.
  EXPECT_EQ(inst.url.size(), entry.size() + 64);
  EXPECT_EQ(inst.url.find(inst.token), std::string::npos) << "the address carries a ticket, not the secret";
  EXPECT_TRUE(fs::is_directory(home.data / "com.brantel.norvo"));
}

TEST_F(ProgramTest, ServesThePageWithItsPolicyAndFallsBackToIndex) {
  auto c = client();
  auto index = c.Get("/", bearer(inst));
  ASSERT_TRUE(index);
  EXPECT_EQ(index->status, 200);
  // The policy names the port of this run, so it has to be put together after the port is known
  // and cannot be a fixed text.
  EXPECT_EQ(
      index->get_header_value("Content-Security-Policy"),
      "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; connect-src http://127.0.0.1:" +
          std::to_string(inst.port));
  EXPECT_EQ(index->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(index->body.find("<script src=\"/__norvo/bridge.js\"></script>"), std::string::npos);
  EXPECT_FALSE(index->has_header("Access-Control-Allow-Origin"));

  // A path that names no page file gets the index itself with status 200, not a redirect or a 404,
  // so reloading a route inside the page works.
  auto route = c.Get("/x/y", bearer(inst));
  ASSERT_TRUE(route);
  EXPECT_EQ(route->status, 200);
  EXPECT_EQ(route->body, index->body);

  auto bridge = c.Get("/__norvo/bridge.js", bearer(inst));
  ASSERT_TRUE(bridge);
  EXPECT_NE(bridge->body.find("\"mode\":\"browser\""), std::string::npos);
  // The placeholder must have been replaced by the settings; if it were left in, the page would
  // get its name instead of their values.
  EXPECT_EQ(bridge->body.find("__NORVO_SETTINGS__"), std::string::npos);

  // Every embedded file: as stored (Brotli) to a client that takes br, decompressed to one that does not.
  for (const auto& f : norvo::app::embedded_page_files()) {
    if (f.path.ends_with(".html")) continue;
    // Wraps the embedded bytes so that the program's own page_file_plain() makes the expected
    // plain text for the second half of the loop.
    const norvo::app::PageFile stored{std::string(f.path), f.brotli, "", true, f.plain_size};
    auto plain_bytes = norvo::app::page_file_plain(stored);
    ASSERT_TRUE(plain_bytes.ok()) << f.path;
    // Without this httplib would decode the reply itself, and the body could not be compared with
    // the stored Brotli bytes.
    c.set_decompress(false);
    auto headers = bearer(inst);
    headers.emplace("Accept-Encoding", "gzip, deflate, br");
    auto br = c.Get(std::string(f.path), headers);
    ASSERT_TRUE(br) << f.path;
    EXPECT_EQ(br->get_header_value("Content-Encoding"), "br") << f.path;
    EXPECT_EQ(br->body, f.brotli) << f.path;
    // Started afresh because httplib's headers are a multimap: another emplace would add a second
    // Accept-Encoding beside the first. The new value names br with q=0, which refuses it, so a
    // server that merely searched for "br" would fail here.
    headers = bearer(inst);
    headers.emplace("Accept-Encoding", "gzip, br;q=0");
    auto plain = c.Get(std::string(f.path), headers);
    ASSERT_TRUE(plain) << f.path;
    EXPECT_FALSE(plain->has_header("Content-Encoding")) << f.path;
    EXPECT_EQ(plain->body, *plain_bytes) << f.path;
    // Checks the size recorded with the embedded file too, not just the decompressed bytes.
    EXPECT_EQ(plain->body.size(), f.plain_size) << f.path;
  }
}

TEST_F(ProgramTest, TheEntryAddressSwapsItsTicketForACookieOnce) {
  auto c = client();
  // Keeps "/?k=" and the ticket, without scheme, host and port, so that the same ticket can be put
  // behind another path and tried again below.
  const std::string ticket_query = inst.url.substr(inst.url.find("/?k="));
  // The path of the request never becomes the redirect's target ("//host" would leave this server).
  auto r = c.Get(("//evil.example" + ticket_query).c_str());
  ASSERT_TRUE(r);
  // Visible as it is because httplib does not follow redirects unless told to. This request spends
  // the ticket.
  EXPECT_EQ(r->status, 303);
  EXPECT_EQ(r->get_header_value("Location"), "/");
  EXPECT_EQ(r->get_header_value("Set-Cookie"), "norvo_session=" + inst.token + "; Path=/; HttpOnly; SameSite=Strict");
  // Sent without an Authorization header: the cookie alone must open the page from here on.
  auto page = c.Get("/", {{"Cookie", "norvo_session=" + inst.token}});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  // In turn a ticket already spent, the secret used in place of a ticket, and a value that was
  // never given out.
  for (const std::string& refused : {ticket_query, "/?k=" + inst.token, std::string("/?k=0000")}) {
    auto again = c.Get(refused.c_str());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 403) << refused;
  }
}

TEST_F(ProgramTest, ServiceCallsAnswer) {
  EXPECT_EQ(page_command(inst, "norvo_call", {{"cmd", "list_datasets"}, {"args", json::object()}}),
            (std::pair<int, json>{200, json{{"ok", true}, {"data", json::array()}}}));
  // A command that fails inside the service still answers with status 200 and says so in "ok" and
  // "error". Only a page command that does not exist, as shell_exec below, gives a 404.
  auto [status, reply] = page_command(inst, "norvo_call", {{"cmd", "powerbi_export"}, {"args", json::object()}});
  EXPECT_EQ(status, 200);
  EXPECT_EQ(reply, (json{{"ok", false}, {"error", "missing argument 'datasetId'"}}));
  auto [s2, launch] = page_command(inst, "norvo_call", {{"cmd", "launch_context"}});
  EXPECT_EQ(launch["data"]["launchedFromP6"], false);
  // The exact number of fields: adding one to the launch context or removing one has to be matched
  // here.
  EXPECT_EQ(launch["data"].size(), 18u);
  // One version, the build's: the service, the updater and the page's bridge all say it.
  auto [s3, status_reply] = page_command(inst, "update_status", json::object());
  EXPECT_EQ(status_reply["data"]["currentVersion"], NORVO_PROGRAM_VERSION);
  EXPECT_EQ(page_command(inst, "norvo_call", {{"cmd", "app_info"}}).second["data"]["version"], NORVO_PROGRAM_VERSION);
  EXPECT_EQ(status_reply["data"]["enabled"], false);
  auto [s4, dialog] = page_command(inst, "dialog_save", json::object());
  EXPECT_EQ(dialog["ok"], false);
  auto [s5, unknown] = page_command(inst, "shell_exec", json::object());
  EXPECT_EQ(s5, 404);
  EXPECT_EQ(unknown["error"], "unknown page command 'shell_exec'");
}

TEST_F(ProgramTest, BadBodiesGetAnErrorReplyAndTheServerStaysUp) {
  auto c = client();
  // Broken JSON gets a 400, yet the reply is itself JSON with "ok" false, so the page can read
  // every answer in the same way.
  auto r = c.Post("/ipc/norvo_call", bearer(inst), "{not json", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 400);
  EXPECT_EQ(json::parse(r->body)["ok"], false);
  // An argument of the wrong type, here text for a number, is reported like one that is absent.
  auto [status, reply] = page_command(inst, "norvo_call", {{"cmd", "test_sleep"}, {"args", {{"ms", "x"}}}});
  EXPECT_EQ(reply["error"], "missing argument 'ms'");
  EXPECT_EQ(page_command(inst, "norvo_call", {{"cmd", "list_datasets"}}).first, 200);
}

TEST_F(ProgramTest, RequestsWithoutTheRightsAreForbiddenAndRunNothing) {
  // A data-changing command: had a refused request run it, the setting would read 99 afterwards.
  const json change = {{"cmd", "settings_set"}, {"args", {{"settings", {{"schedule", {{"nearCriticalDays", 99}}}}}}}};
  // Asks the running program each time, so a change made by a refused request would show at the
  // next look.
  const auto near_critical_days = [&] {
    auto [status, settings] = page_command(inst, "norvo_call", {{"cmd", "settings_get"}});
    EXPECT_EQ(status, 200);
    return settings["data"]["schedule"]["nearCriticalDays"];
  };
  ASSERT_NE(near_critical_days(), 99);
  const std::string origin = "http://127.0.0.1:" + std::to_string(inst.port);
  struct Case {
    const char* name;
    httplib::Headers headers;
    const char* content_type;
  };
  // Apart from the first case, which sends no rights at all, each one spoils a single thing. The
  // wrong secret has the real one's length of 64, and the form post has the right secret and
  // origin, so only its content type can be the cause of the refusal.
  const Case cases[] = {
      {"no secret", {}, "application/json"},
      {"wrong secret", {{"Authorization", std::string("Bearer ").append(64, '0')}}, "application/json"},
      {"foreign host",
       {{"Authorization", "Bearer " + inst.token},
        {"Host", std::string("evil.example:").append(std::to_string(inst.port))}},
       "application/json"},
      {"foreign origin",
       {{"Authorization", "Bearer " + inst.token}, {"Origin", "http://evil.example"}},
       "application/json"},
      {"form post", {{"Authorization", "Bearer " + inst.token}, {"Origin", origin}}, "text/plain"},
  };
  for (const auto& k : cases) {
    auto c = client();
    auto r = c.Post("/ipc/norvo_call", k.headers, change.dump(), k.content_type);
    ASSERT_TRUE(r) << k.name;
    EXPECT_EQ(r->status, 403) << k.name;
    // The same short body in every case, so the reply does not tell which check refused the
    // request.
    EXPECT_EQ(r->body, "forbidden\n") << k.name;
    EXPECT_FALSE(r->has_header("Set-Cookie")) << k.name;
    EXPECT_FALSE(r->has_header("Access-Control-Allow-Origin")) << k.name;
    EXPECT_NE(near_critical_days(), 99) << k.name << ": the command ran";
  }
  {
    // A body over the limit, with the secret: refused from its announced length, before any of it is sent.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(inst.port));
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // The announced length is 64 * 1024 * 1024 + 1 = 67108865, one byte over 64 MiB. The head goes
    // out over a bare socket because httplib would send a body along with it.
    const std::string head = "POST /ipc/norvo_call HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(inst.port) +
                             "\r\nAuthorization: Bearer " + inst.token +
                             "\r\nContent-Type: application/json\r\nContent-Length: 67108865\r\n\r\n";
    ASSERT_EQ(send(fd, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
    char buf[33] = {};
    // Waits for exactly the 32 bytes of the expected status line, its line end included. If the
    // connection closes earlier, n is smaller and the check below fails.
    const ssize_t n = recv(fd, buf, 32, MSG_WAITALL);
    close(fd);
    ASSERT_EQ(n, 32);
    EXPECT_EQ(std::string(buf, n), "HTTP/1.1 413 Payload Too Large\r\n") << "a body over the limit";
  }
  for (const char* path : {"/", "/events", "/__norvo/bridge.js"}) {
    auto c = client();
    auto r = c.Get(path);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 403) << path;
  }
  // The same command with the rights does change the setting, as the refused ones would have.
  EXPECT_EQ(page_command(inst, "norvo_call", change).first, 200);
  EXPECT_EQ(near_critical_days(), 99);
  // The data folder holds the store and nothing else.
  for (const auto& entry : fs::directory_iterator(home.data / "com.brantel.norvo"))
    EXPECT_EQ(entry.path().filename().string().rfind("norvo.db", 0), 0u) << entry.path();
}

// Each call waits until the other one has arrived too: they meet only when they run at once.
TEST_F(ProgramTest, TwoSlowCallsOverlap) {
  const json meet = {{"cmd", "test_meet"}, {"args", {{"party", "two-calls"}, {"count", 2}}}};
  // The async policy gives each call a thread of its own. A deferred call would run only inside
  // get(), one after the other, and the two could never meet.
  auto a = std::async(std::launch::async, [&] { return page_command(inst, "norvo_call", meet); });
  auto b = std::async(std::launch::async, [&] { return page_command(inst, "norvo_call", meet); });
  EXPECT_EQ(a.get().second, (json{{"data", {{"met", true}}}, {"ok", true}}));
  EXPECT_EQ(b.get().second, (json{{"data", {{"met", true}}}, {"ok", true}}));
}

TEST_F(ProgramTest, TermCancelsARunningCallAndExits) {
  auto call = std::async(std::launch::async, [&] {
    return page_command(inst, "norvo_call", {{"cmd", "test_sleep"}, {"args", {{"ms", 20000}, {"party", "sleep"}}}});
  });
  // The stop must find the call at work; a signal sent earlier would test nothing but an idle
  // exit.
  ASSERT_TRUE(sleep_started("sleep"));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(norvo->stop(), 0);
  // The call asked for 20 seconds, so an exit within 5 shows that it was cancelled and not waited
  // for.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  auto [status, reply] = call.get();
  // With status 0 there is no reply to look at; when one did arrive, it must give the shutdown as
  // the reason.
  if (status != 0) {
    EXPECT_EQ(reply["error"], "cancelled: Norvo is shutting down");
  }
  EXPECT_FALSE(fs::exists(home.instance_file()));
  // Leaves nothing for TearDown to stop, as the program has already ended.
  norvo.reset();
}

TEST_F(ProgramTest, ASecondSignalEndsAStuckExitAtOnce) {
  auto call = std::async(std::launch::async, [&] {
    return page_command(inst, "norvo_call",
                        {{"cmd", "test_sleep"}, {"args", {{"ms", 20000}, {"ignoreStop", true}, {"party", "stuck"}}}});
  });
  ASSERT_TRUE(sleep_started("stuck"));
  norvo->process().signal(SIGTERM);
  // The exit waits for the call, which does not listen to the stop ...
  EXPECT_FALSE(norvo->process().wait_exit(500ms).has_value());
  // ... until a second signal ends the process.
  norvo->process().signal(SIGINT);
  // The shell's convention for a death by signal: SIGINT is 2, so the code is 130. The second
  // signal need not be the same as the first, which was SIGTERM.
  EXPECT_EQ(norvo->process().wait_exit(5s), 128 + SIGINT);
  EXPECT_NE(norvo->process().stderr_text().find("norvo: stopping at once"), std::string::npos);
  // Even the abrupt end must not leave an instance file that points to a dead process.
  EXPECT_FALSE(fs::exists(home.instance_file()));
  // Only joins the thread of the call; its reply is not checked because the process ended under
  // it.
  call.get();
  norvo.reset();
}

// A start during a long exit waits for the lock; the exiting run removes only its own instance file.
TEST_F(ProgramTest, AStartDuringALongExitKeepsItsInstanceFile) {
  auto call = std::async(std::launch::async, [&] {
    return page_command(
        inst, "norvo_call",
        {{"cmd", "test_sleep"}, {"args", {{"ms", 1500}, {"ignoreStop", true}, {"party", "long-exit"}}}});
  });
  ASSERT_TRUE(sleep_started("long-exit"));
  norvo->process().signal(SIGTERM);
  // Lets the first run begin its exit before the second starts. The sleeping call, which ignores
  // the stop for 1500 ms, keeps that exit open meanwhile.
  std::this_thread::sleep_for(100ms);
  // Uses the same home on purpose: both runs share one lock and one instance file path.
  Norvo next(home, {}, {}, "next");
  EXPECT_EQ(norvo->process().wait_exit(10s), 0);
  auto second = next.wait_ready();
  ASSERT_TRUE(second) << next.process().stderr_text();
  std::this_thread::sleep_for(200ms);
  auto file = read_instance(home.instance_file());
  ASSERT_TRUE(file);
  // The pid tells whose file it is: had the old run removed or overwritten the new one, this or
  // the read above would fail.
  EXPECT_EQ(file->pid, next.process().pid());
  EXPECT_EQ(page_command(*second, "norvo_call", {{"cmd", "list_datasets"}}).first, 200);
  // Stopped here because TearDown knows only the fixture's own program.
  EXPECT_EQ(next.stop(), 0);
  call.get();
  norvo.reset();
}

// The program a user runs has no test commands, whatever its environment says; the tests' program has
// them only when asked.
TEST(ProgramStart, OnlyTheTestsProgramTakesTestCommands) {
  struct Case {
    const char* name;
    const char* program;
    std::map<std::string, std::string> env;
  };
  const Case cases[] = {
      {"the program a user runs, asked for them", NORVO_BINARY, {{"NORVO_TEST_COMMANDS", "1"}}},
      {"the tests' program, not asked", NORVO_TEST_PROGRAM, {}},
  };
  for (const Case& c : cases) {
    TempHome home;
    Norvo n(home, {}, c.env, "norvo", c.program);
    auto inst = n.wait_ready();
    ASSERT_TRUE(inst) << c.name << ": " << n.process().stderr_text();
    for (const char* cmd : {"test_sleep", "test_meet"}) {
      // The one argument is enough for both commands, since an unknown name must be reported
      // before any argument is looked at. Should test_sleep exist after all, it would wait just 1
      // ms.
      auto [status, reply] = page_command(*inst, "norvo_call", {{"cmd", cmd}, {"args", {{"ms", 1}}}});
      EXPECT_EQ(reply["error"], "unknown command '" + std::string(cmd) + "'") << c.name;
    }
    EXPECT_EQ(n.stop(), 0) << c.name;
  }
}

TEST(ProgramStart, RegistrationModeOpensNoWindow) {
  TempHome home;
  for (const char* flag : {"--p6-register", "--p6-unregister"}) {
    // APPDATA and the state folder point into the temporary home, so a run cannot touch the
    // folders of the user who runs the tests. The last argument, flag + 2, is the flag without its
    // two dashes.
    Norvo n(home, {"--from-p6", flag, "--dry-run"},
            {{"APPDATA", (home.root / "Roaming").string()}, {"XDG_STATE_HOME", (home.root / "state").string()}},
            flag + 2);
    // Nobody signals the program here: it has to end by itself after its registration work.
    EXPECT_EQ(n.process().wait_exit(5s), 0);
    EXPECT_FALSE(fs::exists(home.instance_file()));
    EXPECT_TRUE(fs::exists(home.root / "state" / "com.brantel.norvo" / "logs" / "p6-registration.log"));
  }
}

TEST(ProgramStart, BadSettingsEndWithExitCode101) {
  TempHome home;
  // "tv" is no known mode, and 70000 below lies above 65535, the highest port number. Both must
  // end the start with the same exit code.
  Norvo bad_mode(home, {}, {{"NORVO_UI", "tv"}}, "mode");
  EXPECT_EQ(bad_mode.process().wait_exit(5s), 101);
  EXPECT_NE(bad_mode.process().stderr_text().find("error while running Norvo Project Simulator"), std::string::npos);
  Norvo bad_port(home, {}, {{"NORVO_PORT", "70000"}}, "port");
  EXPECT_EQ(bad_port.process().wait_exit(5s), 101);
}

TEST(ProgramStart, AnUnusableDataFolderStopsStartUp) {
  TempHome home;
  // A plain file now stands where the data folder should be, so no folder can be made beneath it.
  // The temporary stream closes at the end of this statement, before the program starts.
  std::ofstream(home.root / "file") << "x";
  Norvo n(home, {}, {{"XDG_DATA_HOME", (home.root / "file").string()}});
  EXPECT_EQ(n.process().wait_exit(5s), 101);
  EXPECT_NE(n.process().stderr_text().find("Failed to setup app: "), std::string::npos);
  EXPECT_FALSE(fs::exists(home.instance_file()));
}

TEST(ProgramStart, AFixedPortIsUsed) {
  TempHome home;
  // Find a free port, then ask for it.
  int port = 0;
  {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    // The port stays 0 from the braces, which lets the system choose a free one at bind();
    // getsockname() then tells which it was, in network byte order.
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
    port = ntohs(a.sin_port);
    // Closed before the program starts, because the program has to bind the same port itself.
    close(fd);
  }
  Norvo n(home, {}, {{"NORVO_PORT", std::to_string(port)}});
  auto inst = n.wait_ready();
  ASSERT_TRUE(inst) << n.process().stderr_text();
  EXPECT_EQ(inst->port, port);
  EXPECT_EQ(n.stop(), 0);
}

}  // namespace
}  // namespace norvo::test

namespace norvo::test {
namespace {

// A stand-in xdg-open in a folder of its own that records the arguments it was given, one a line, and
// what it found about its start (sockets among its descriptors, its blocked and ignored signals), then
// ends with the exit code.
fs::path stand_in_xdg_open(const TempHome& home, const fs::path& record, int exit_code) {
  const fs::path bin = home.root / "bin";
  fs::create_directories(bin);
  std::ofstream s(bin / "xdg-open");
  // The script writes to a .tmp file and renames it at the end, so whoever waits for the record
  // never reads half of it. Inside $(...) the $$ is still the script's own shell, so the
  // descriptors and signals listed are those the opener was started with.
  s << "#!/bin/sh\n{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done\n"
       "  echo sockets: $(ls -l /proc/$$/fd | grep -c socket:)\n"
       "  while read -r k v; do case $k in SigBlk:|SigIgn:) echo \"$k $v\";; esac; done < /proc/$$/status\n} > '"
    << record.string() << ".tmp'\nmv '" << record.string() << ".tmp' '" << record.string() << "'\nexit " << exit_code
    << "\n";
  // Must be closed before the script is run: that flushes it, and Linux refuses to execute a file
  // still open for writing.
  s.close();
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  return bin;
}

std::vector<std::string> wait_lines(const fs::path& record) {
  // Waits up to 250 * 20 ms = 5 seconds. If the record never appears, the result is empty and the
  // caller's check of the line count fails.
  for (int i = 0; i < 250 && !fs::exists(record); ++i) std::this_thread::sleep_for(20ms);
  std::ifstream in(record);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The browser gets a private page that forwards to a one-time address: neither the secret nor a ticket
// is on its command line. The opener starts clean: standard streams only, no signal ignored or blocked.
TEST(ProgramStart, BrowserModeOpensAPrivateForwardingPage) {
  TempHome home;
  const fs::path record = home.root / "opened.txt";
  const fs::path bin = stand_in_xdg_open(home, record, 0);
  const char* path = std::getenv("PATH");
  Norvo n(home, {}, {{"NORVO_UI", "browser"}, {"PATH", bin.string() + ":" + (path ? path : "/usr/bin:/bin")}});
  auto inst = n.wait_ready();
  ASSERT_TRUE(inst) << n.process().stderr_text();
  const std::vector<std::string> lines = wait_lines(record);
  // One line for the argument and three for what the script found out, so a second argument to the
  // opener would fail here.
  ASSERT_EQ(lines.size(), 4u) << test_support::read_file_bytes(record);
  const fs::path forward = lines[0];
  EXPECT_EQ(forward, home.instance_file().parent_path() / "entry.html");
  EXPECT_EQ(lines[1], "sockets: 0") << "the opener inherited the server's sockets";
  EXPECT_EQ(lines[2], "SigBlk: 0000000000000000");
  // Signals 1 to 31; glibc's posix_spawn leaves its own two internal signals (32, 33) ignored.
  ASSERT_EQ(lines[3].rfind("SigIgn: ", 0), 0u) << lines[3];
  // The line is a hexadecimal mask in which signal n is bit n - 1. With only signals 32 and 33
  // ignored it reads 180000000, and the mask 7fffffff turns that into 0; an ignored SIGPIPE (13)
  // would leave 1000.
  EXPECT_EQ(std::stoull(lines[3].substr(8), nullptr, 16) & 0x7fffffffu, 0u) << lines[3];
  struct stat st {};
  ASSERT_EQ(stat(forward.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string page = test_support::read_file_bytes(forward);
  EXPECT_EQ(page.find(inst->token), std::string::npos);
  const std::string entry = "http://127.0.0.1:" + std::to_string(inst->port) + "/?k=";
  const size_t at = page.find(entry);
  ASSERT_NE(at, std::string::npos) << page;
  // Cut from the forwarding page itself, so the requests below take the way the browser would: the
  // first use is redirected, the second refused.
  const std::string ticket = page.substr(at + entry.size(), 64);
  httplib::Client c("127.0.0.1", inst->port);
  auto first = c.Get(("/?k=" + ticket).c_str());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 303);
  auto second = c.Get(("/?k=" + ticket).c_str());
  ASSERT_TRUE(second);
  EXPECT_EQ(second->status, 403);
  // The page learns that it runs in the browser, without native dialogs.
  auto bridge = c.Get("/__norvo/bridge.js", bearer(*inst));
  ASSERT_TRUE(bridge);
  // The text runs to the closing brace, so a further setting after the version would fail here as
  // well.
  EXPECT_NE(bridge->body.find(std::string("{\"dialogs\":false,\"mode\":\"browser\",\"version\":\"") +
                              NORVO_PROGRAM_VERSION + "\"}"),
            std::string::npos);
  EXPECT_EQ(n.stop(), 0);
  // The forwarding page must go with the run that wrote it.
  EXPECT_FALSE(fs::exists(forward));
}

// Where no browser can be opened, the program says so and prints an address to open by hand.
TEST(ProgramStart, WithoutABrowserAFreshAddressIsPrinted) {
  TempHome home;
  const fs::path record = home.root / "opened.txt";
  const fs::path bin = stand_in_xdg_open(home, record, 3);  // xdg-open: "a required tool could not be found"
  const char* path = std::getenv("PATH");
  Norvo n(home, {}, {{"NORVO_UI", "browser"}, {"PATH", bin.string() + ":" + (path ? path : "/usr/bin:/bin")}});
  auto inst = n.wait_ready();
  ASSERT_TRUE(inst) << n.process().stderr_text();
  const std::string entry = "http://127.0.0.1:" + std::to_string(inst->port) + "/?k=";
  std::string text;
  // The opener may fail only after the program is ready, so its error output is read again and
  // again, for at most 5 seconds, until an address shows up.
  for (int i = 0; i < 250; ++i) {
    text = n.process().stderr_text();
    if (text.find(entry) != std::string::npos) break;
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_NE(text.find("norvo: no browser could be opened (xdg-open ended with exit code 3)"), std::string::npos)
      << text;
  const size_t at = text.find(entry);
  ASSERT_NE(at, std::string::npos) << text;
  httplib::Client c("127.0.0.1", inst->port);
  // The printed address must still work: the redirect shows that its ticket had not been spent by
  // the failed attempt to open a browser.
  auto r = c.Get(("/?k=" + text.substr(at + entry.size(), 64)).c_str());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 303);
  EXPECT_EQ(n.stop(), 0);
}

}  // namespace
}  // namespace norvo::test
