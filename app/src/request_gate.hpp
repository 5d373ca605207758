#pragma once
// Who may talk to the local page server: only requests that carry this start's secret, address this
// server by its own host and come from no other origin.
#include <optional>
#include <string>
#include <string_view>

namespace norvo::app {

// What the gate reads of one request.
struct RequestFacts {
  std::string method;                      // "GET", "POST", ...
  std::string path;                        // without the query
  std::optional<std::string> host;         // the Host header
  std::optional<std::string> origin;       // the Origin header
  std::optional<std::string> cookie;       // the Cookie header
  std::optional<std::string> authorization;
  std::optional<std::string> content_type;
  std::optional<std::string> key_param;    // the query parameter k
};

enum class GateVerdict {
  Allow,
  AllowAndSetCookie,  // a page address that carried the secret as k: swap it for the cookie
  Forbid,
};

inline constexpr std::string_view kSessionCookie = "norvo_session";

class RequestGate {
 public:
  RequestGate(std::string secret, int port);

  GateVerdict check(const RequestFacts& req) const;

  const std::string& secret() const { return secret_; }
  // "127.0.0.1:{port}" and "http://127.0.0.1:{port}".
  const std::string& host() const { return host_; }
  const std::string& origin() const { return origin_; }

 private:
  std::string secret_;
  std::string host_;
  std::string origin_;
};

// A new secret: 32 random bytes from the system, as 64 hexadecimal digits.
std::string new_session_secret();

// Compares in time that depends only on the lengths.
bool constant_time_equals(std::string_view a, std::string_view b);

// The value of one cookie in a Cookie header, if present.
std::optional<std::string> cookie_value(std::string_view header, std::string_view name);

}  // namespace norvo::app
