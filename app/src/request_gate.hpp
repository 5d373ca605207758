#pragma once
// Who may talk to the local page server: only requests that carry this start's secret, address this
// server by its own host and come from no other origin.
//
// A page gets the secret (as an HttpOnly cookie) by opening an entry address with a ticket as k: a
// random text that the gate accepts once, within a minute of its issue. The secret itself is never
// accepted as k, so no address that lets a page in stays usable once it was used or seen.
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvo::app {

// What the gate reads of one request.
struct RequestFacts {
  std::string method;                 // "GET", "POST", ...
  std::string path;                   // without the query
  std::optional<std::string> host;    // the Host header
  std::optional<std::string> origin;  // the Origin header
  std::optional<std::string> cookie;  // the Cookie header
  std::optional<std::string> authorization;
  std::optional<std::string> content_type;
  std::optional<std::string> key_param;  // the query parameter k
};

enum class GateVerdict {
  Allow,
  AllowAndSetCookie,  // a page address that carried a valid ticket as k: swap it for the cookie
  Forbid,
};

inline constexpr std::string_view kSessionCookie = "norvo_session";
// How long a ticket stays valid after its issue.
inline constexpr std::chrono::seconds kTicketLifetime{60};

using GateClock = std::function<std::chrono::steady_clock::time_point()>;

class RequestGate {
 public:
  // `now` tells the time for the tickets (tests move it on).
  RequestGate(std::string secret, int port, GateClock now = std::chrono::steady_clock::now);

  // Safe to call from many threads at once; a ticket it accepts is used up.
  GateVerdict check(const RequestFacts& req);
  // A new ticket: 32 random bytes as hexadecimal digits, accepted once as k within kTicketLifetime.
  std::string issue_ticket();

  const std::string& secret() const { return secret_; }
  // "127.0.0.1:{port}" and "http://127.0.0.1:{port}".
  const std::string& host() const { return host_; }
  const std::string& origin() const { return origin_; }

 private:
  struct Ticket {
    std::string text;
    std::chrono::steady_clock::time_point expires;
  };
  // Whether the text is an unexpired ticket; it is used up if so. Drops expired tickets.
  bool take_ticket(std::string_view text);

  std::string secret_;
  std::string host_;
  std::string origin_;
  GateClock now_;
  std::mutex tickets_lock_;
  std::vector<Ticket> tickets_;
};

// A new secret: 32 random bytes from the system, as 64 hexadecimal digits.
std::string new_session_secret();

// Compares in time that depends only on the lengths.
bool constant_time_equals(std::string_view a, std::string_view b);

// The value of one cookie in a Cookie header, if present.
std::optional<std::string> cookie_value(std::string_view header, std::string_view name);

}  // namespace norvo::app
