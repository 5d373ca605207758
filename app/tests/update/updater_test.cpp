// The updater against a feed of the test: the check and its offer, lastCheck, the install of a
// verified package over a program file of the test, and every refusal.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <regex>

#include "support/norvo_process.hpp"
#include "support/update_fixtures.hpp"
#include "update/install.hpp"
#include "update/updater.hpp"

namespace norvo::app {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// The Updater runs inside the test process, with hooks in place of the program around it: they
// record settings calls and progress events, count quits and name the file to replace. A typical
// test serves a manifest, calls check() to get an offer and then install(), which downloads the
// package, verifies it, swaps the program file and starts it. An install needs an offer from an
// earlier check on the same Updater. Refusals are compared by their text, mostly along with the
// untouched program file and a quit count of zero.
const std::string kManifestPath = "/releases/latest/download/latest.json";
// Stops after the open bracket; the tests add the reason and the closing one.
const std::string kRefused =
    "The update couldn't be downloaded or didn't pass the signature check, so nothing was installed. (";

class UpdaterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(sodium_init(), 0);
    if (!test::have_minisign()) GTEST_SKIP() << "the minisign tool is not installed";
    unsetenv("NORVO_DISABLE_UPDATES");
    tool.emplace(home.root / "keys");
    ASSERT_TRUE(tool->ok());
    config.version = "0.2.0";
    config.identifier = "com.brantel.norvo";
    config.updater_endpoint = feed.url(kManifestPath);
    config.updater_pubkey = tool->public_key_setting();

    test::fs::create_directories(home.root / "bin");
    program = home.root / "bin" / "norvo";
    test::write_file(program, old_program);
    // The install test expects 0750 on the new file as well, which shows that the mode is taken
    // over from the old one.
    chmod(program.c_str(), 0750);
    // The package records how it was started.
    const std::string started = (home.root / "started.txt").string();
    package = "#!/bin/sh\nprintf '%s\\n' \"$@\" \"marker=$" + std::string(kRestartMarker) + "\" > '" + started +
              ".'$$\nmv '" + started + ".'$$ '" + started + "'\n";
    test::write_file(home.root / "package", package);
    signature = *tool->sign(home.root / "package");
    feed.serve("/pkg", 200, package);
    offer_version("0.3.0");
  }

  // An empty sig_override means the signature from SetUp, whatever version is offered. That
  // signature is good for 0.3.0, so a test that installs under another version has to bring its
  // own.
  void offer_version(const std::string& version, const std::string& sig_override = "") {
    const json m = {{"version", version},
                    {"notes", "Faster."},
                    {"pub_date", "2026-11-02T09:00:00Z"},
                    {"platforms",
                     {{"linux-x86_64",
                       {{"url", feed.url("/pkg")},
                        {"signature", test::to_base64(sig_override.empty() ? signature : sig_override)}}}}}};
    feed.serve(kManifestPath, 200, m.dump());
  }

  // What the started package recorded, once it has run.
  std::string wait_started() {
    // The wait is up to 500 rounds of 10 ms, about 5 s. The file is removed after reading, so that
    // the start after a second install can't be mistaken for the first.
    const auto file = home.root / "started.txt";
    for (int i = 0; i < 500 && !test::fs::exists(file); ++i) std::this_thread::sleep_for(10ms);
    const std::string text = test_support::read_file_bytes(file);
    test::fs::remove(file);
    return text;
  }

  // The lambdas keep `this`, so an Updater built from these hooks must not outlive the fixture.
  UpdaterHooks hooks() {
    UpdaterHooks h;
    h.call = [this](const std::string& cmd, const json& args) -> Result<json> {
      calls.emplace_back(cmd, args);
      return json(nullptr);
    };
    // `emitted` is atomic because one test polls it while install() runs in another thread.
    // `events` has no lock, so it may be read only when no install is running.
    h.emit = [this](std::string name, std::string payload) {
      events.emplace_back(name, json::parse(payload));
      ++emitted;
    };
    // Counting instead of quitting keeps the test process alive, so the result of an install can
    // be inspected and install() can be called again.
    h.quit = [this] { ++quits; };
    h.policy = {home.root / "etc.json", home.root / "user.json"};
    h.platform = "linux-x86_64";
    h.program_file = [this]() -> Result<test::fs::path> { return program; };
    // The argument "a b" holds a space and must arrive as one argument, not split in two as a
    // shell would do.
    h.arguments = []() -> Result<std::vector<std::string>> {
      return std::vector<std::string>{"--module=health", "a b"};
    };
    return h;
  }

  test::TempHome home;
  test::FeedServer feed;
  std::optional<test::MinisignTool> tool;
  AppConfig config;
  test::fs::path program;
  std::string old_program = "#!/bin/sh\necho old\n";
  std::string package, signature;
  std::vector<std::pair<std::string, json>> calls;
  std::vector<std::pair<std::string, json>> events;
  int quits = 0;
  std::atomic<int> emitted{0};
};

