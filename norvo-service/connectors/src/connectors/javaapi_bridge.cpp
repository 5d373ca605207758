/*
 * Runs a Java helper process and talks to it over pipes, with one line of JSON for each request
 * and one for each reply. Starting a session installs the helper's class file, finds a Java
 * program, spawns it, pings it and signs in; later commands go through the same exchange of one
 * request and one reply. Replies carry nothing that ties them to a request, so one call must
 * finish before the next begins. A detached thread collects the helper's error output, which is
 * quoted when the helper fails. Ending the session kills and reaps the process.
 */
#include "norvo/connectors/javaapi_bridge.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>
#include <thread>

#include "norvo/base/child_process.hpp"
#include "norvo/base/clock.hpp"
#include "norvo/base/file_write.hpp"
#include "norvo/text/number.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo::connectors {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t kReadChunk = 8192;

std::string system_text(int err) { return std::generic_category().message(err); }

std::string trimmed(std::string_view text) { return std::string(trim_white_space(text)); }

std::string trimmed_or_empty(const std::optional<std::string>& text) { return text ? trimmed(*text) : std::string(); }

// A negative descriptor means closed, so closing twice does no harm and cannot hit a number the
// system has since given to another file.
void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// The error_code form makes a missing or unreadable path count as false instead of throwing;
// is_file does the same.
bool is_dir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

