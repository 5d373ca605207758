#pragma once
// The shell's updater: the check against the release feed, the pending offer, and the installation
// of a downloaded, verified package followed by the restart.
#include <sys/types.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app_config.hpp"
#include "service_port.hpp"
#include "update/download.hpp"
#include "update/manifest.hpp"
#include "update/minisign.hpp"
#include "update/policy.hpp"

namespace norvo::app {

struct UpdaterHooks {
  ServiceCall call;                                                 // the service: stores lastCheck
  std::function<void(std::string name, std::string payload)> emit;  // events for the page
  std::function<void()> quit;  // ends this process in order once the new program runs
  PolicyFiles policy;
  std::string platform = current_platform();
  DownloadLimits feed_limits{1u << 20, std::chrono::seconds(30), std::chrono::seconds(60), std::chrono::seconds(30)};
  DownloadLimits package_limits{};
  // The file that is replaced and the arguments of the new start (tests name their own).
  std::function<Result<std::filesystem::path>()> program_file;
  std::function<Result<std::vector<std::string>>()> arguments;
};

// The hooks of the running program: its policy files, its file and its arguments.
UpdaterHooks program_updater_hooks(const AppConfig& config, ServiceCall call,
                                   std::function<void(std::string, std::string)> emit, std::function<void()> quit);

// The time of a check as stored in lastCheck: UTC, RFC 3339, offset "+00:00".
std::string check_time_text(std::chrono::system_clock::time_point t);

class Updater {
 public:
  Updater(const AppConfig& config, UpdaterHooks hooks);

  std::optional<std::string> disabled_reason() const;
  // The offer of a newer release (version, currentVersion, notes, date) or null, or the message.
  Result<nlohmann::json> check();
  // Null once the new program has been started and this one is ending, or the message.
  Result<nlohmann::json> install();
  // Ends running downloads and refuses new ones (the program is ending).
  void cancel();

 private:
  const AppConfig& config_;
  UpdaterHooks hooks_;
  std::optional<MinisignKey> key_;   // read at start; none: updates are off with the key's reason
  mutable std::mutex pending_lock_;  // held only while the offer is read or replaced
  std::optional<ReleaseOffer> pending_;
  std::mutex install_lock_;  // one installation at a time
  std::atomic<bool> cancelled_{false};
};

}  // namespace norvo::app