TEST_F(UpdaterTest, ACheckOffersTheNewerReleaseAndStoresTheTime) {
  Updater u(config, hooks());
  auto offer = u.check();
  ASSERT_TRUE(offer.ok()) << offer.error().text();
  EXPECT_EQ(*offer,
            (json{{"version", "0.3.0"}, {"currentVersion", "0.2.0"}, {"notes", "Faster."}, {"date", "2026-11-02"}}));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, "settings_set");
  const std::string stamp = calls[0].second["settings"]["updates"]["lastCheck"].get<std::string>();
  // The fraction is missing or has 3, 6 or 9 digits, and UTC is written as +00:00, not as Z.
  EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00)")))
      << stamp;
  EXPECT_EQ(calls[0].second["settings"]["updates"].size(), 1u);  // merged: nothing else is touched

  // Nothing newer: null, the offer is cleared, and an install asks for a check first.
  offer_version("0.2.0");
  // The feed now names the version that is running, which is not newer, so the result is null and
  // not an error.
  EXPECT_EQ(*u.check(), json(nullptr));
  // A check that finds nothing new was still answered, so its time is stored too.
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(u.install().error().text(), "Check for updates first.");
  EXPECT_EQ(test_support::read_file_bytes(program), old_program);
}

TEST_F(UpdaterTest, AFailedCheckKeepsTheOfferAndTheTime) {
  Updater u(config, hooks());
  ASSERT_TRUE(u.check().ok());
  feed.serve(kManifestPath, 404, "gone");
  EXPECT_EQ(u.check().error().text(), "Couldn't check for updates: the server answered HTTP 404");
  // A number where the version text belongs is treated like a missing version.
  feed.serve(kManifestPath, 200, "{\"version\": 3}");
  EXPECT_EQ(u.check().error().text(), "Couldn't check for updates: the release feed names no version");
  // Still the one call from the first check: neither failure stored a time.
  EXPECT_EQ(calls.size(), 1u);
  // The offer of the first check is still there: the install goes ahead with it.
  ASSERT_TRUE(u.install().ok());
  EXPECT_EQ(test_support::read_file_bytes(program), package);
  EXPECT_FALSE(wait_started().empty());

  config.updater_endpoint = "";
  Updater none(config, hooks());
  EXPECT_EQ(none.check().error().text(), "Couldn't check for updates: this build names no release feed");
}

