#pragma once
// Starting child processes: the one way every part of the system starts another program (the desktop's
// opener, the browser, the Java bridge, ...).
//
// The child gets a clean start whatever this process holds: no shell (the arguments are passed as
// they are), none of this process's descriptors from 3 up (the page server's connections, the store,
// pipes of other children), default dispositions for every signal (this process ignores SIGPIPE), an
// empty signal mask, and standard streams on /dev/null unless the caller lends descriptors for them.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "norvo/text/result.hpp"

namespace norvo::base {

struct ChildSpec {
  // The program and its arguments; a program name without '/' is searched in PATH.
  std::vector<std::string> argv;
  // The child's environment as NAME=value texts; none: this process's.
  std::optional<std::vector<std::string>> environment;
  // The child's working folder; none: this process's.
  std::optional<std::filesystem::path> working_folder;
  // Descriptors that become the child's standard input, output and error (the caller keeps and closes
  // its own); -1: /dev/null.
  int stdin_fd = -1;
  int stdout_fd = -1;
  int stderr_fd = -1;
};

// Starts the child and gives its process id; the caller reaps it (waitpid). Fails with
// "starting {program}" and the system's text as cause.
Result<pid_t> spawn_child(const ChildSpec& spec);

// Starts the child and does not wait for it: a thread of its own reaps it and then calls on_exit (when
// given) with the exit code, or 128 + the signal's number when a signal ended it. on_exit runs on that
// thread, possibly after the caller has returned: it may only use what it owns.
Status spawn_detached(const ChildSpec& spec, std::function<void(int exit_code)> on_exit = {});

}  // namespace norvo::base
