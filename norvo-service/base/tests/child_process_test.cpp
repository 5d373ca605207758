/*
 * Starts real shell scripts through spawn_child and spawn_detached and checks what the child
 * inherited, how a failed start is worded and how an exit is reported. The first test spoils its
 * own process state before the start, lets the child print what it sees, and compares that text.
 * The detached test gets its result through a callback that fulfils a promise.
 */
#include "norvo/base/child_process.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <future>
#include <string>

#include "norvo/test_support/temp_dir.hpp"

namespace norvo::base {
namespace {

std::string read_to_end(int fd) {
  std::string out;
  char buf[512];
  ssize_t n = 0;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  return out;
}

// The child starts clean whatever this process holds: an inherited socket, an ignored SIGPIPE, a blocked
// signal. It sees only its standard streams (input /dev/null), in the folder it was given.
TEST(ChildProcess, StartsCleanInItsFolderWithTheLentStreams) {
  test_support::TempDir dir;
  int sockets[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);  // inheritable on purpose
  int out[2];
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  struct sigaction old_pipe {};
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &old_pipe), 0);
  sigset_t usr1, old_mask;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &usr1, &old_mask), 0);

  ChildSpec spec;
  // $$ stays the main shell's id inside $(...), so the listing shows the descriptors of the child
  // itself, not those of the ls pipeline.
  spec.argv = {
      "/bin/sh", "-c",
      "echo $NORVO_CHILD_TEST; echo sockets $(ls -l /proc/$$/fd | grep -c socket:); readlink /proc/$$/fd/0; pwd; "
      "while read -r k v; do case $k in SigBlk:|SigIgn:) echo \"$k $v\";; esac; done < /proc/$$/status"};
  spec.working_folder = dir.path();
  spec.environment = std::vector<std::string>{"NORVO_CHILD_TEST=given"};
  spec.stdout_fd = out[1];
  auto pid = spawn_child(spec);
  ::pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  ::sigaction(SIGPIPE, &old_pipe, nullptr);
  ::close(out[1]);
  ::close(sockets[0]);
  ::close(sockets[1]);
  // Checked only after the signal state is restored, so a failed start does not leave SIGPIPE
  // ignored for later tests.
  ASSERT_TRUE(pid.ok()) << pid.error().text();
  // Reading ends only when every write end of the pipe is closed, which is why this process closed
  // out[1] first.
  const std::string text = read_to_end(out[0]);
  ::close(out[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(*pid, &status, 0), *pid);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string folder = std::filesystem::canonical(dir.path()).string();
  // glibc's posix_spawn leaves its two internal signals (32, 33) ignored; no other signal is.
  const std::string head = "given\nsockets 0\n/dev/null\n" + folder + "\nSigBlk: 0000000000000000\nSigIgn: ";
  ASSERT_EQ(text.rfind(head, 0), 0u) << text;
  // Signal n is bit n-1, so the mask keeps signals 1 to 31. An inherited ignored SIGPIPE (13)
  // would show as 0x1000.
  EXPECT_EQ(std::stoull(text.substr(head.size()), nullptr, 16) & 0x7fffffffu, 0u) << text;
}

TEST(ChildProcess, FailuresNameTheProgram) {
  ChildSpec missing;
  missing.argv = {"norvo-no-such-program"};
  EXPECT_EQ(spawn_child(missing).error().text(), "starting norvo-no-such-program: No such file or directory");
  ChildSpec none;
  EXPECT_EQ(spawn_detached(none).error().text(), "starting a program: no program was named");
  ChildSpec bad_folder;
  bad_folder.argv = {"/bin/true"};
  bad_folder.working_folder = "/nonexistent-norvo-folder";
  EXPECT_EQ(spawn_child(bad_folder).error().text(), "starting /bin/true: No such file or directory");
}

TEST(ChildProcess, ADetachedChildIsReapedAndItsEndTold) {
  // The second script kills its own shell with signal 9, which is expected as 128 + 9 = 137.
  for (const auto& [script, expected] : {std::pair<const char*, int>{"exit 7", 7}, {"kill -9 $$", 128 + 9}}) {
    std::promise<int> code;
    ChildSpec spec;
    spec.argv = {"sh", "-c", script};
    ASSERT_TRUE(spawn_detached(spec, [&code](int c) { code.set_value(c); }).ok());
    // The child may have ended already; the promise keeps the code until the future is taken.
    auto f = code.get_future();
    ASSERT_EQ(f.wait_for(std::chrono::seconds(10)), std::future_status::ready) << script;
    EXPECT_EQ(f.get(), expected) << script;
  }
}

}  // namespace
}  // namespace norvo::base