TEST_F(UpdaterTest, InstallReplacesTheProgramAndStartsIt) {
  Updater u(config, hooks());
  ASSERT_TRUE(u.check().ok());
  auto r = u.install();
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(*r, json(nullptr));
  EXPECT_EQ(test_support::read_file_bytes(program), package);
  struct stat st {};
  ASSERT_EQ(stat(program.c_str(), &st), 0);
  // The mask keeps the permission, setuid, setgid and sticky bits and drops the file type.
  EXPECT_EQ(st.st_mode & 07777, 0750u);  // the old file's mode
  EXPECT_EQ(quits, 1);
  // Counts whatever else lies in the program's folder, so a temporary file left behind by the swap
  // would be noticed.
  size_t leftovers = 0;
  for (const auto& e : test::fs::directory_iterator(program.parent_path())) leftovers += e.path() != program;
  EXPECT_EQ(leftovers, 0u);

  // One argument per line, then the marker with this process's own id, since the Updater runs in
  // the test itself.
  EXPECT_EQ(wait_started(), "--module=health\na b\nmarker=" + std::to_string(getpid()) + "\n");

  ASSERT_FALSE(events.empty());
  for (const auto& [name, p] : events) {
    EXPECT_EQ(name, "norvo://update-progress");
    EXPECT_EQ(p["total"], package.size());
  }
  // The last event must report the full size, so that whoever shows the progress sees it reach the
  // end.
  EXPECT_EQ(events.back().second["downloaded"], package.size());
  // The offer stays for another install.
  EXPECT_TRUE(u.install().ok());
  EXPECT_FALSE(wait_started().empty());
}

TEST_F(UpdaterTest, APackageThatFailsItsCheckIsNeverInstalled) {
  std::string tampered = package;
  // Flips the lowest bit of the "i" in "printf" (0x69 becomes 0x68, an "h"). The size stays right,
  // so only the signature can reveal it.
  tampered[12] ^= 1;
  feed.serve("/tampered", 200, tampered);
  // This one announces the full length but ends after 20 bytes; the next one announces no length.
  feed.serve("/cut", 200, package, false, 20);
  feed.serve("/unsized", 200, package, true);
  const std::string other_sig = *tool->sign(home.root / "package", true);  // still good

  struct Case {
    std::string url;
    std::string signature;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"/tampered", signature, kRefused + "the signature does not match the package)"},
      {"/missing", signature, kRefused + "the server answered HTTP 404)"},
      {"/cut", signature, kRefused + "the download ended after 20 of " + std::to_string(package.size()) + " bytes)"},
      {"/pkg", "not a signature", kRefused + "the signature is not a minisign signature)"},
  };
  for (const auto& c : cases) {
    // The signature goes in as plain text here, while offer_version() wraps it in Base64. Both
    // forms are read: the last install of this test succeeds with plain text.
    const json m = {{"version", "0.3.0"},
                    {"platforms", {{"linux-x86_64", {{"url", feed.url(c.url)}, {"signature", c.signature}}}}}};
    feed.serve(kManifestPath, 200, m.dump());
    Updater u(config, hooks());
    // Every case passes the check, even the missing package and the unreadable signature; the
    // faults come out in install().
    ASSERT_TRUE(u.check().ok()) << c.url;
    EXPECT_EQ(u.install().error().text(), c.message) << c.url;
    EXPECT_EQ(test_support::read_file_bytes(program), old_program) << c.url;
    EXPECT_EQ(quits, 0);
  }
  EXPECT_FALSE(test::fs::exists(home.root / "started.txt"));

  // No length announced: every progress event says so, and the legacy signature is accepted.
  events.clear();
  const json m = {{"version", "0.3.0"},
                  {"platforms", {{"linux-x86_64", {{"url", feed.url("/unsized")}, {"signature", other_sig}}}}}};
  feed.serve(kManifestPath, 200, m.dump());
  Updater u(config, hooks());
  ASSERT_TRUE(u.check().ok());
  ASSERT_TRUE(u.install().ok());
  EXPECT_FALSE(wait_started().empty());
  ASSERT_FALSE(events.empty());
  for (const auto& [name, p] : events) EXPECT_TRUE(p["total"].is_null());
}

