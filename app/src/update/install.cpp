/*
 * Finds the running program's file, swaps in new bytes and starts the result as a fresh process.
 * The path and the arguments come from the environment and /proc, and start_replacement needs
 * both, since the new process is to repeat this run. Old and new process are linked by one
 * environment variable: start_replacement sets it to the old process id, and take_restart_marker
 * reads and removes it on the other side.
 */
#include "update/install.hpp"

#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "norvo/base/file_write.hpp"
#include "norvo/text/number.hpp"

extern char** environ;

namespace norvo::app {

namespace fs = std::filesystem;

namespace {

std::string sys_error(int err) { return std::strerror(err); }

}  // namespace

std::optional<pid_t> take_restart_marker() {
  const char* v = std::getenv(kRestartMarker);
  if (!v) return std::nullopt;
  // Parsed before unsetenv, because the pointer from getenv refers to the environment entry that
  // is about to be removed.
  const auto pid = parse_decimal_int(v);
  unsetenv(kRestartMarker);
  // The upper bound keeps the cast to pid_t from changing the number. A refused marker is removed
  // from the environment all the same.
  if (!pid || *pid <= 0 || *pid > INT32_MAX) return std::nullopt;
  return static_cast<pid_t>(*pid);
}

Result<fs::path> running_program_file() {
  std::error_code ec;
  // Inside an AppImage, /proc/self/exe leads into the mounted image, so the variable is what names
  // the file on disk.
  if (const char* image = std::getenv("APPIMAGE"); image && *image) {
    auto p = fs::canonical(image, ec);
    if (ec) return Error("finding the program file " + std::string(image), {ec.message()});
    return p;
  }
  // Needs to run before the file is replaced: afterwards the link refers to the deleted old file.
  auto p = fs::canonical("/proc/self/exe", ec);
  if (ec) return Error("finding the program file", {ec.message()});
  return p;
}

Result<std::vector<std::string>> running_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  if (!in) return Error("reading this program's arguments", {"/proc/self/cmdline cannot be read"});
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string all = ss.str();
  std::vector<std::string> args;
  size_t start = 0;
  while (start < all.size()) {
    // Each argument ends in a null byte: "norvo\0-x\0" gives "norvo" from 0 to 5, then "-x" from 6
    // to 8. An empty argument is kept as an empty string.
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.emplace_back(all, start, end - start);
    start = end + 1;
  }
  if (!args.empty()) args.erase(args.begin());
  return args;
}

Status replace_program_file(const fs::path& program, std::string_view bytes) {
  const fs::path folder = program.parent_path();
  if (auto w = base::replace_file(program, bytes, base::FileAccess::LikeReplaced); !w.ok())
    return Error("writing into " + folder.string(), {w.error().text()});
  return ok_status();
}

Result<pid_t> start_replacement(const fs::path& program, const std::vector<std::string>& args, pid_t replaced) {
  const std::string marker = std::string(kRestartMarker) + "=";
  std::vector<std::string> env;
  // An inherited marker is dropped so that the new program finds just one. The "=" in the
  // comparison keeps variables whose names merely begin the same way.
  for (char** e = environ; e && *e; ++e)
    if (std::strncmp(*e, marker.c_str(), marker.size()) != 0) env.emplace_back(*e);
  env.push_back(marker + int_text(replaced));
  std::vector<std::string> argv{program.string()};
  argv.insert(argv.end(), args.begin(), args.end());

  std::vector<char*> envp, argp;
  // The pointers refer into env and argv, so they are taken only once both lists are complete; a
  // later push_back could move the strings.
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  for (auto& s : argv) argp.push_back(s.data());
  argp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);  // the new program inherits no socket or lock
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);  // this process ignores SIGPIPE; the new program starts clean
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  // posix_spawn returns the error number instead of setting errno.
  const int err = posix_spawn(&pid, program.c_str(), &actions, &attr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (err != 0) return Error("starting " + program.string(), {sys_error(err)});
  return pid;
}

}  // namespace norvo::app