bool is_file(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// Milliseconds left before the deadline, at least 0, as poll takes them.
int remaining_ms(Clock::time_point deadline) {
  // Rounds down, so less than a millisecond left gives 0 and poll returns at once. The cap keeps a
  // very distant deadline within an int.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (left <= 0) return 0;
  return left > 1'000'000'000 ? 1'000'000'000 : static_cast<int>(left);
}

// Whole seconds show no decimals: 30000 ms gives "30" and 1500 ms gives "1.5".
std::string seconds_text(std::chrono::milliseconds d) {
  std::string out;
  append_fixed_decimals(out, static_cast<double>(d.count()) / 1000.0, d.count() % 1000 == 0 ? 0 : 1);
  return out;
}

// Once the child is reaped the system may reuse its pid, so no signal may be sent after that.
void kill_child(BridgeSession& s) {
  if (s.pid > 0 && !s.reaped) ::kill(s.pid, SIGKILL);
}

// Blocks until the child has ended, so the callers here kill it first. Setting `reaped` keeps
// kill_child from using the pid again.
void reap_child(BridgeSession& s) {
  if (s.pid <= 0 || s.reaped) return;
  int status = 0;
  while (::waitpid(s.pid, &status, 0) < 0 && errno == EINTR) {
  }
  s.reaped = true;
}

// A request that outlived its deadline: the child is ended, so later requests fail at once.
Error deadline_error(BridgeSession& s, std::chrono::milliseconds deadline) {
  // Closing the request pipe makes write_all return EPIPE for later calls, which then report a
  // stopped bridge instead of waiting for another deadline.
  kill_child(s);
  reap_child(s);
  close_fd(s.requests);
  return Error("the P6 bridge did not answer within " + seconds_text(deadline) + " s and was stopped. " +
               bridge_error_tail(*s.error_tail));
}

// A write to a pipe whose reader has gone fails with EPIPE instead of raising SIGPIPE in this process:
// the signal is blocked on this thread for the write and a pending one is taken back.
ssize_t write_without_sigpipe(int fd, std::string_view bytes) {
  sigset_t pipe_set, old_set;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  sigset_t pending;
  sigemptyset(&pending);
  // A SIGPIPE that was already waiting before the write is not ours, so it must not be taken back
  // below.
  const bool already_pending = ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipe_set, &old_set);
  const ssize_t n = ::write(fd, bytes.data(), bytes.size());
  const int saved = errno;
  // The signal has to be consumed while it is still blocked; restoring the mask first would
  // deliver it. The zero timeout means this never waits.
  if (n < 0 && saved == EPIPE && !already_pending) {
    const timespec zero{0, 0};
    while (::sigtimedwait(&pipe_set, nullptr, &zero) < 0 && errno == EINTR) {
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &old_set, nullptr);
  // The calls after the write can change errno, and write_all decides from it whether to retry.
  errno = saved;
  return n;
}

// Writes all bytes before the deadline; an errno on failure, ETIMEDOUT when the deadline passed.
int write_all(int fd, std::string_view bytes, Clock::time_point deadline) {
  // poll ignores a negative descriptor and would just wait until the deadline, so a closed pipe is
  // answered here.
  if (fd < 0) return EPIPE;
  while (!bytes.empty()) {
    pollfd p{fd, POLLOUT, 0};
    const int rc = ::poll(&p, 1, remaining_ms(deadline));
    if (rc < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (rc == 0) return ETIMEDOUT;
    const ssize_t n = write_without_sigpipe(fd, bytes);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return errno;
    }
    // A write may take only part of the bytes. If 4 of 10 are written, the loop goes on with the
    // other 6 under the same deadline.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

enum class LineRead { Line, End, TimedOut, Failed };

// One line (without its line feed) from the reply stream, through the session's buffer.
LineRead read_line(BridgeSession& s, Clock::time_point deadline, std::string& line, int& err) {
  // Marks how much of the buffer is known to hold no line feed, so a long reply arriving in many
  // chunks is not searched from the start each time.
  std::size_t scanned = 0;
  for (;;) {
    const std::size_t nl = s.buffered.find('\n', scanned);
    if (nl != std::string::npos) {
      // Bytes after the line feed stay buffered for the next call: "a\nb" yields "a" and keeps
      // "b".
      line.assign(s.buffered, 0, nl);
      s.buffered.erase(0, nl + 1);
      return LineRead::Line;
    }
    scanned = s.buffered.size();
    if (s.replies < 0) return LineRead::End;
    pollfd p{s.replies, POLLIN, 0};
    const int rc = ::poll(&p, 1, remaining_ms(deadline));
    if (rc < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return LineRead::Failed;
    }
    if (rc == 0) return LineRead::TimedOut;
    char chunk[kReadChunk];
    const ssize_t n = ::read(s.replies, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      err = errno;
      return LineRead::Failed;
    }
    if (n == 0) {
      // A last line without its line feed still counts as a line.
      if (s.buffered.empty()) return LineRead::End;
      line = std::move(s.buffered);
      s.buffered.clear();
      return LineRead::Line;
    }
    s.buffered.append(chunk, static_cast<std::size_t>(n));
  }
}

// Keys in byte order, compact, invalid UTF-8 replaced (the service's own texts are valid).
std::string request_line(const json& request) {
  // dump escapes line feeds inside texts, so the one added here is the only one and a request is
  // exactly one line, such as {"cmd":"ping"}.
  return request.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

// Owns both ends, so an early return from bridge_start closes them. An end that is handed on must
// be replaced by -1 here.
struct Pipe {
  int read = -1;
  int write = -1;
  ~Pipe() {
    close_fd(read);
    close_fd(write);
  }
};

Status open_pipe(Pipe& p) {
  int fds[2];
  // O_CLOEXEC keeps these ends out of unrelated programs started by this process. A stray copy of
  // a write end would hide the end of the stream from its reader.
  if (::pipe2(fds, O_CLOEXEC) != 0) return Error(system_text(errno));
  p.read = fds[0];
  p.write = fds[1];
  return ok_status();
}

// Writes the class file unless the same bytes are there already.
Status install_class_file(const fs::path& file) {
  const auto bytes = embedded_bridge_class();
  {
    std::ifstream in(file, std::ios::binary);
    if (in) {
      const std::string have((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // The sizes are compared first because std::equal reads as many bytes from `have` as the
      // embedded class has.
      if (have.size() == bytes.size() &&
          std::equal(bytes.begin(), bytes.end(), have.begin(),
                     [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); }))
        return ok_status();
    }
  }
  // Written beside and renamed over the old file, readable by this user alone.
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (Status st = base::replace_file(file, text, base::FileAccess::Private); !st)
    return Error("writing " + file.string(), {st.error().text()});
  return ok_status();
}

}  // namespace

// Does nothing more if the session was already ended, since bridge_session_end sets the pid to -1.
BridgeSession::~BridgeSession() { bridge_session_end(*this); }

// Accepts an installation folder with a lib folder inside, or the folder that holds the jars
// itself.
std::filesystem::path integration_lib_dir(const std::string& home) {
  const fs::path lib = fs::path(home) / "lib";
  return is_dir(lib) ? lib : fs::path(home);
}

// The first match wins: the configured program, a jre in or beside the home folder, JAVA_HOME,
// then PATH. The bare "java" at the end means nothing was found; check_java_exe refuses it because
// it is not an absolute path.
std::string find_java_exe(const wire::JavaConfig& config) {
  const std::string set = trimmed_or_empty(config.java);
  // Returned without a look at the disk, so a wrong setting is reported by check_java_exe rather
  // than silently replaced by another Java.
  if (!set.empty()) return set;
  const std::string home = trimmed(config.home);
  if (!home.empty()) {
    for (const fs::path& p : {fs::path(home) / "jre" / "bin" / "java", fs::path(home) / ".." / "jre" / "bin" / "java"})
      if (is_file(p)) return p.string();
  }
  if (const char* java_home = std::getenv("JAVA_HOME"); java_home && *java_home) {
    const fs::path p = fs::path(java_home) / "bin" / "java";
    if (p.is_absolute() && is_file(p)) return p.string();
  }
  if (const char* path = std::getenv("PATH")) {
    std::string_view rest(path);
    while (true) {
      const std::size_t colon = rest.find(':');
      const std::string_view entry = rest.substr(0, colon);
      const fs::path dir(entry);
      // Empty and relative entries are skipped, as they depend on the current folder. With PATH
      // "/opt/a::bin:/usr/bin" only /opt/a and /usr/bin are tried.
      if (!entry.empty() && dir.is_absolute() && ::access((dir / "java").c_str(), X_OK) == 0 && is_file(dir / "java"))
        return (dir / "java").string();
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  return "java";
}

// The name is checked on the path as given, while stat follows links, so a link called java that
// leads to a program file passes.
Status check_java_exe(const std::string& java) {
  const fs::path p(java);
  if (!p.is_absolute()) return Error("no Java runtime was found; set the full path of a program named java");
  if (p.filename() != "java") return Error("the Java runtime must be a program named java");
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return Error(system_text(errno));
  if (!S_ISREG(st.st_mode)) return Error("not a program file");
  if (::access(p.c_str(), X_OK) != 0) return Error(system_text(errno));
  return ok_status();
}

// Takes up to six of the newest lines, then puts them back in the order they were written. Lines
// starting with "Picked up " are notices the JVM prints about its option variables and are not
// counted. Eight ordinary lines give the third to the eighth, joined by " | ".
std::string bridge_error_tail(BridgeErrorTail& tail) {
  std::vector<std::string> picked;
  {
    std::lock_guard<std::mutex> lock(tail.mutex);
    for (auto it = tail.lines.rbegin(); it != tail.lines.rend() && picked.size() < 6; ++it)
      if (!std::string_view(*it).starts_with("Picked up ")) picked.push_back(*it);
  }
  std::string out;
  for (auto it = picked.rbegin(); it != picked.rend(); ++it) {
    if (!out.empty()) out += " | ";
    out += *it;
  }
  return out;
}

// Runs on its own thread and owns `fd` and a share of the tail, so it can outlive the session.
// Reading all the time also keeps the child from blocking on a full error pipe. It ends when the
// stream does.
void bridge_stderr_reader(std::shared_ptr<BridgeErrorTail> tail, int fd) {
  std::string pending;
  char chunk[kReadChunk];
  auto push = [&](std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Keeps the tail valid UTF-8, as its lines are put into error texts.
    if (!is_valid_utf8(line)) line = "(unreadable output)";
    std::lock_guard<std::mutex> lock(tail->mutex);
    // The oldest line makes room, so a talkative child cannot grow the list without limit.
    if (tail->lines.size() >= BridgeErrorTail::kMaxLines) tail->lines.pop_front();
    tail->lines.push_back(std::move(line));
  };
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(chunk, static_cast<std::size_t>(n));
    std::size_t start = 0;
    for (std::size_t nl; (nl = pending.find('\n', start)) != std::string::npos; start = nl + 1)
      push(pending.substr(start, nl - start));
    // Drops the lines already pushed and keeps an unfinished one until a later read completes it.
    pending.erase(0, start);
  }
  if (!pending.empty()) push(std::move(pending));
  ::close(fd);
}

// Sends one request and waits for one reply. A single deadline covers both: with 30 s allowed and
// 2 s spent writing, 28 s remain for the reply.
Result<json> bridge_call(BridgeSession& s, const json& request, std::chrono::milliseconds deadline_after) {
  const auto deadline = Clock::now() + deadline_after;
  std::string out = request_line(request);
  const int werr = write_all(s.requests, out, deadline);
  // A sign-in request carries the password: leave no copy of it behind.
  std::fill(out.begin(), out.end(), '\0');
  if (werr == ETIMEDOUT) return deadline_error(s, deadline_after);
  if (werr != 0)
    return Error("the P6 bridge has stopped (" + system_text(werr) + "). " + bridge_error_tail(*s.error_tail));

  std::string line;
  int rerr = 0;
  switch (read_line(s, deadline, line, rerr)) {
    case LineRead::Line:
      break;
    // The child is stopped because its late reply would otherwise be read as the answer to the
    // next request.
    case LineRead::TimedOut:
      return deadline_error(s, deadline_after);
    case LineRead::Failed:
      return Error(system_text(rerr));
    case LineRead::End:
      // Let the reader thread take in the child's last words.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      return Error("the P6 bridge closed unexpectedly. " + bridge_error_tail(*s.error_tail));
  }
  if (!is_valid_utf8(line)) return Error("stream did not contain valid UTF-8");

  json reply;
  try {
    reply = json::parse(trim_white_space(line));
  } catch (const json::exception& e) {
    return Error(std::string("unreadable reply from the P6 bridge: ") + e.what());
  }
  // Only a reply with "ok" set to true succeeds. {"ok":false,"error":"x"} becomes the error "x",
  // and a reply without an error text becomes "unknown error".
  if (reply.is_object()) {
    const auto ok = reply.find("ok");
    if (ok != reply.end() && ok->is_boolean() && ok->get<bool>()) return reply;
    const auto error = reply.find("error");
    if (error != reply.end() && error->is_string()) return Error(error->get<std::string>());
  }
  return Error("unknown error");
}

Result<std::vector<json>> bridge_list_projects(BridgeSession& session) {
  auto reply = bridge_call(session, json{{"cmd", "projects"}}, session.deadlines.request);
  if (!reply) return reply.take_error();
  std::vector<json> out;
  // A reply without a projects array gives an empty list, not an error.
  const auto it = reply->find("projects");
  if (it != reply->end() && it->is_array())
    for (const json& p : *it) out.push_back(p);
  return out;
}

// Loading has a deadline of its own, separate from the one for ordinary requests.
Result<P6ObjectSet> bridge_load_project(BridgeSession& session, int64_t project_object_id) {
  auto reply =
      bridge_call(session, json{{"cmd", "load"}, {"projectObjectId", project_object_id}}, session.deadlines.load);
  if (!reply) return reply.take_error();
  return p6_objects_from_json(*reply);
}

// Gives the child a short chance to sign out, then kills it whether or not it did. The steps
// before the kill take about 200 ms at most when the pipe accepts the line. No bridge_call may
// follow, because it uses the error tail released here.
void bridge_session_end(BridgeSession& s) {
  if (s.pid <= 0) return;
  if (!s.reaped && s.requests >= 0) {
    write_all(s.requests, request_line(json{{"cmd", "logout"}}), Clock::now() + std::chrono::milliseconds(100));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill_child(s);
  reap_child(s);
  close_fd(s.requests);
  close_fd(s.replies);
  // Gives up only the session's share; the reader thread keeps the tail alive until it finishes.
  s.error_tail.reset();
  s.pid = -1;
}

// Checks without waiting. When the child has ended, this call also reaps it, so the flag must be
// set or kill_child could signal a reused pid.
bool bridge_exited(BridgeSession& s) {
  if (s.pid <= 0 || s.reaped) return true;
  int status = 0;
  const pid_t rc = ::waitpid(s.pid, &status, WNOHANG);
  if (rc == 0) return false;
  if (rc == s.pid) s.reaped = true;
  return true;
}

// Checks that can fail without a process come first. Once the child is spawned the session owns
// it, so a failed ping or sign-in destroys the session and with it the child.
Result<std::unique_ptr<BridgeSession>> bridge_start(const wire::JavaConfig& config, const std::string& password,
                                                    const fs::path& data_dir, BridgeDeadlines deadlines) {
  if (!config.username || trim_white_space(*config.username).empty()) return Error("enter a P6 user name");
  if (embedded_bridge_class().empty())
    return Error("this build of Norvo carries no P6 bridge (it was built without a Java compiler)");

  const fs::path bridge_dir = data_dir / "p6bridge";
  std::error_code ec;
  fs::create_directories(bridge_dir, ec);
  if (ec) return Error(ec.message());
  const fs::path class_file = bridge_dir / "NorvoP6Bridge.class";
  if (auto st = install_class_file(class_file); !st) return st.take_error();

  const std::string home = trimmed(config.home);
  // The "*" is Java's own class path wildcard and stands for the jars in that folder.
  const fs::path lib_dir = integration_lib_dir(home);
  // The bridge's own folder first, so no jar of the installation can stand in for it.
  const std::string class_path = bridge_dir.string() + ":" + (lib_dir / "*").string();
  const std::string java = find_java_exe(config);
  if (auto st = check_java_exe(java); !st) return Error("starting Java (" + java + ")", {st.error().text()});

  // Named from the child's side: the child reads `in` and writes `out` and `err`, while this
  // process keeps the opposite ends.
  Pipe in, out, err;
  for (Pipe* p : {&in, &out, &err})
    if (auto st = open_pipe(*p); !st) return Error("starting Java (" + java + ")", {st.error().text()});

  base::ChildSpec spec;
  // The password is not among the arguments, which other programs on the machine could list; it is
  // sent later over the request pipe.
  spec.argv = {java, "-Dprimavera.bootstrap.home=" + home, "-Dfile.encoding=UTF-8", "-cp", class_path, "NorvoP6Bridge"};
  spec.working_folder = !home.empty() && is_dir(home) ? fs::path(home) : bridge_dir;
  spec.stdin_fd = in.read;
  spec.stdout_fd = out.write;
  spec.stderr_fd = err.write;
  auto pid = base::spawn_child(spec);
  if (!pid)
    return Error("starting Java (" + java + ")",
                 {pid.error().causes.empty() ? pid.error().message : pid.error().causes.front()});

  auto session = std::make_unique<BridgeSession>();
  session->pid = *pid;
  session->requests = std::exchange(in.write, -1);
  session->replies = std::exchange(out.read, -1);
  session->error_tail = std::make_shared<BridgeErrorTail>();
  session->deadlines = deadlines;
  session->username = *config.username;
  session->connected_at = base::now_text();
  // The child's ends must be closed on this side. While this process held a write end, the reply
  // and error streams would never reach their end, and an open read end would keep writes from
  // failing once the child is gone.
  close_fd(in.read);
  close_fd(out.write);
  close_fd(err.write);
  std::thread(bridge_stderr_reader, session->error_tail, std::exchange(err.read, -1)).detach();

  // The ping has the start deadline, so a slow or failed start of Java is told apart from a
  // rejected sign-in.
  auto ping = bridge_call(*session, json{{"cmd", "ping"}}, deadlines.start);
  if (!ping) return ping.error().context("the Norvo P6 bridge did not start");

  json login{{"cmd", "login"}, {"user", *config.username}, {"password", password}};
  // Blank settings are left out of the request instead of being sent as empty texts.
  if (const std::string db = trimmed_or_empty(config.database); !db.empty()) login["database"] = db;
  if (const std::string rmi = trimmed_or_empty(config.rmi_url); !rmi.empty()) login["rmiUrl"] = rmi;
  auto signed_in = bridge_call(*session, login, deadlines.request);
  // The request held the only copy of the password that this side made.
  std::string& sent = login["password"].get_ref<std::string&>();
  std::fill(sent.begin(), sent.end(), '\0');
  if (!signed_in) return Error("P6 sign-in failed: " + signed_in.error().message);
  // The name comes from the bridge's reply, not from the configuration, and stays unset if the
  // reply has none.
  const auto db = signed_in->find("database");
  if (db != signed_in->end() && db->is_string()) session->database = db->get<std::string>();
  return session;
}

}  // namespace norvo::connectors
