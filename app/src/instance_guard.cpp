/*
 * Lets one process at a time hold a lock file and passes later starts to it over a Unix socket.
 * flock() alone decides who is the running instance; the socket only carries messages. A start
 * that gets the lock goes through take_over() and then listen(), whose thread accepts starts; one
 * that does not sends its arguments as JSON and waits for "ok\n". On exit stop_listening() has to
 * come before release(), so that the socket path is removed while the lock still keeps the next
 * instance out.
 */
#include "instance_guard.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <nlohmann/json.hpp>

#include "norvo/text/number.hpp"

namespace norvo::app {

namespace {

// A start message may take up to 1,048,576 bytes; a longer one is dropped without a reply.
constexpr size_t kMaxMessage = 1 << 20;

std::string sys_error(int err) { return std::strerror(err); }

Result<sockaddr_un> socket_address(const std::filesystem::path& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string s = path.string();
  // The path needs room for its closing null byte: where sun_path has 108 bytes, 107 characters is
  // the longest that fits.
  if (s.size() >= sizeof(addr.sun_path)) return Error("the runtime folder path is too long for a socket: " + s);
  std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
  return addr;
}

bool write_all(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    // send() may take only part of the data, hence the loop; MSG_NOSIGNAL turns a vanished peer
    // into an error instead of a SIGPIPE that would end the process.
    const ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Reads until the peer closes its side, within the deadline and the size limit.
std::optional<std::string> read_all(int fd, std::chrono::milliseconds budget, size_t limit) {
  // One deadline covers the whole message, so a peer that sends a byte now and then cannot extend
  // it.
  const auto deadline = std::chrono::steady_clock::now() + budget;
  std::string out;
  char buf[4096];
  while (true) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd p{fd, POLLIN, 0};
    const int r = poll(&p, 1, static_cast<int>(left.count()));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return std::nullopt;
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    // The end of the stream is the only end mark of a message; a timeout gives none, even if some
    // bytes came.
    if (n == 0) return out;
    out.append(buf, static_cast<size_t>(n));
    if (out.size() > limit) return std::nullopt;
  }
}

// Hands the start to the running instance; true when it confirmed.
bool forward_start(const sockaddr_un& addr, const ForwardedStart& start) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool ok = false;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
    // Arguments and paths may hold bytes that are not UTF-8, on which dump() would throw; replace
    // writes a substitute character for them.
    const std::string msg = nlohmann::json{{"args", start.args}, {"cwd", start.cwd}}.dump(
        -1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Closing the write side tells the receiver that the message is complete, while the reply can
    // still come back.
    if (write_all(fd, msg) && shutdown(fd, SHUT_WR) == 0) {
      auto reply = read_all(fd, std::chrono::seconds(5), 64);
      ok = reply && *reply == "ok\n";
    }
  }
  close(fd);
  return ok;
}

}  // namespace

Result<std::unique_ptr<InstanceGuard>> acquire_instance_guard(const std::filesystem::path& runtime_folder,
                                                              const ForwardedStart& start, bool* forwarded) {
  *forwarded = false;
  const auto lock_path = runtime_folder / "instance.lock";
  const auto sock_path = runtime_folder / "instance.sock";
  auto addr = socket_address(sock_path);
  if (!addr.ok()) return addr.take_error();

  // O_CLOEXEC matters for the lock: it belongs to the open file, so a program started from here
  // that inherited the descriptor would keep it held. O_NOFOLLOW refuses a symbolic link in the
  // file's place.
  const int lock_fd = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd < 0) return Error("opening " + lock_path.string(), {sys_error(errno)});

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (true) {
    if (flock(lock_fd, LOCK_EX | LOCK_NB) == 0) break;  // this process is the running instance
    if (errno != EWOULDBLOCK && errno != EINTR) {
      // Saved first, because close() may change errno.
      const int err = errno;
      close(lock_fd);
      return Error("locking " + lock_path.string(), {sys_error(err)});
    }
    // No confirmation can mean that the holder is not listening yet or is already exiting, so the
    // loop goes on to try the lock again.
    if (forward_start(*addr, start)) {
      close(lock_fd);
      *forwarded = true;
      // An empty guard with *forwarded set is a success: the caller has nothing left to run.
      return std::unique_ptr<InstanceGuard>();
    }
    if (std::chrono::steady_clock::now() > deadline) {
      close(lock_fd);
      return Error("another instance of Norvo is running but does not answer");
    }
    usleep(50 * 1000);
  }

  return InstanceGuard::take_over(lock_fd, sock_path);
}

Result<std::unique_ptr<InstanceGuard>> acquire_instance_guard_after(const std::filesystem::path& runtime_folder,
                                                                    pid_t replaced, std::chrono::milliseconds wait) {
  const auto lock_path = runtime_folder / "instance.lock";
  const int lock_fd = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd < 0) return Error("opening " + lock_path.string(), {sys_error(errno)});
  const auto deadline = std::chrono::steady_clock::now() + wait;
  // Only the lock is tried here, every 20 ms, and forward_start() is not called, since the holder
  // is the process being replaced.
  while (flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) {
      const int err = errno;
      close(lock_fd);
      return Error("locking " + lock_path.string(), {sys_error(err)});
    }
    if (std::chrono::steady_clock::now() > deadline) {
      close(lock_fd);
      return Error("the instance of Norvo that is being replaced (process " + int_text(replaced) +
                   ") did not end in time");
    }
    usleep(20 * 1000);
  }
  return InstanceGuard::take_over(lock_fd, runtime_folder / "instance.sock");
}