// The manifest is not signed; the signature's trusted comment names the release. A feed that offers
// one version for a package signed as another (an old one, to roll the program back) installs nothing.
TEST_F(UpdaterTest, TheSignedReleaseMustBeTheOfferedOne) {
  struct Case {
    std::string feed_version;
    std::string trusted;
    std::string message;
  };
  // The first two cases offer an older package, or one of the running version, as 0.9.0. Two
  // version fields are refused even though the first one matches the offer, and a comment of a
  // single blank counts as empty.
  const std::vector<Case> cases = {
      {"0.9.0", "version:0.1.0 platform:linux-x86_64",
       "the package was signed as version 0.1.0, but the feed offers 0.9.0"},
      {"0.9.0", "version:0.2.0 platform:linux-x86_64",
       "the package was signed as version 0.2.0, but the feed offers 0.9.0"},
      {"0.3.0", "version:0.3.0 platform:linux-aarch64",
       "the package was signed for linux-aarch64, not for linux-x86_64"},
      {"0.3.0", "timestamp:1700000000\tfile:norvo.AppImage\thashed",
       "the signature's trusted comment \"timestamp:1700000000\tfile:norvo.AppImage\thashed\" does not name one "
       "version and one platform"},
      {"0.3.0", "version:0.3.0 version:0.4.0 platform:linux-x86_64",
       "the signature's trusted comment \"version:0.3.0 version:0.4.0 platform:linux-x86_64\" does not name one "
       "version and one platform"},
      {"0.3.0", " ", "the signature's trusted comment is empty, so it names no release"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.trusted);
    // Signs the unchanged package with the fixture's key, so the signature itself is valid and the
    // refusal can come only from the trusted comment.
    const auto sig = tool->sign(home.root / "package", false, c.trusted);
    ASSERT_TRUE(sig);
    offer_version(c.feed_version, *sig);
    Updater u(config, hooks());
    auto offer = u.check();
    ASSERT_TRUE(offer.ok()) << offer.error().text();
    // The check passes on the feed's version as it stands; it is compared with the signed one in
    // install().
    EXPECT_EQ((*offer)["version"], c.feed_version);
    EXPECT_EQ(u.install().error().text(), kRefused + c.message + ")");
    EXPECT_EQ(test_support::read_file_bytes(program), old_program);
    EXPECT_EQ(quits, 0);
  }
  EXPECT_FALSE(test::fs::exists(home.root / "started.txt"));

  // Other fields beside the two are allowed, in any order.
  const auto sig = tool->sign(home.root / "package", false, "platform:linux-x86_64\ttimestamp:1\tversion:v0.3.0");
  ASSERT_TRUE(sig);
  // Tabs separate the fields just as spaces do, and the "v" of v0.3.0 doesn't matter when it is
  // compared with 0.3.0.
  offer_version("0.3.0", *sig);
  Updater u(config, hooks());
  ASSERT_TRUE(u.check().ok());
  auto r = u.install();
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(test_support::read_file_bytes(program), package);
  EXPECT_FALSE(wait_started().empty());
}

TEST_F(UpdaterTest, AnUnusableKeyTurnsUpdatesOffFromTheStart) {
  // The key is cut before the Updater is built, so the reason is there without any check having
  // run.
  config.updater_pubkey = config.updater_pubkey.substr(0, config.updater_pubkey.size() / 2);
  Updater u(config, hooks());
  const auto reason = u.disabled_reason();
  ASSERT_TRUE(reason);
  // With position 0, rfind matches only at the start of the text. The parse error that follows is
  // left open, as it depends on where the cut falls.
  EXPECT_EQ(
      reason->rfind("This build of Norvo can't check for updates: the update key is not a minisign public key", 0), 0u)
      << *reason;
  // Both calls answer with the same reason and stop before a request goes out.
  EXPECT_EQ(u.check().error().text(), *reason);
  EXPECT_EQ(u.install().error().text(), *reason);
  EXPECT_EQ(feed.requests(), 0);
}

