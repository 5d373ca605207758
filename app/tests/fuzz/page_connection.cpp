// A whole connection to the page server, from any bytes: heads, bodies, kept-alive and pipelined
// requests, event streams. In the bytes, SECRET stands for this start's secret and HOST for the
// server's own host. Whatever comes, every reply is whole and framed by its Content-Length (an event
// stream last), a command runs only for a request that carried the secret, and the server serves on.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "support/in_process_server.hpp"

namespace {

struct Server : norvo::test::InProcessServer {
  std::atomic<uint64_t> calls{0};

  Server()
      : InProcessServer(
            [this](const std::string& cmd, const nlohmann::json& args) -> norvo::Result<nlohmann::json> {
              ++calls;
              if (cmd == "fail") return norvo::Error("it failed", {"on purpose"});
              return nlohmann::json{{"cmd", cmd}, {"args", args}};
            },
            8) {
    config.files.emplace("/app.js", "let a = 1;");
  }
};

Server& server() {
  static Server* s = new Server();  // serves until the process ends
  return *s;
}

void replace_all(std::string& s, std::string_view what, const std::string& with) {
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
    s.replace(at, what.size(), with);
}

// Sends every byte while reading what comes back, then reads to the end. False when the connection
// ended in an error (a reset) or did not end in time, so that what came may be cut short.
bool exchange(int port, const std::string& request, std::string& reply) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) std::abort();
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  // Thousands of connections a second can use up the local ports for a moment: wait for one.
  int tries = 0;
  while (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    if ((errno != EADDRNOTAVAIL && errno != EAGAIN && errno != EINTR) || ++tries > 200) {
      std::fprintf(stderr, "connect: %s\n", std::strerror(errno));
      std::abort();
    }
    usleep(10'000);
  }
  size_t sent = 0;
  bool write_open = true, clean = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
  char buf[64 * 1024];
  while (std::chrono::steady_clock::now() < until) {
    if (write_open && sent == request.size()) {
      shutdown(fd, SHUT_WR);
      write_open = false;
    }
    pollfd p{fd, static_cast<short>(POLLIN | (write_open ? POLLOUT : 0)), 0};
    if (poll(&p, 1, 100) < 0) break;
    if (p.revents & POLLOUT) {
      const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0)
        sent += static_cast<size_t>(n);
      else if (n < 0 && errno != EAGAIN && errno != EINTR)
        write_open = false;  // the server closed: what it answered is still read
    }
    if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) {
        reply.append(buf, static_cast<size_t>(n));
        continue;
      }
      if (n == 0) {
        clean = true;
        break;
      }
      if (errno != EAGAIN && errno != EINTR) break;
    }
  }
  // Closed with a reset, so that the port is free at once rather than waiting out its close.
  const linger reset{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  close(fd);
  return clean;
}

// Walks the replies: each a status line, fields with a Content-Length and that many bytes, except an
// interim 100 and an event stream, which runs to the end. Gives the number of replies, or aborts.
size_t check_replies(std::string_view all, bool whole) {
  size_t count = 0;
  while (!all.empty()) {
    const size_t end = all.find("\r\n\r\n");
    if (end == std::string_view::npos) {
      if (whole) std::abort();  // a head cut short
      return count;
    }
    const std::string_view head = all.substr(0, end + 2);
    if (head.rfind("HTTP/1.1 ", 0) != 0) std::abort();
    ++count;
    if (head.rfind("HTTP/1.1 100 ", 0) == 0) {
      all.remove_prefix(end + 4);
      continue;
    }
    if (head.find("Content-Type: text/event-stream\r\n") != std::string_view::npos &&
        head.find("Content-Length:") == std::string_view::npos)
      return count;  // the stream runs to the connection's end
    const size_t at = head.find("\r\nContent-Length: ");
    if (at == std::string_view::npos) std::abort();
    const size_t length = std::strtoull(std::string(head.substr(at + 18, 20)).c_str(), nullptr, 10);
    all.remove_prefix(end + 4);
    if (all.size() < length) {
      if (whole) std::abort();  // a body cut short on a connection that ended cleanly
      return count;
    }
    all.remove_prefix(length);
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Server& s = server();
  std::string request(reinterpret_cast<const char*>(data), size);
  const bool carries_secret = request.find("SECRET") != std::string::npos;
  // A HEAD request's reply has no body whatever its Content-Length says, so the replies' framing cannot
  // be followed from outside; the server is still fuzzed with them.
  const bool has_head_method = request.find("HEAD ") != std::string::npos;
  replace_all(request, "SECRET", s.server->secret());
  replace_all(request, "HOST", "127.0.0.1:" + std::to_string(s.server->port()));
  const uint64_t calls_before = s.calls.load();
  std::string reply;
  const bool clean = exchange(s.server->port(), request, reply);
  if (!has_head_method) check_replies(reply, clean);
  if (!carries_secret && s.calls.load() != calls_before) std::abort();  // a command ran without the secret
  return 0;
}
