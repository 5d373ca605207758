#pragma once
// One running instance per user: a lock file and a Unix socket in the private runtime folder. A later
// start hands its command line to the running instance over the socket and ends.
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "norvo/text/result.hpp"

namespace norvo::app {

// A later start's command line: its arguments with its program path first, and its working folder.
struct ForwardedStart {
  std::vector<std::string> args;
  std::string cwd;
};

// The start message a later start sends, or none when the bytes are not one.
std::optional<ForwardedStart> read_forwarded_start(std::string_view message);

class InstanceGuard {
 public:
  ~InstanceGuard();
  InstanceGuard(const InstanceGuard&) = delete;
  InstanceGuard& operator=(const InstanceGuard&) = delete;

  // Starts accepting later starts; the handler runs on the guard's own thread, once per start, in order.
  void listen(std::function<void(ForwardedStart)> handler);
  // Stops accepting later starts and removes the socket; the lock stays held, so a later start waits
  // (up to 5 s) instead of becoming a second running instance while this one exits. Idempotent.
  void stop_listening();
  // Releases the lock: the next start becomes the running instance. Files that belong to the running
  // instance (instance.json) are removed before this. Idempotent.
  void release();
  // stop_listening, then release.
  void stop();

 private:
  friend Result<std::unique_ptr<InstanceGuard>> acquire_instance_guard(const std::filesystem::path&,
                                                                       const ForwardedStart&, bool*);
  friend Result<std::unique_ptr<InstanceGuard>> acquire_instance_guard_after(const std::filesystem::path&, pid_t,
                                                                             std::chrono::milliseconds);
  InstanceGuard() = default;
  static Result<std::unique_ptr<InstanceGuard>> take_over(int lock_fd, const std::filesystem::path& socket_path);
  void accept_loop(std::function<void(ForwardedStart)> handler);

  std::filesystem::path socket_path_;
  int lock_fd_ = -1;
  int listen_fd_ = -1;
  int wake_fd_[2] = {-1, -1};
  std::thread thread_;
  std::atomic<bool> stopped_{false};
};

// Becomes the running instance (the guard), or hands `start` to the instance that runs already and sets
// *forwarded (the result is then empty). Waits up to 5 s for an instance that is still starting.
Result<std::unique_ptr<InstanceGuard>> acquire_instance_guard(const std::filesystem::path& runtime_folder,
                                                              const ForwardedStart& start, bool* forwarded);

// The start that replaces the process `replaced` after an update: waits up to `wait` for that
// instance to let go of the lock and becomes the running instance, never handing its command line
// over to the instance it replaces.
Result<std::unique_ptr<InstanceGuard>> acquire_instance_guard_after(const std::filesystem::path& runtime_folder,
                                                                    pid_t replaced, std::chrono::milliseconds wait);

}  // namespace norvo::app
