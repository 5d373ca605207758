#pragma once
// Test support: plain sockets to a server on 127.0.0.1, for clients no HTTP library would be (slow,
// flooding, pausing readers).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>

namespace norvo::test {

// A connected socket, closed with the object; -1 when the connection failed.
class RawConnection {
 public:
  explicit RawConnection(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~RawConnection() {
    if (fd_ >= 0) close(fd_);
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;
  RawConnection(RawConnection&& o) noexcept : fd_(o.fd_), carry_(std::move(o.carry_)) { o.fd_ = -1; }

  int fd() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

  // Sends all of it; false when the peer refused or closed.
  bool send_all(std::string_view bytes) const {
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

  // Everything until the peer closes, a reset, or the time is up; reset tells whether it ended in an error.
  std::string read_to_end(std::chrono::milliseconds limit, bool* failed = nullptr) const {
    std::string out;
    const auto until = std::chrono::steady_clock::now() + limit;
    char buf[64 * 1024];
    while (true) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      const ssize_t n = recv(fd_, buf, sizeof buf, 0);
      if (n == 0) return out;
      if (n < 0) {
        if (failed) *failed = true;
        return out;
      }
      out.append(buf, static_cast<size_t>(n));
    }
    if (failed) *failed = true;  // still open when the time was up
    return out;
  }

  // Reads on until the text has come (true), the peer closes or the time is up. What came is kept in
  // received(), from the last call of read_until or read_reply on.
  bool read_until(std::string_view text, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    char buf[16 * 1024];
    while (carry_.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
      const ssize_t n = recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) return false;
      carry_.append(buf, static_cast<size_t>(n));
    }
    return true;
  }
  const std::string& received() const { return carry_; }

  // One reply read by its Content-Length (the connection may stay open); "" on failure. Bytes of a next
  // reply read along with it are kept for the next call.
  std::string read_reply(std::chrono::milliseconds limit) {
    std::string out = std::move(carry_);
    carry_.clear();
    const auto until = std::chrono::steady_clock::now() + limit;
    char buf[64 * 1024];
    size_t need = std::string::npos;
    while (true) {
      if (need == std::string::npos) {
        const size_t end = out.find("\r\n\r\n");
        if (end != std::string::npos) {
          const size_t at = out.find("Content-Length: ");
          if (at == std::string::npos || at > end) return "";
          need = end + 4 + std::stoull(out.substr(at + 16));
        }
      }
      if (need != std::string::npos && out.size() >= need) break;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return "";
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return "";
      const ssize_t n = recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) return "";
      out.append(buf, static_cast<size_t>(n));
    }
    carry_ = out.substr(need);
    out.resize(need);
    return out;
  }

 private:
  int fd_ = -1;
  std::string carry_;
};

// The body of a whole reply text.
inline std::string_view reply_body(std::string_view reply) {
  const size_t end = reply.find("\r\n\r\n");
  return end == std::string_view::npos ? std::string_view() : reply.substr(end + 4);
}

}  // namespace norvo::test