// Owns lock_fd from the call on: it is closed by hand until the guard holds it, and after that the
// guard's destructor releases it on each error return.
Result<std::unique_ptr<InstanceGuard>> InstanceGuard::take_over(int lock_fd, const std::filesystem::path& sock_path) {
  auto addr = socket_address(sock_path);
  if (!addr.ok()) {
    close(lock_fd);
    return addr.take_error();
  }
  std::unique_ptr<InstanceGuard> g(new InstanceGuard());
  g->lock_fd_ = lock_fd;
  g->socket_path_ = sock_path;
  // The lock is already held, so no listening instance owns this path; bind() would fail if the
  // file were still there.
  unlink(sock_path.c_str());  // left behind by an instance that was killed
  g->listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (g->listen_fd_ < 0) return Error("creating the instance socket", {sys_error(errno)});
  // Makes the socket file accessible to its owner only. The mask belongs to the whole process, so
  // it is put back right after bind().
  const mode_t old_mask = umask(077);
  const int bound = bind(g->listen_fd_, reinterpret_cast<const sockaddr*>(&*addr), sizeof(sockaddr_un));
  const int bind_err = errno;
  umask(old_mask);
  if (bound != 0) return Error("binding " + sock_path.string(), {sys_error(bind_err)});
  if (::listen(g->listen_fd_, 16) != 0) return Error("listening on " + sock_path.string(), {sys_error(errno)});
  if (pipe2(g->wake_fd_, O_CLOEXEC) != 0) return Error("creating the instance pipe", {sys_error(errno)});
  return g;
}

// "args" is required, and an element that is not a string makes the whole message none. "cwd" is
// optional: {"args":["app","a.txt"]} gives two arguments and an empty folder.
std::optional<ForwardedStart> read_forwarded_start(std::string_view message) {
  try {
    const auto j = nlohmann::json::parse(message);
    ForwardedStart s;
    for (const auto& a : j.at("args")) s.args.push_back(a.get<std::string>());
    if (j.contains("cwd") && j["cwd"].is_string()) s.cwd = j["cwd"].get<std::string>();
    return s;
  } catch (const std::exception&) {
    return std::nullopt;  // not a start message
  }
}

// The handler must not call stop_listening() or stop(), which would join the thread it runs on.
void InstanceGuard::listen(std::function<void(ForwardedStart)> handler) {
  thread_ = std::thread([this, h = std::move(handler)]() mutable { accept_loop(std::move(h)); });
}

void InstanceGuard::accept_loop(std::function<void(ForwardedStart)> handler) {
  while (!stopped_) {
    pollfd p[2] = {{listen_fd_, POLLIN, 0}, {wake_fd_[0], POLLIN, 0}};
    const int r = poll(p, 2, -1);
    if (r < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Checked before the socket, so a stop wins over a start that is still waiting to be accepted.
    if (p[1].revents) return;
    if (!(p[0].revents & POLLIN)) continue;
    const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ucred peer{};
    socklen_t len = sizeof peer;
    // The kernel supplies the peer's user id, so it does not depend on anything in the message.
    const bool same_user = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) == 0 && peer.uid == getuid();
    if (!same_user) {  // only this user's own starts are taken
      close(fd);
      continue;
    }
    // Connections are read one at a time, so a silent peer delays later starts, and a stop, by up
    // to 2 s.
    auto msg = read_all(fd, std::chrono::seconds(2), kMaxMessage);
    std::optional<ForwardedStart> start;
    if (msg) start = read_forwarded_start(*msg);
    // Confirmed before the handler runs, so the later start can end without waiting for it; a
    // message that does not parse gets no reply.
    if (start) write_all(fd, "ok\n");
    close(fd);
    if (start) handler(std::move(*start));
  }
}

void InstanceGuard::stop() {
  stop_listening();
  release();
}

void InstanceGuard::release() {
  if (lock_fd_ >= 0) {
    close(lock_fd_);  // releases the lock; the file stays for the next start
    lock_fd_ = -1;
  }
}

void InstanceGuard::stop_listening() {
  // Only the first call does the work, which makes the destructor's stop() harmless after an
  // explicit one.
  if (stopped_.exchange(true)) return;
  // Still -1 when take_over() failed before it made the pipe.
  if (wake_fd_[1] >= 0) {
    const char c = 'x';
    (void)!write(wake_fd_[1], &c, 1);
  }
  // Joined before the descriptors are closed, because the thread polls and accepts on them.
  if (thread_.joinable()) thread_.join();
  if (listen_fd_ >= 0) {
    close(listen_fd_);
    unlink(socket_path_.c_str());
    listen_fd_ = -1;
  }
  for (int& fd : wake_fd_) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

InstanceGuard::~InstanceGuard() { stop(); }

}  // namespace norvo::app
