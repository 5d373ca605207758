// The whole update on this machine: a copy of the program built with the tests' update settings in a
// temporary folder, started without a window against a feed of the test, checks, installs the served package and hands
// over to the program it started.
#include <gtest/gtest.h>

#include <sys/prctl.h>

#include "support/norvo_process.hpp"
#include "support/update_fixtures.hpp"
#include "update/build_settings.hpp"

namespace norvo::test {
namespace {

using nlohmann::json;

// A copy of a test build runs as a real process, is driven through its page commands and is
// swapped for a shell script that the feed serves as version 0.3.0. SetUp builds and signs that
// script and serves it with a manifest; start() launches the copy with the fixture's key and feed,
// and wait_instance() finds the port to talk to. The script notes its arguments and then becomes
// the built program, so a test can follow the handover from the old process to the new one.
const std::string kManifestPath = "/releases/latest/download/latest.json";

class UpdateInstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(sodium_init(), 0);
    // Skipping here leaves `tool` empty and the test body unrun, while TearDown still runs, so
    // TearDown must not rely on anything set below.
    if (!have_minisign()) GTEST_SKIP() << "the minisign tool is not installed";
    // Orphans of this test (the program the update starts) become its children, to be waited for.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    tool.emplace(home.root / "keys");
    ASSERT_TRUE(tool->ok());
    fs::create_directories(home.root / "bin");
    // The update overwrites the file the program runs from, so the tests work on a copy and keep
    // its bytes to compare with.
    fs::copy_file(NORVO_TEST_PROGRAM, copy);
    original = test_support::read_file_bytes(copy);
    // The package records how it was started, then becomes the built program with those arguments.
    const std::string started = (home.root / "started.txt").string();
    package = "#!/bin/sh\nprintf '%s\\n' \"$@\" \"marker=$NORVO_RESTART_OF\" > '" + started + ".tmp'\nmv '" + started +
              ".tmp' '" + started + "'\nexec '" + std::string(NORVO_BINARY) + "' \"$@\"\n";
    write_file(home.root / "package", package);
    const std::string signature = *tool->sign(home.root / "package");
    std::string tampered = package;
    // Turns "#!/bin/sh" into "#!/Xin/sh". The length stays the same, so it is the signature that
    // must give the change away.
    tampered[3] = 'X';
    feed.serve("/pkg", 200, package);
    feed.serve("/tampered", 200, tampered);
    serve_manifest("/pkg", signature);
    signature_ = signature;
  }
  void TearDown() override { prctl(PR_SET_CHILD_SUBREAPER, 0); }

  void serve_manifest(const std::string& package_path, const std::string& signature) {
    // Serving the path again replaces the earlier manifest, which lets a test offer another
    // package with a signature that wasn't made for it.
    feed.serve(
        kManifestPath, 200,
        json{{"version", "0.3.0"},
             {"notes", "Signed and sealed."},
             {"pub_date", "2026-11-30T12:00:00Z"},
             {"platforms", {{"linux-x86_64", {{"url", feed.url(package_path)}, {"signature", to_base64(signature)}}}}}}
            .dump());
  }

  std::unique_ptr<Process> start() {
    auto env = Norvo::env_of(home, {{"NORVO_TEST_UPDATE_KEY", tool->public_key_setting()},
                                    {"NORVO_TEST_UPDATE_FEED", feed.url(kManifestPath)}});
    return std::make_unique<Process>(std::vector<std::string>{copy.string(), "--module=schedule-health"}, env,
                                     std::vector<std::string>{"DISPLAY", "WAYLAND_DISPLAY", "NORVO_PORT",
                                                              "NORVO_DISABLE_UPDATES", "NORVO_RESTART_OF"},
                                     home.root / "norvo.log");
  }

  // The instance file of the process `pid`, once its server answers.
  std::optional<Instance> wait_instance(long long pid, std::chrono::milliseconds timeout = 20s) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
      // A file written by another process, or one without a port yet, doesn't count; the loop
      // keeps looking until the time is up.
      if (auto i = read_instance(home.instance_file()); i && i->pid == pid && i->port > 0) return i;
      std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
  }

  TempHome home;
  FeedServer feed;
  std::optional<MinisignTool> tool;
  // Must stay below `home`: members are initialised in the order of their declaration, and this
  // one reads home.root.
  fs::path copy = home.root / "bin" / "norvo";
  std::string original, package, signature_;
};

