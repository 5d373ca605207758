/*
 * Starts child processes through posix_spawn with a clean signal state and only the three standard
 * descriptors open. The setup calls gather their first error, and nothing is started when one
 * failed. The detached form starts the child the same way, then leaves a thread to wait for it and
 * report its exit code.
 */
#include "norvo/base/child_process.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <system_error>
#include <thread>

extern char** environ;

namespace norvo::base {

namespace {

// posix_spawn's attributes and file actions, destroyed on every path.
struct SpawnSetup {
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  SpawnSetup() {
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

int check(int rc, int& first_error) {
  if (rc != 0 && first_error == 0) first_error = rc;
  return rc;
}

}  // namespace

// The caller owns the returned pid and has to wait for it, or the ended child stays a zombie.
Result<pid_t> spawn_child(const ChildSpec& spec) {
  if (spec.argv.empty() || spec.argv[0].empty()) return Error("starting a program", {"no program was named"});
  const std::string& program = spec.argv[0];
  auto fail = [&](int err) { return Error("starting " + program, {std::generic_category().message(err)}); };

  SpawnSetup s;
  int err = 0;
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  check(posix_spawnattr_setsigmask(&s.attr, &none), err);
  check(posix_spawnattr_setsigdefault(&s.attr, &all), err);
  // The mask and the default handlers set above take effect only with these flags.
  check(posix_spawnattr_setflags(&s.attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF), err);
  const int lent[3] = {spec.stdin_fd, spec.stdout_fd, spec.stderr_fd};
  for (int fd = 0; fd < 3; ++fd) {
    if (lent[fd] >= 0)
      check(posix_spawn_file_actions_adddup2(&s.actions, lent[fd], fd), err);
    else
      check(posix_spawn_file_actions_addopen(&s.actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0), err);
  }
  // File actions run in the order added, so the lent descriptors are already duplicated onto 0 to
  // 2 when everything from 3 up is closed.
  check(posix_spawn_file_actions_addclosefrom_np(&s.actions, 3), err);
  if (spec.working_folder) check(posix_spawn_file_actions_addchdir_np(&s.actions, spec.working_folder->c_str()), err);
  if (err != 0) return fail(err);

  // argv needs writable pointers, so they point into this copy, which must live until the spawn
  // call returns.
  std::vector<std::string> args = spec.argv;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_texts;
  std::vector<char*> envp;
  if (spec.environment) {
    env_texts = *spec.environment;
    for (std::string& e : env_texts) envp.push_back(e.data());
    envp.push_back(nullptr);
  }
  // An environment given but empty starts the child with no variables; one not given passes on
  // this process's own.
  char** env = spec.environment ? envp.data() : environ;
  pid_t pid = 0;
  const int rc = program.find('/') == std::string::npos
                     ? posix_spawnp(&pid, program.c_str(), &s.actions, &s.attr, argv.data(), env)
                     : posix_spawn(&pid, program.c_str(), &s.actions, &s.attr, argv.data(), env);
  if (rc != 0) return fail(rc);
  return pid;
}

Status spawn_detached(const ChildSpec& spec, std::function<void(int exit_code)> on_exit) {
  auto pid = spawn_child(spec);
  if (!pid) return pid.take_error();
  // The thread waits even without a callback, since that wait reaps the child. `on_exit` runs on
  // this thread, not the caller's.
  std::thread([pid = *pid, on_exit = std::move(on_exit)] {
    int status = 0;
    pid_t r = 0;
    while ((r = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (!on_exit) return;
    if (r < 0)
      on_exit(127);
    else
      on_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }).detach();
  return ok_status();
}

}  // namespace norvo::base
