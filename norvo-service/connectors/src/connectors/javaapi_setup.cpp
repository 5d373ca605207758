/*
 * Checks a P6 Integration API setup and reports it as one JSON object. The install folder is
 * judged by the jars in its library folder, the Java runtime by starting it with `-version` in a
 * child process that has a deadline. Both halves run whatever the other finds, so a single report
 * can list a folder problem and a Java problem together. Each failure becomes a sentence in
 * `problems`, and `ok` is true just when that list is empty.
 */
#include "norvo/connectors/javaapi_setup.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "norvo/base/child_process.hpp"
#include "norvo/connectors/javaapi_bridge.hpp"
#include "norvo/text/ascii.hpp"
#include "norvo/text/number.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo::connectors {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

// Runs `java -version` and gives its standard error, or the reason it could not be run.
Result<std::string> run_version(const std::string& java, std::chrono::milliseconds deadline_after) {
  if (auto st = check_java_exe(java); !st) return st.take_error();
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return Error(std::generic_category().message(errno));
  base::ChildSpec spec;
  spec.argv = {java, "-version"};
  spec.stderr_fd = fds[1];
  // The parent's write end is closed right after this, whether the spawn worked or not: while it
  // stayed open, the read loop could not reach end of file and would run to the deadline.
  auto pid = base::spawn_child(spec);
  ::close(fds[1]);
  if (!pid) {
    ::close(fds[0]);
    return Error(pid.error().causes.empty() ? pid.error().message : pid.error().causes.front());
  }
  // One fixed end point, so interrupted calls and output that trickles in cannot stretch the total
  // wait.
  const auto deadline = Clock::now() + deadline_after;
  std::string text;
  bool timed_out = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      timed_out = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    const int rc = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1'000'000'000)));
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0) {
      timed_out = rc == 0;
      break;
    }
    char chunk[4096];
    const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Past 1 MiB the text is dropped but still read, so a talkative child does not block on a full
    // pipe.
    if (text.size() < (1u << 20)) text.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  // The kill must come before the wait, which would otherwise block on a child that is still
  // running.
  if (timed_out) ::kill(*pid, SIGKILL);
  int status = 0;
  while (::waitpid(*pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timed_out) {
    std::string seconds;
    append_fixed_decimals(seconds, static_cast<double>(deadline_after.count()) / 1000.0, 0);
    return Error("it did not finish within " + seconds + " s");
  }
  // Invalid bytes are replaced because the text ends up in JSON, whose serializer throws on
  // malformed UTF-8 by default.
  return decode_utf8_lossy(text);
}

}  // namespace

std::vector<std::string> jar_file_names(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return names;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    if (!is_valid_utf8(name)) continue;
    const std::string folded = ascii_lower(name);
    if (folded.size() > 3 && folded.ends_with(".jar")) names.push_back(name);
  }
  return names;
}

json javaapi_check_setup(const wire::JavaConfig& config, std::chrono::milliseconds version_deadline) {
  const std::string home(trim_white_space(config.home));
  const fs::path lib_dir = integration_lib_dir(home);
  const std::vector<std::string> jars = jar_file_names(lib_dir);
  bool intgclient = false;
  // A prefix match ignoring case, so a name such as IntgClient-2.jar counts too.
  for (const std::string& name : jars)
    if (ascii_lower(name).starts_with("intgclient")) {
      intgclient = true;
      break;
    }

  json problems = json::array();
  std::error_code ec;
  if (home.empty())
    problems.push_back("Choose the P6 Integration API install folder.");
  else if (!fs::is_directory(home, ec))
    problems.push_back("Folder not found: " + home);
  else if (!intgclient)
    problems.push_back("intgclient.jar was not found in " + lib_dir.string() +
                       " \u2014 pick the P6 Integration API install folder (it contains lib/intgclient.jar).");

  const std::string java = find_java_exe(config);
  json version = nullptr;
  auto ran = run_version(java, version_deadline);
  if (!ran) {
    problems.push_back("Java could not be started (" + java + "): " + ran.error().text() +
                       ". Install a Java runtime supported by your P6 version or set its path.");
  } else {
    std::string_view rest(*ran);
    while (!rest.empty()) {
      const std::size_t nl = rest.find('\n');
      std::string_view line = rest.substr(0, nl);
      // The first line with the word is taken, not simply the first line, since a JVM may print
      // notices such as picked-up options ahead of it. When no line has it, `javaVersion` stays
      // null and no problem is added.
      if (line.find("version") != std::string_view::npos) {
        version = std::string(trim_white_space(line));
        break;
      }
      // The last line may lack a newline; going on would compute npos + 1, which wraps to 0, and
      // the loop would never end.
      if (nl == std::string_view::npos) break;
      rest.remove_prefix(nl + 1);
    }
  }

  json out = json::object();
  // Read before `problems` is moved from below.
  out["ok"] = problems.empty();
  out["javaPath"] = java;
  out["javaVersion"] = version;
  out["libDir"] = lib_dir.string();
  out["jarCount"] = jars.size();
  out["intgclient"] = intgclient;
  out["problems"] = std::move(problems);
  return out;
}

}  // namespace norvo::connectors
