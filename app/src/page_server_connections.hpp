#pragma once
// The page server's connections: one thread waits on every connection until its request head is
// whole (within a deadline and the head's limits), and only then does a request take a thread. A
// client that trickles its head, sends too much of it or sends nothing holds a socket, never a thread.
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "norvo/text/result.hpp"
#include "page_server_head.hpp"

namespace norvo::app {

// From a connection's first byte of a request to the end of that request's head.
inline constexpr std::chrono::seconds kHeadDeadline{10};
// A connection that sends nothing for this long is closed (a kept-alive one waiting for its next request too).
inline constexpr std::chrono::seconds kIdleLimit{30};
// A reply whose reader takes nothing for this long is given up: the connection is reset, never left short.
inline constexpr std::chrono::seconds kStalledReaderLimit{60};
// New connections taken from the listening socket in one round of the head reader: a flood of them
// does not keep it from reading the connections it has.
inline constexpr size_t kAcceptsPerRound = 256;
// Descriptors freed at once when the process has none left.
inline constexpr size_t kEvictedWhenOut = 16;

// The soft limit of open descriptors, raised toward the hard one (at most 65,536) at start.
void raise_descriptor_limit();
// The process's soft limit of open descriptors now.
size_t descriptor_limit();
// How many connections that have not passed the gate are kept at once under a descriptor limit: a
// quarter of it, from 16 to 1,024. Past that the oldest of them is closed. The head reader reads the
// limit as it accepts, so a limit lowered while it runs is kept to as well.
size_t ungated_connection_cap(size_t descriptor_limit);

// One accepted connection while one of its requests is served.
struct Connection {
  int fd = -1;
  std::string pending;  // bytes read past the request head: the body's start, or a next request
};

// Serves a whole head. It owns the connection from then on: it closes it, or gives it back to read
// its next request.
using HeadHandler = std::function<void(Connection, RequestHead)>;

// Connections wait here for their heads. Those that have not passed the gate yet (new connections) are
// kept up to a cap, and when the cap is reached or the process runs out of descriptors the oldest of
// them is closed: a client without the secret can hold sockets, but never keep the page from a new one.
// Connections given back after a request that passed the gate are never closed for that.
class HeadReader {
 public:
  // listen_fd: a listening socket; closed by the reader when it stops (also when opening fails).
  // max_ungated: connections that have not passed the gate kept at once, at most (the descriptor limit's
  // cap may be lower).
  static Result<std::unique_ptr<HeadReader>> open(int listen_fd, HeadHandler handler, size_t max_ungated = 1024);
  ~HeadReader();
  HeadReader(const HeadReader&) = delete;
  HeadReader& operator=(const HeadReader&) = delete;

  void start();
  // Stops accepting, closes every connection it waits on and the listening socket; idempotent.
  void stop();
  // A kept-alive connection whose reply went out: its next request is read. Closed when stopped.
  void give_back(Connection conn);
  // Answers with a short refusal and closes. Whatever the client still sends is read and dropped for a
  // moment first, so that it reads the refusal rather than a reset. Safe from any thread.
  void refuse(int fd, int status, std::string_view text);
  // Closes a connection whose reply went out whole while the client may still be sending (a body left
  // unread): what it sends is read and dropped for kRefusalLinger first. Safe from any thread.
  void linger_close(int fd);

 private:
  HeadReader(int listen_fd, int wake_fd, HeadHandler handler, size_t max_ungated);
  struct Waiting {
    int fd;
    std::string bytes;
    std::chrono::steady_clock::time_point idle_until;
    std::chrono::steady_clock::time_point head_until;  // max() until the first byte
    bool gated = false;                                // its last request passed the gate
    HeadScanner scanner{};                             // where the scan of bytes stopped
  };
  struct Closing {
    int fd;
    std::chrono::steady_clock::time_point until;
  };
  void run();
  // Reads and drops what a refused client sends; false once the connection is closed.
  static bool drain(const Closing& c);
  void wake();
  // Reads what the connection has; false when it is done with (closed or handed on).
  bool read_from(Waiting& w);
  // Hands a whole head on or refuses it; false when the connection left the list.
  bool take_head(Waiting& w);
  // Takes new connections; past the cap, or out of descriptors, the oldest ungated ones go.
  void accept_new(std::chrono::steady_clock::time_point& paused_until);
  // Closes up to `count` connections that need no answer: refused ones first, then the oldest that
  // have not passed the gate. Gives how many it closed.
  size_t evict(size_t count);

  int listen_fd_;
  int wake_fd_ = -1;
  HeadHandler handler_;
  size_t max_ungated_;
  std::thread thread_;
  std::mutex lock_;
  bool stopping_ = false;
  std::vector<Connection> returned_;
  std::vector<Closing> closing_queued_;
  std::vector<Waiting> waiting_;  // the reader thread's own
  std::vector<Closing> closing_;  // the reader thread's own
};

// A reply's head: status line and fields, with Content-Length and Connection.
std::string reply_head(int status, const std::vector<std::pair<std::string, std::string>>& fields,
                       size_t content_length, bool keep_alive);

// Writes every piece in order, blocking, or fails: a reader that takes nothing for
// kStalledReaderLimit fails it too. The socket must be in blocking mode.
bool write_all(int fd, std::vector<std::string_view> pieces);

// Closes with a reset, so that a reader of a reply cut short sees an error rather than an end.
void reset_connection(int fd);

// How long a refused client's remaining bytes are read and dropped before its connection closes.
inline constexpr std::chrono::seconds kRefusalLinger{2};

}  // namespace norvo::app
