/*
 * Decides whether a request may reach the page server, and makes the secrets and tickets that
 * decision rests on. check tests the cheap facts first (Host, Origin, method, content type), then
 * the secret as a bearer token or cookie, and last a ticket. That order matters because taking a
 * ticket uses it up: a request refused earlier, or already let in by the secret, leaves it intact.
 * Tickets are the only state that changes after construction, and tickets_lock_ guards them.
 */
#include "request_gate.hpp"

#include <sodium.h>

#include <stdexcept>

#include "norvo/text/ascii.hpp"

namespace norvo::app {

namespace {

constexpr size_t kMaxTickets = 8;

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Parameters are ignored: "application/json; charset=utf-8" matches too.
bool is_json_media_type(std::string_view content_type) {
  const size_t semi = content_type.find(';');
  return ascii_iequals(trim(content_type.substr(0, semi)), "application/json");
}

}  // namespace

RequestGate::RequestGate(std::string secret, int port, GateClock now)
    : secret_(std::move(secret)),
      host_("127.0.0.1:" + std::to_string(port)),
      origin_("http://127.0.0.1:" + std::to_string(port)),
      now_(std::move(now)) {}

std::string RequestGate::issue_ticket() {
  std::string text = new_session_secret();
  std::lock_guard lock(tickets_lock_);
  const auto now = now_();
  // A ticket is gone at the very moment it expires: one issued at second 0 is good at 59 and
  // dropped at 60.
  std::erase_if(tickets_, [&](const Ticket& t) { return t.expires <= now; });
  // A handful are outstanding at most (the window, the browser, a printed address); the oldest goes first.
  if (tickets_.size() >= kMaxTickets) tickets_.erase(tickets_.begin());
  // Appending keeps tickets_ in order of issue, which is what makes the front one the oldest.
  tickets_.push_back(Ticket{text, now + kTicketLifetime});
  return text;
}

bool RequestGate::take_ticket(std::string_view text) {
  std::lock_guard lock(tickets_lock_);
  const auto now = now_();
  std::erase_if(tickets_, [&](const Ticket& t) { return t.expires <= now; });
  for (auto it = tickets_.begin(); it != tickets_.end(); ++it) {
    if (constant_time_equals(text, it->text)) {
      tickets_.erase(it);
      return true;
    }
  }
  return false;
}

GateVerdict RequestGate::check(const RequestFacts& req) {
  // The match is exact, port included, so "localhost" is refused, as is a missing Host. A missing
  // Origin passes.
  if (!req.host || *req.host != host_) return GateVerdict::Forbid;
  if (req.origin && *req.origin != origin_) return GateVerdict::Forbid;

  const bool is_command = req.path.rfind("/ipc/", 0) == 0;
  const bool is_events = req.path == "/events";
  if (is_command && (req.method != "POST" || !req.content_type || !is_json_media_type(*req.content_type)))
    return GateVerdict::Forbid;
  if (!is_command && req.method != "GET" && req.method != "HEAD") return GateVerdict::Forbid;

  bool authorised = false;
  if (req.authorization) {
    const std::string_view a = trim(*req.authorization);
    // "Bearer " is 7 characters and the value is already trimmed, so a longer one has a non-empty
    // token.
    if (a.size() > 7 && ascii_iequals(a.substr(0, 7), "Bearer "))
      authorised = constant_time_equals(trim(a.substr(7)), secret_);
  }
  // A wrong bearer token does not end the check; the cookie still gets its turn.
  if (!authorised && req.cookie) {
    if (auto v = cookie_value(*req.cookie, kSessionCookie)) authorised = constant_time_equals(*v, secret_);
  }
  if (authorised) return GateVerdict::Allow;
  // A page address opened with a ticket as k: the one way in for a page without the cookie yet.
  if (req.key_param && !is_command && !is_events && req.method == "GET" && take_ticket(*req.key_param))
    return GateVerdict::AllowAndSetCookie;
  return GateVerdict::Forbid;
}

std::string new_session_secret() {
  // sodium_init may be called again and again: it gives 1 when already initialised, and only a
  // negative result is a failure.
  if (sodium_init() < 0) throw std::runtime_error("the random number source could not be initialised");
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  // 32 bytes become 64 digits, plus the terminating zero that sodium_bin2hex writes; the returned
  // string leaves that zero out.
  char hex[sizeof bytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  sodium_memzero(bytes, sizeof bytes);
  return std::string(hex, sizeof bytes * 2);
}

bool constant_time_equals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  // libsodium's comparison takes the same time wherever the texts differ, whatever the optimiser does.
  return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::optional<std::string> cookie_value(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    const size_t semi = header.find(';');
    const std::string_view pair = trim(header.substr(0, semi));
    const size_t eq = pair.find('=');
    if (eq != std::string_view::npos && trim(pair.substr(0, eq)) == name) {
      std::string_view v = trim(pair.substr(eq + 1));
      // Needs two characters, so a lone quote is kept as the value rather than taken for both
      // ends.
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      return std::string(v);
    }
    if (semi == std::string_view::npos) break;
    header.remove_prefix(semi + 1);
  }
  return std::nullopt;
}

}  // namespace norvo::app
