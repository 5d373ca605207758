/*
 * Two commands that block their caller until a time has passed, enough calls have arrived or a
 * stop is requested. They are handed out as one function that picks by command name and answers
 * nullopt for other names. Both work on one tally of arrivals per party: test_sleep may add to it,
 * test_meet adds to it and waits on it. The counts only grow, so a party name stays met once its
 * count was reached.
 */
#include "test_commands.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "norvo/commands/service_call.hpp"

namespace norvo::test {

namespace {

struct Meetings {
  std::mutex lock;
  std::condition_variable arrived;
  std::map<std::string, uint64_t> arrivals;  // calls arrived per party

  void arrive(const std::string& party) {
    std::lock_guard guard(lock);
    ++arrivals[party];
    arrived.notify_all();
  }
};

Result<nlohmann::json> test_sleep(Meetings& m, const nlohmann::json& args, const std::stop_token& stop) {
  if (!args.is_object() || !args.contains("ms") || !args["ms"].is_number_unsigned())
    return Error("missing argument 'ms'");
  const auto ms = args["ms"].get<uint64_t>();
  // A test that meets this party knows the call is running.
  if (args.contains("party") && args["party"].is_string()) m.arrive(args["party"].get<std::string>());
  // Only the JSON value true counts; 1 or "true" leaves the call open to a stop.
  const bool ignore_stop = args.contains("ignoreStop") && args["ignoreStop"] == true;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::min<uint64_t>(ms, 60000));
  while (std::chrono::steady_clock::now() < until) {
    if (!ignore_stop && stop.stop_requested()) return Error(std::string(commands::kStoppedMessage));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return nlohmann::json{{"slept", ms}};
}

Result<nlohmann::json> test_meet(Meetings& m, const nlohmann::json& args, const std::stop_token& stop) {
  if (!args.is_object() || !args.contains("party") || !args["party"].is_string())
    return Error("missing argument 'party'");
  if (!args.contains("count") || !args["count"].is_number_unsigned()) return Error("missing argument 'count'");
  const std::string party = args["party"].get<std::string>();
  const auto count = args["count"].get<uint64_t>();
  std::unique_lock guard(m.lock);
  // The call counts itself first, so with count 2 it waits for one other.
  ++m.arrivals[party];
  m.arrived.notify_all();
  // A stop also ends the wait, so the count is compared again: one arrival of two and a stop gives
  // met false.
  const bool met = m.arrived.wait_for(guard, std::chrono::seconds(10), [&] {
    return m.arrivals[party] >= count || stop.stop_requested();
  }) && m.arrivals[party] >= count;
  return nlohmann::json{{"met", met}};
}

}  // namespace

app::PortCommands waiting_commands() {
  // Shared, because copies of the returned function must see the same tally.
  auto meetings = std::make_shared<Meetings>();
  return [meetings](const std::string& cmd, const nlohmann::json& args,
                    std::stop_token stop) -> std::optional<Result<nlohmann::json>> {
    if (cmd == "test_sleep") return test_sleep(*meetings, args, stop);
    if (cmd == "test_meet") return test_meet(*meetings, args, stop);
    return std::nullopt;
  };
}

}  // namespace norvo::test
