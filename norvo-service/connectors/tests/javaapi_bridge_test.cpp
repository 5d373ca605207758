// The bridge's process and protocol against a fake bridge: request forms, replies and every fault.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "bridge_support.hpp"
#include "norvo/connectors/javaapi_bridge.hpp"
#include "norvo/test_support/temp_dir.hpp"

namespace norvo::connectors {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test_support::read_file_bytes;
using test_support::TempDir;
using testing::fake_config;
using testing::read_lines;
using testing::write_fake_java;

// Goes first in a script that should get past the start, since the bridge is pinged before the
// sign-in is sent.
constexpr const char* kPing = R"({"ok":true,"bridge":"1"})";

// Short limits keep the silent cases quick. The expected texts quote them as "within 1.5 s", so a
// change here must be made there too.
BridgeDeadlines quick() {
  BridgeDeadlines d;
  d.start = std::chrono::milliseconds(1500);
  d.request = std::chrono::milliseconds(1500);
  d.load = std::chrono::milliseconds(1500);
  return d;
}

// A class file opens with the bytes CA FE BA BE and holds its major version in bytes 6 and 7, high
// byte first, so byte 7 alone is enough for 52. The size check comes first because the bytes are
// then indexed.
TEST(JavaApiBridge, EmbedsAJava8ClassFile) {
  const auto bytes = embedded_bridge_class();
  if (bytes.empty()) GTEST_SKIP() << "built without a JDK: no bridge class";
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(bytes[0], 0xCA);
  EXPECT_EQ(bytes[1], 0xFE);
  EXPECT_EQ(bytes[7], 52);  // class-file version 52.0: Java 8
}

// Three spaces count as no name. There is no skip for builds without a JDK, so the name has to be
// refused before the embedded class matters, and the absent data folder shows that nothing was
// created.
TEST(JavaApiBridge, BlankUserNameFailsBeforeAnythingIsWritten) {
  TempDir tmp;
  auto config = fake_config(write_fake_java(tmp.path(), {kPing}), "   ");
  auto s = bridge_start(config, "pw", tmp.path() / "data");
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().text(), "enter a P6 user name");
  EXPECT_FALSE(fs::exists(tmp.path() / "data"));
}

