#pragma once
// The P6 Integration API bridge: our own Java program (NorvoP6Bridge) run as a child process, spoken to
// one JSON object per line over its standard input and output.
//
// A session owns the child: dropping it signs out, ends the process and waits for it. Requests on one
// session are not locked here; the holder (the service's bridge slot) serialises them. Every request has
// a deadline; when it passes the child is ended and the request fails, so a silent bridge never keeps
// the slot's lock for ever.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "norvo/connectors/p6_objects.hpp"
#include "norvo/text/result.hpp"
#include "norvo/wire/p6_config.hpp"

namespace norvo::connectors {

// The last lines of the bridge's standard error, shared by the session and its reader thread.
struct BridgeErrorTail {
  static constexpr std::size_t kMaxLines = 40;
  std::mutex mutex;
  std::deque<std::string> lines;  // oldest first
};

// How long a request may wait for its reply.
struct BridgeDeadlines {
  std::chrono::milliseconds start{std::chrono::seconds(30)};   // ping
  std::chrono::milliseconds request{std::chrono::minutes(2)};  // sign-in, project list
  std::chrono::milliseconds load{std::chrono::minutes(15)};    // a whole project
};

struct BridgeSession {
  BridgeSession() = default;
  BridgeSession(const BridgeSession&) = delete;
  BridgeSession& operator=(const BridgeSession&) = delete;
  // Ends the bridge (bridge_session_end).
  ~BridgeSession();

  pid_t pid = -1;
  bool reaped = false;   // the process has been waited for; pid must not be signalled any more
  int requests = -1;     // the child's standard input
  int replies = -1;      // the child's standard output
  std::string buffered;  // bytes read from replies beyond the last line handed out
  std::shared_ptr<BridgeErrorTail> error_tail;
  BridgeDeadlines deadlines;
  std::string database;      // from the sign-in reply; empty when it had none
  std::string username;      // exactly as passed in
  std::string connected_at;  // local time of the start, "%Y-%m-%d %H:%M:%S"
};

// The class file carried by the program (empty when it was built without a JDK).
std::span<const unsigned char> embedded_bridge_class();

// Starts the bridge in data_dir/p6bridge, pings it and signs in. The password goes into the sign-in
// request on the child's standard input and nowhere else.
Result<std::unique_ptr<BridgeSession>> bridge_start(const wire::JavaConfig& config, const std::string& password,
                                                    const std::filesystem::path& data_dir,
                                                    BridgeDeadlines deadlines = {});

// One request (a flat object; keys are written in byte order) and its reply, whose `ok` is true.
Result<nlohmann::json> bridge_call(BridgeSession& session, const nlohmann::json& request,
                                   std::chrono::milliseconds deadline);

// The project rows of the `projects` reply (none when the reply has no array).
Result<std::vector<nlohmann::json>> bridge_list_projects(BridgeSession& session);

// The whole project as an object set.
Result<P6ObjectSet> bridge_load_project(BridgeSession& session, int64_t project_object_id);

// Signs out (without reading the reply), waits 100 ms, ends the process and waits for it; closes the pipes.
void bridge_session_end(BridgeSession& session);

// Whether the child has ended (polled without waiting); a failed poll counts as ended.
bool bridge_exited(BridgeSession& session);

// The newest six lines that do not begin with "Picked up ", oldest first, joined by " | ".
std::string bridge_error_tail(BridgeErrorTail& tail);

// Drains a standard-error stream into the tail line by line until it ends; closes the descriptor.
void bridge_stderr_reader(std::shared_ptr<BridgeErrorTail> tail, int fd);

// home/lib when that is a folder, else home.
std::filesystem::path integration_lib_dir(const std::string& home);

// The Java runtime to run: the `java` setting as given (trimmed); else jre/bin/java under the install
// folder or its parent, else JAVA_HOME/bin/java, when that file exists; else the first `java` in an
// absolute PATH entry; else "java" (which check_java_exe refuses).
std::string find_java_exe(const wire::JavaConfig& config);

// A runtime is run only when it is an absolute path to an existing executable file named `java`.
Status check_java_exe(const std::string& java);

}  // namespace norvo::connectors
