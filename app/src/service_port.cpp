// The program's service: norvo.db in the data folder and the command entry over it.
// With NORVO_TEST_COMMANDS=1 in the environment the port also offers two commands that only wait:
// test_sleep {ms, ignoreStop, party} (ignoreStop: true makes it deaf to the shutdown's stop, like a call
// stuck in the system; party: it arrives at that party of test_meet as it starts) and test_meet {party,
// count}, which waits until `count` calls of the party have arrived (at most ten seconds) and answers
// {"met": true} when they did. The program's own tests use them to
// show that calls overlap and how the exit treats them. They are off by default.
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

#include "norvo/commands/service_call.hpp"
#include "norvo/core/service.hpp"
#include "port_bindings.hpp"
#include "service_port.hpp"

namespace norvo::app {

namespace {

struct PortState {
  std::shared_ptr<core::Service> service;
  std::shared_ptr<commands::SaveDialogPaths> saved_paths;
  // Requested at shutdown; every call's shell context carries its token.
  std::stop_source stop;
  bool test_commands = false;
  std::mutex meet_lock;
  std::condition_variable meet_arrived;
  std::map<std::string, uint64_t> meet_arrivals;  // test_meet: calls arrived per party
};

void arrive(PortState& s, const std::string& party) {
  std::lock_guard lock(s.meet_lock);
  ++s.meet_arrivals[party];
  s.meet_arrived.notify_all();
}

Result<nlohmann::json> test_sleep(PortState& s, const nlohmann::json& args) {
  if (!args.is_object() || !args.contains("ms") || !args["ms"].is_number_unsigned())
    return Error("missing argument 'ms'");
  const auto ms = args["ms"].get<uint64_t>();
  // A test that meets this party knows the call is running.
  if (args.contains("party") && args["party"].is_string()) arrive(s, args["party"].get<std::string>());
  const bool ignore_stop = args.contains("ignoreStop") && args["ignoreStop"] == true;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::min<uint64_t>(ms, 60000));
  while (std::chrono::steady_clock::now() < until) {
    if (!ignore_stop && s.stop.stop_requested()) return Error(std::string(commands::kStoppedMessage));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return nlohmann::json{{"slept", ms}};
}

Result<nlohmann::json> test_meet(PortState& s, const nlohmann::json& args) {
  if (!args.is_object() || !args.contains("party") || !args["party"].is_string())
    return Error("missing argument 'party'");
  if (!args.contains("count") || !args["count"].is_number_unsigned()) return Error("missing argument 'count'");
  const std::string party = args["party"].get<std::string>();
  const auto count = args["count"].get<uint64_t>();
  std::unique_lock lock(s.meet_lock);
  ++s.meet_arrivals[party];
  s.meet_arrived.notify_all();
  const bool met = s.meet_arrived.wait_for(lock, std::chrono::seconds(10), [&] {
    return s.meet_arrivals[party] >= count || s.stop.stop_requested();
  }) && s.meet_arrivals[party] >= count;
  return nlohmann::json{{"met", met}};
}

}  // namespace

Result<ServicePort> open_service_port(const std::filesystem::path& data_folder, const p6::LaunchContext& launch) {
  auto opened = core::service_open(data_folder, p6::clone_launch_context(launch));
  if (!opened.ok()) return opened.take_error();

  auto state = std::make_shared<PortState>();
  state->service = std::move(opened).value();
  state->service->ports = program_ports();
  if (Status bound = core::check_ports_bound(state->service->ports); !bound) return bound.take_error();
  state->saved_paths = std::make_shared<commands::SaveDialogPaths>();
  const char* flag = std::getenv("NORVO_TEST_COMMANDS");
  state->test_commands = flag && std::string(flag) == "1";

  ServicePort port;
  port.saved_paths = state->saved_paths;
  port.reply = [state](const std::string& cmd, const nlohmann::json& args) -> Result<wire::Reply> {
    auto tree = [](Result<nlohmann::json> r) -> Result<wire::Reply> {
      if (!r) return r.take_error();
      return wire::Reply(std::move(*r));
    };
    if (state->test_commands && cmd == "test_sleep") return tree(test_sleep(*state, args));
    if (state->test_commands && cmd == "test_meet") return tree(test_meet(*state, args));
    commands::ShellContext shell;
    shell.save_dialog_paths = state->saved_paths.get();
    shell.stop = state->stop.get_token();
    return commands::service_reply(*state->service, shell, cmd, args);
  };
  port.call = [reply = port.reply](const std::string& cmd, const nlohmann::json& args) -> Result<nlohmann::json> {
    Result<wire::Reply> r = reply(cmd, args);
    if (!r) return r.take_error();
    return std::move(*r).value();
  };
  port.set_launch_context = [state](const p6::LaunchContext& ctx) {
    (void)core::set_launch_context(*state->service, p6::clone_launch_context(ctx));
  };
  // Running calls and the background jobs they started see the stop through their tokens.
  port.shutdown = [state] { state->stop.request_stop(); };
  return port;
}

}  // namespace norvo::app