// The scripted replies are used one per request, in order: ping, sign-in, first project list,
// second project list, load. The sign-out has no scripted reply and must still be sent.
TEST(JavaApiBridge, SignsInWithTheRequestFormsAndKeepsTheSession) {
  if (embedded_bridge_class().empty()) GTEST_SKIP() << "built without a JDK: no bridge class";
  TempDir tmp;
  const fs::path java = write_fake_java(tmp.path(), {kPing, R"({"ok":true,"database":"PMDB"})",
                                                     R"({"ok":true,"projects":[{"ObjectId":4000000000,"Id":"P"}]})",
                                                     R"({"ok":true})", R"({"ok":true,"note":1})"});
  // Three treatments of spaces are checked against requests[1] below: the user name is sent as
  // typed, the blank database is left out of the request, and the RMI address is trimmed.
  auto config = fake_config(java, " planner ");
  config.database = "   ";
  config.rmi_url = "  rmi://p6:9099  ";
  auto s = bridge_start(config, "pa\"ss", tmp.path() / "data", quick());
  ASSERT_TRUE(s.ok()) << s.error().text();
  BridgeSession& session = **s;
  EXPECT_EQ(session.username, " planner ");
  // The configured database was blank, so this name comes from the sign-in reply.
  EXPECT_EQ(session.database, "PMDB");
  // 19 characters is the length of a date and time to the second, such as 2024-03-04T08:00:00.
  EXPECT_EQ(session.connected_at.size(), 19u);

  auto projects = bridge_list_projects(session);
  ASSERT_TRUE(projects.ok()) << projects.error().text();
  ASSERT_EQ(projects->size(), 1u);
  // 4000000000 is above 2147483647, so an id squeezed into a signed 32-bit integer on the way
  // would change here. The load below does the same in the other direction with 5000000000.
  EXPECT_EQ((*projects)[0]["ObjectId"].get<int64_t>(), 4000000000LL);
  // A projects reply without its array gives an empty list.
  auto none = bridge_list_projects(session);
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
  auto load = bridge_load_project(session, 5'000'000'000LL);
  ASSERT_TRUE(load.ok()) << load.error().text();

  // Copied first, because reset() destroys the session that holds it.
  const pid_t pid = session.pid;
  s->reset();  // signs out and ends the child
  // Signal 0 delivers nothing and only asks whether the process exists, so a non-zero result means
  // the child is gone.
  EXPECT_NE(::kill(pid, 0), 0);
  const auto requests = read_lines(java.parent_path() / "requests.log");
  ASSERT_GE(requests.size(), 5u);
  EXPECT_EQ(requests[0], R"({"cmd":"ping"})");
  // Keys are in alphabetical order because nlohmann::json sorts object keys by default; the quote
  // inside the password arrives escaped.
  EXPECT_EQ(requests[1], R"({"cmd":"login","password":"pa\"ss","rmiUrl":"rmi://p6:9099","user":" planner "})");
  EXPECT_EQ(requests[2], R"({"cmd":"projects"})");
  EXPECT_EQ(requests[4], R"({"cmd":"load","projectObjectId":5000000000})");
  EXPECT_EQ(requests.back(), R"({"cmd":"logout"})");
  // The class file was written, in the bridge's own folder, readable by this user alone.
  const fs::path class_file = tmp.path() / "data" / "p6bridge" / "NorvoP6Bridge.class";
  ASSERT_TRUE(fs::exists(class_file));
  // The mask leaves just the nine read, write and execute bits, which must equal 0600.
  EXPECT_EQ(fs::status(class_file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST(JavaApiBridge, ClassFileIsRewrittenOnlyWhenItDiffers) {
  if (embedded_bridge_class().empty()) GTEST_SKIP() << "built without a JDK: no bridge class";
  TempDir tmp;
  const fs::path dir = tmp.path() / "data" / "p6bridge";
  fs::create_directories(dir);
  const auto bytes = embedded_bridge_class();
  std::string changed(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  changed[changed.size() / 2] ^= 1;
  // Three kinds of stale file: the same size with one bit flipped, which a size check alone would
  // miss, one byte too long, and empty. Each must end up as the embedded bytes.
  for (const std::string& on_disk : {changed, changed + "x", std::string()}) {
    // The temporary stream is closed at the end of this statement, so the stale file is complete
    // on disk before the bridge starts.
    std::ofstream(dir / "NorvoP6Bridge.class", std::ios::binary | std::ios::trunc) << on_disk;
    auto s = bridge_start(fake_config(write_fake_java(tmp.path(), {kPing, R"({"ok":true})"})), "", tmp.path() / "data");
    ASSERT_TRUE(s.ok()) << s.error().text();
    EXPECT_EQ(read_file_bytes(dir / "NorvoP6Bridge.class"),
              std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
}

TEST(JavaApiBridge, EachFaultEndsInItsClearErrorWithinItsDeadline) {
  if (embedded_bridge_class().empty()) GTEST_SKIP() << "built without a JDK: no bridge class";
  // The error is a prefix, since the real text may go on with details such as the child's error
  // output.
  struct Case {
    std::vector<std::string> replies;
    std::string error;
  };
  // A single reply makes the start itself fail; with kPing in front, the fault moves to the
  // sign-in and the message changes with it. Only a boolean true in "ok" counts as success, so the
  // string "true" fails, and an "error" that is not a string is reported as unknown.
  const std::vector<Case> cases = {
      {{"EXIT"}, "the Norvo P6 bridge did not start: the P6 bridge closed unexpectedly. Error: the bridge gave up"},
      {{"SILENT"}, "the Norvo P6 bridge did not start: the P6 bridge did not answer within 1.5 s and was stopped. "},
      {{"this is not json"}, "the Norvo P6 bridge did not start: unreadable reply from the P6 bridge: "},
      {{"   "}, "the Norvo P6 bridge did not start: unreadable reply from the P6 bridge: "},
      {{R"({"ok":false})"}, "the Norvo P6 bridge did not start: unknown error"},
      {{R"({"ok":"true"})"}, "the Norvo P6 bridge did not start: unknown error"},
      {{R"({"ok":false,"error":5})"}, "the Norvo P6 bridge did not start: unknown error"},
      {{"[1,2]"}, "the Norvo P6 bridge did not start: unknown error"},
      {{"\xff\xfe"}, "the Norvo P6 bridge did not start: stream did not contain valid UTF-8"},
      {{kPing, R"({"ok":false,"error":"ServerException: bad password"})"},
       "P6 sign-in failed: ServerException: bad password"},
      {{kPing, "EXIT"}, "P6 sign-in failed: the P6 bridge closed unexpectedly. Error: the bridge gave up"},
  };
  for (const Case& c : cases) {
    // A fresh folder for each case keeps one fake's script and files away from the next.
    TempDir tmp;
    const auto began = std::chrono::steady_clock::now();
    auto s = bridge_start(fake_config(write_fake_java(tmp.path(), c.replies)), "pw", tmp.path() / "data", quick());
    const auto took = std::chrono::steady_clock::now() - began;
    ASSERT_FALSE(s.ok()) << c.replies[0];
    EXPECT_EQ(s.error().text().substr(0, c.error.size()), c.error) << c.replies[0];
    // At most two requests of 1.5 s each are waited for, so 10 s leaves ample room for starting
    // the process on a slow machine.
    EXPECT_LT(took, std::chrono::seconds(10)) << c.replies[0];
  }
}

// The third reply is SILENT, so the first project list runs into its deadline and the child is
// stopped. The session object stays, and the next request must report a stopped bridge rather than
// another timeout.
TEST(JavaApiBridge, ASessionWhoseChildDiedFailsEveryRequest) {
  if (embedded_bridge_class().empty()) GTEST_SKIP() << "built without a JDK: no bridge class";
  TempDir tmp;
  auto s = bridge_start(fake_config(write_fake_java(tmp.path(), {kPing, R"({"ok":true})", "SILENT"})), "pw",
                        tmp.path() / "data", quick());
  ASSERT_TRUE(s.ok()) << s.error().text();
  EXPECT_FALSE(bridge_exited(**s));
  auto first = bridge_list_projects(**s);
  ASSERT_FALSE(first.ok());
  // rfind with position 0 tests for a prefix; what follows in the message is left open.
  EXPECT_EQ(first.error().text().rfind("the P6 bridge did not answer within 1.5 s and was stopped.", 0), 0u);
  EXPECT_TRUE(bridge_exited(**s));
  auto again = bridge_list_projects(**s);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().text().rfind("the P6 bridge has stopped (", 0), 0u) << again.error().text();
}

TEST(JavaApiBridge, ErrorTailKeepsTheLast40LinesAndShowsTheNewestSix) {
  auto tail = std::make_shared<BridgeErrorTail>();
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::string text;
  for (int i = 1; i <= 50; ++i) text += (i % 10 == 0 ? "Picked up line " : "line ") + std::to_string(i) + "\r\n";
  text += "\nlast without end";
  // About 500 bytes fit in the pipe's buffer, so this write does not block although nobody is
  // reading yet.
  ASSERT_EQ(::write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fds[1]);
  // Runs on this thread and returns at end of input, so the write end has to be closed first or
  // the call would wait forever.
  bridge_stderr_reader(tail, fds[0]);
  ASSERT_EQ(tail->lines.size(), 40u);
  EXPECT_EQ(tail->lines.front(), "line 13");
  EXPECT_EQ(tail->lines[tail->lines.size() - 2], "");
  EXPECT_EQ(bridge_error_tail(*tail), "line 46 | line 47 | line 48 | line 49 |  | last without end");
  BridgeErrorTail empty;
  EXPECT_EQ(bridge_error_tail(empty), "");
}

TEST(JavaApiBridge, JavaRuntimeChoiceAndItsChecks) {
  TempDir tmp;
  wire::JavaConfig c;
  c.java = "  /opt/java/bin/java ";
  // A configured path wins and is trimmed, but is not checked for existence at this stage.
  EXPECT_EQ(find_java_exe(c), "/opt/java/bin/java");

  // A runtime under the install folder, then under its parent.
  const fs::path home = tmp.path() / "p6" / "api";
  fs::create_directories(home / "jre" / "bin");
  fs::create_directories(tmp.path() / "p6" / "jre" / "bin");
  // Both jre/bin folders exist, but only the parent's holds a java file, so it is the file that
  // decides and not the folder.
  std::ofstream(tmp.path() / "p6" / "jre" / "bin" / "java") << "";
  c = {};
  c.home = " " + home.string() + " ";
  // The path keeps its ".." unresolved, and the comparison is on that exact text.
  EXPECT_EQ(find_java_exe(c), (home / ".." / "jre" / "bin" / "java").string());
  std::ofstream(home / "jre" / "bin" / "java") << "";
  EXPECT_EQ(find_java_exe(c), (home / "jre" / "bin" / "java").string());

  const fs::path fake = write_fake_java(tmp.path(), {});
  EXPECT_TRUE(check_java_exe(fake.string()).ok());
  EXPECT_EQ(check_java_exe("java").error().text(),
            "no Java runtime was found; set the full path of a program named java");
  EXPECT_EQ(check_java_exe("bin/java").error().text(),
            "no Java runtime was found; set the full path of a program named java");
  // /bin/sh exists and can be run, so the file name alone is what gets it refused.
  EXPECT_EQ(check_java_exe("/bin/sh").error().text(), "the Java runtime must be a program named java");
  EXPECT_EQ(check_java_exe((tmp.path() / "missing" / "java").string()).error().text(), "No such file or directory");
  // This file was made by a plain stream and has no execute bit, hence the permission error.
  EXPECT_EQ(check_java_exe((home / "jre" / "bin" / "java").string()).error().text(), "Permission denied");
}

// The process could not be launched at all, so the message names the path and the system's reason,
// without the "did not start" wording used when a launched bridge fails.
TEST(JavaApiBridge, UnstartableRuntimeIsNamedInTheError) {
  if (embedded_bridge_class().empty()) GTEST_SKIP() << "built without a JDK: no bridge class";
  TempDir tmp;
  wire::JavaConfig c = fake_config(tmp.path() / "nowhere" / "java");
  auto s = bridge_start(c, "", tmp.path() / "data");
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().text(),
            "starting Java (" + (tmp.path() / "nowhere" / "java").string() + "): No such file or directory");
}

TEST(JavaApiBridge, LibraryFolderIsLibWhenThereElseTheInstallFolder) {
  TempDir tmp;
  // With no lib folder the install folder itself is the answer; creating lib changes the result on
  // the next call, so nothing is remembered between calls.
  EXPECT_EQ(integration_lib_dir(tmp.path().string()), tmp.path());
  fs::create_directories(tmp.path() / "lib");
  EXPECT_EQ(integration_lib_dir(tmp.path().string()), tmp.path() / "lib");
}

}  // namespace
}  // namespace norvo::connectors