TEST_F(UpdateInstallTest, TheServedPackageReplacesTheProgramWhichRestarts) {
  auto old = start();
  auto inst = wait_instance(old->pid());
  ASSERT_TRUE(inst) << old->stderr_text();
  EXPECT_EQ(page_command(*inst, "update_status", json::object()).second["data"]["enabled"], true);

  const auto [s1, offer] = page_command(*inst, "update_check", json::object());
  EXPECT_EQ(offer, (json{{"ok", true},
                         {"data",
                          {{"version", "0.3.0"},
                           {"currentVersion", "0.2.0"},
                           {"notes", "Signed and sealed."},
                           {"date", "2026-11-30"}}}}));
  EXPECT_TRUE(page_command(*inst, "update_status", json::object()).second["data"]["lastCheck"].is_string());

  // The answer must reach the page before the old program ends. It then exits with 0 by itself,
  // with no signal from the test.
  const auto [s2, installed] = page_command(*inst, "update_install", json::object());
  EXPECT_EQ(installed, (json{{"ok", true}, {"data", nullptr}}));
  EXPECT_EQ(old->wait_exit(20s), 0) << old->stderr_text();
  EXPECT_EQ(test_support::read_file_bytes(copy), package);

  // The new program was started with the same arguments and the marker, and now holds the lock.
  const auto started = home.root / "started.txt";
  // The script writes to a .tmp name and renames it, so once this file exists its text is
  // complete. The wait is up to 1000 rounds of 10 ms, about 10 s.
  for (int i = 0; i < 1000 && !fs::exists(started); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(test_support::read_file_bytes(started),
            "--module=schedule-health\nmarker=" + std::to_string(old->pid()) + "\n");
  std::optional<Instance> next;
  // The instance file may still name the old process for a while, so the loop waits for a
  // different pid that also has a port.
  for (int i = 0; i < 1000 && !next; ++i) {
    auto i2 = read_instance(home.instance_file());
    if (i2 && i2->pid != old->pid() && i2->port > 0)
      next = i2;
    else
      std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(next) << old->stderr_text();
  // Still 0.2.0 after an update to 0.3.0, because the script runs the built program, which has
  // that version.
  EXPECT_EQ(page_command(*next, "update_status", json::object()).second["data"]["currentVersion"], "0.2.0");
  auto [s3, launch] = page_command(*next, "norvo_call", {{"cmd", "launch_context"}});
  EXPECT_EQ(launch["data"]["module"], "schedule-health");

  // This process was started by the old program, not by the test. It can be waited for because
  // SetUp made the test process adopt orphans; without that, waitpid would fail.
  kill(static_cast<pid_t>(next->pid), SIGTERM);
  int status = 0;
  EXPECT_EQ(waitpid(static_cast<pid_t>(next->pid), &status, 0), next->pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(UpdateInstallTest, ATamperedPackageLeavesTheProgramAsItWas) {
  // Pairs the changed package with the signature of the good one.
  serve_manifest("/tampered", signature_);
  auto proc = start();
  auto inst = wait_instance(proc->pid());
  ASSERT_TRUE(inst) << proc->stderr_text();
  EXPECT_EQ(page_command(*inst, "update_install", json::object()).second["error"], "Check for updates first.");
  // The check still succeeds with the wrong signature in the manifest; the mismatch is reported by
  // the install.
  ASSERT_EQ(page_command(*inst, "update_check", json::object()).second["ok"], true);
  EXPECT_EQ(page_command(*inst, "update_install", json::object()).second,
            (json{{"ok", false},
                  {"error",
                   "The update couldn't be downloaded or didn't pass the signature check, so nothing was installed. "
                   "(the signature does not match the package)"}}));
  EXPECT_EQ(test_support::read_file_bytes(copy), original);
  EXPECT_FALSE(fs::exists(home.root / "started.txt"));
  EXPECT_EQ(page_command(*inst, "norvo_call", {{"cmd", "list_datasets"}}).second["ok"], true);
  EXPECT_EQ(proc->wait_exit(0ms), std::nullopt);  // still serving
  // The program must be alone in its folder, so a refused download may leave no partial file
  // there.
  for (const auto& e : fs::directory_iterator(copy.parent_path())) EXPECT_EQ(e.path(), copy);
}

// The program a user runs takes its feed and key from its build alone: a key and a feed in its
// environment, under either name, are not trusted and the feed is never asked.
TEST_F(UpdateInstallTest, TheProgramTrustsNoKeyFromItsEnvironment) {
  const std::string key = tool->public_key_setting(), url = feed.url(kManifestPath);
  auto env = Norvo::env_of(home, {{"NORVO_UPDATE_KEY", key},
                                  {"NORVO_UPDATE_FEED", url},
                                  {"NORVO_TEST_UPDATE_KEY", key},
                                  {"NORVO_TEST_UPDATE_FEED", url}});
  // Runs the program as built and not the copy that start() uses, since that copy does take its
  // key and feed from the environment.
  Process proc({NORVO_BINARY}, env, {"DISPLAY", "WAYLAND_DISPLAY", "NORVO_PORT", "NORVO_DISABLE_UPDATES"},
               home.root / "plain.log");
  auto inst = wait_instance(proc.pid());
  ASSERT_TRUE(inst) << proc.stderr_text();
  const auto status = page_command(*inst, "update_status", json::object()).second["data"];
  // A build may carry a real key. The reason isn't compared then, but the feed of the test must
  // get no request in either case.
  if (app::update_settings_of_build().key.empty()) {
    EXPECT_EQ(status["enabled"], false);
    EXPECT_EQ(status["disabledReason"],
              "This build of Norvo was made without an update key, so it can't check for updates.");
  }
  EXPECT_EQ(page_command(*inst, "update_check", json::object()).second["ok"], false);
  EXPECT_EQ(feed.requests(), 0);
  proc.signal(SIGTERM);
  EXPECT_EQ(proc.wait_exit(10s), 0) << proc.stderr_text();
}

}  // namespace
}  // namespace norvo::test
