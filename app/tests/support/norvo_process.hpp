#pragma once
// Test support: runs the real program in private temporary folders and talks to it.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "norvo/test_support/temp_dir.hpp"

extern char** environ;

namespace norvo::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A temporary home with its own runtime and data folders, removed at the end.
struct TempHome {
  test_support::TempDir folder;
  fs::path root = folder.path(), runtime, data;
  TempHome() {
    runtime = root / "run";
    data = root / "data";
    fs::create_directories(runtime);
    fs::create_directories(data);
    chmod(runtime.c_str(), 0700);
  }
  fs::path instance_file() const { return runtime / "com.brantel.norvo" / "instance.json"; }
};

struct Instance {
  long long pid = 0;
  int port = 0;
  std::string token;
  std::string url;
};

inline std::optional<Instance> read_instance(const fs::path& file) {
  auto j = nlohmann::json::parse(test_support::read_file_bytes(file), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return Instance{j.value("pid", 0LL), j.value("port", 0), j.value("token", ""), j.value("url", "")};
}

// One run of a program with a chosen environment; its standard error goes to a file.
class Process {
 public:
  Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env_set,
          const std::vector<std::string>& env_unset, const fs::path& stderr_file)
      : stderr_file_(stderr_file) {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string kv = *e;
      const size_t eq = kv.find('=');
      if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    for (const auto& k : env_unset) env.erase(k);
    for (const auto& [k, v] : env_set) env[k] = v;
    std::vector<std::string> env_text;
    for (const auto& [k, v] : env) env_text.push_back(k + "=" + v);
    std::vector<char*> envp, args;
    for (auto& s : env_text) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv_copy = argv;
    for (auto& s : argv_copy) args.push_back(s.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, stderr_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, stderr_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    if (posix_spawnp(&pid_, args[0], &fa, &attr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
  }
  ~Process() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      int st = 0;
      waitpid(pid_, &st, 0);
    }
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t pid() const { return pid_; }

  // The exit code, or none when the process still runs after the timeout (-signal when killed by one).
  std::optional<int> wait_exit(std::chrono::milliseconds timeout) {
    if (exited_) return code_;
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (true) {
      int st = 0;
      const pid_t r = waitpid(pid_, &st, WNOHANG);
      if (r == pid_) {
        exited_ = true;
        code_ = WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st);
        return code_;
      }
      if (std::chrono::steady_clock::now() > until) return std::nullopt;
      std::this_thread::sleep_for(10ms);
    }
  }
  void signal(int sig) { kill(pid_, sig); }

  std::string stderr_text() const { return test_support::read_file_bytes(stderr_file_); }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
  int code_ = 0;
  fs::path stderr_file_;
};

// The program, started with the temporary home: the program a user runs (NORVO_BINARY), or the program
// built for the tests (NORVO_TEST_PROGRAM), which also takes the tests' update settings and commands from
// its environment.
class Norvo {
 public:
  Norvo(const TempHome& home, std::vector<std::string> args = {}, std::map<std::string, std::string> env = {},
        const std::string& log_name = "norvo", const std::string& program = NORVO_BINARY)
      : home_(home),
        proc_(argv_of(args, program), env_of(home, env), {"DISPLAY", "WAYLAND_DISPLAY", "NORVO_PORT"},
              home.root / (log_name + ".log")) {}

  Process& process() { return proc_; }

  // Waits until this run wrote its instance file and its server answers.
  std::optional<Instance> wait_ready(std::chrono::milliseconds timeout = 10s) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
      if (auto i = read_instance(home_.instance_file()); i && i->pid == proc_.pid() && i->port > 0) return i;
      if (proc_.wait_exit(0ms)) return std::nullopt;
      std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
  }

  // SIGTERM, then the exit code.
  std::optional<int> stop(std::chrono::milliseconds timeout = 10s) {
    proc_.signal(SIGTERM);
    return proc_.wait_exit(timeout);
  }

  static std::vector<std::string> argv_of(std::vector<std::string> args, const std::string& program) {
    args.insert(args.begin(), program);
    return args;
  }
  static std::map<std::string, std::string> env_of(const TempHome& home, std::map<std::string, std::string> env) {
    env.emplace("XDG_RUNTIME_DIR", home.runtime.string());
    env.emplace("XDG_DATA_HOME", home.data.string());
    env.emplace("NORVO_UI", "none");
    return env;
  }

 private:
  const TempHome& home_;
  Process proc_;
};

inline httplib::Headers bearer(const Instance& i) { return {{"Authorization", "Bearer " + i.token}}; }

// Sends one page command with the start's secret; gives the HTTP status and the parsed reply.
inline std::pair<int, nlohmann::json> page_command(const Instance& i, const std::string& command,
                                                   const nlohmann::json& args) {
  httplib::Client c("127.0.0.1", i.port);
  c.set_read_timeout(30, 0);
  auto r = c.Post(("/ipc/" + command).c_str(), bearer(i), args.dump(), "application/json");
  if (!r) return {0, nullptr};
  return {r->status, nlohmann::json::parse(r->body, nullptr, false)};
}

}  // namespace norvo::test