TEST_F(UpdaterTest, OneInstallAtATimeAndTheExitEndsTheDownload) {
  feed.serve_stalling("/slow", package);
  const json m = {{"version", "0.3.0"},
                  {"platforms", {{"linux-x86_64", {{"url", feed.url("/slow")}, {"signature", signature}}}}}};
  feed.serve(kManifestPath, 200, m.dump());
  Updater u(config, hooks());
  ASSERT_TRUE(u.check().ok());
  std::string first;
  // The thread writes `first` and the test reads it only after join(), so it needs no lock.
  std::thread t([&] { first = u.install().error().text(); });
  // Waiting for the first event makes sure that the install is really in the middle of its
  // download when the second one is tried and the first is cancelled.
  for (int i = 0; i < 500 && emitted == 0; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_GT(emitted, 0);  // the first chunk arrived; the download now waits
  // The second call must come back with an error while the first is still stalled; waiting for its
  // turn would hang the test here.
  EXPECT_EQ(u.install().error().text(), "An update is being installed already.");
  const auto asked = std::chrono::steady_clock::now();
  u.cancel();
  t.join();
  // cancel() has to break a download that is waiting for data, not leave it to run into a network
  // timeout.
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 5s);
  EXPECT_EQ(first, kRefused + "Norvo is shutting down)");
  EXPECT_EQ(test_support::read_file_bytes(program), old_program);
  // Cancelling lasts: the same Updater refuses a later check too.
  EXPECT_EQ(u.check().error().text(), "Couldn't check for updates: Norvo is shutting down");
}

TEST_F(UpdaterTest, AProgramThatCannotBeReplacedIsReported) {
  auto h = hooks();
  // /proc takes no new files, not even from root, so writing the new program into that folder
  // fails whoever runs the test.
  h.program_file = []() -> Result<test::fs::path> { return test::fs::path("/proc/cpuinfo"); };
  Updater u(config, h);
  ASSERT_TRUE(u.check().ok());
  const std::string text = u.install().error().text();
  // What follows is the reason for the failed write, which isn't compared; the start already shows
  // that the download went well and the replacement didn't.
  EXPECT_EQ(text.rfind("The update was downloaded but couldn't be started: writing into /proc: ", 0), 0u) << text;
  EXPECT_EQ(quits, 0);
}

TEST_F(UpdaterTest, SwitchedOffUpdatesContactNothing) {
  test::write_file(home.root / "etc.json", R"({"DisableUpdates": 1})");
  Updater u(config, hooks());
  EXPECT_EQ(u.check().error().text(), "Turned off by your administrator (computer policy).");
  EXPECT_EQ(u.install().error().text(), "Turned off by your administrator (computer policy).");
  EXPECT_EQ(feed.requests(), 0);
  // No settings call either: a check that is switched off stores no time.
  EXPECT_TRUE(calls.empty());
}

TEST(CheckTime, IsUtcWithTheFractionAsNeeded) {
  using namespace std::chrono;
  const sys_time<nanoseconds> base = sys_days{year{2026} / 12 / 19} + hours(6) + minutes(30);
  EXPECT_EQ(check_time_text(base), "2026-12-19T06:30:00+00:00");
  EXPECT_EQ(check_time_text(base + milliseconds(500)), "2026-12-19T06:30:00.500+00:00");
  // One microsecond needs six digits where 500 ms needed three: the fraction grows in groups of
  // three until nothing is lost.
  EXPECT_EQ(check_time_text(base + microseconds(1)), "2026-12-19T06:30:00.000001+00:00");
  EXPECT_EQ(check_time_text(base + nanoseconds(123456789)), "2026-12-19T06:30:00.123456789+00:00");
  // One second before 1970 is a negative count. Splitting it into days must round down, since
  // rounding toward zero would give 1 January 1970.
  EXPECT_EQ(check_time_text(sys_days{year{1969} / 12 / 31} + hours(23) + minutes(59) + seconds(59)),
            "1969-12-31T23:59:59+00:00");
}

}  // namespace
}  // namespace norvo::app
