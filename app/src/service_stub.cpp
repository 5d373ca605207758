// A stand-in for the service until the real one is wired in: it answers list_datasets with an empty list
// and launch_context with the current launch record; every other command is not available yet.
// With NORVO_TEST_COMMANDS=1 in the environment it also offers test_sleep {ms} (for tests only).
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "launch_json.hpp"
#include "service_port.hpp"

namespace norvo::app {

namespace {

struct StubService {
  std::mutex launch_lock;
  p6::LaunchContext launch;
  std::atomic<bool> stopping{false};
  bool test_commands = false;
};

Result<nlohmann::json> test_sleep(StubService& s, const nlohmann::json& args) {
  if (!args.is_object() || !args.contains("ms") || !args["ms"].is_number_integer())
    return Error("missing argument 'ms'");
  const auto ms = args["ms"].get<long long>();
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    if (s.stopping) return Error("cancelled");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return nlohmann::json{{"slept", ms}};
}

}  // namespace

Result<ServicePort> open_service_port(const std::filesystem::path& data_folder, const p6::LaunchContext& launch) {
  std::error_code ec;
  std::filesystem::create_directories(data_folder, ec);  // a failure shows when the folder is used
  if (!std::filesystem::is_directory(data_folder))
    return Error("opening the service", {"the data folder " + data_folder.string() + " does not exist"});

  auto s = std::make_shared<StubService>();
  s->launch = p6::clone_launch_context(launch);
  const char* flag = std::getenv("NORVO_TEST_COMMANDS");
  s->test_commands = flag && std::string(flag) == "1";

  ServicePort port;
  port.call = [s](const std::string& cmd, const nlohmann::json& args) -> Result<nlohmann::json> {
    if (cmd == "list_datasets") return nlohmann::json::array();
    if (cmd == "launch_context") {
      std::lock_guard lock(s->launch_lock);
      return nlohmann::json::parse(launch_record_json(s->launch).dump());
    }
    if (cmd == "test_sleep" && s->test_commands) return test_sleep(*s, args);
    return Error("command '" + cmd + "' is not available yet");
  };
  port.set_launch_context = [s](const p6::LaunchContext& ctx) {
    std::lock_guard lock(s->launch_lock);
    s->launch = p6::clone_launch_context(ctx);
  };
  port.shutdown = [s] { s->stopping = true; };
  return port;
}

}  // namespace norvo::app
