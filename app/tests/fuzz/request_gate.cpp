// A request as the gate sees it, from any bytes: the method, path, Host, Origin, Cookie,
// Authorization, Content-Type and k, one per line ("-" for a missing header). The word SECRET stands
// for this start's secret, TICKET for a live ticket. Whatever comes, the gate never crashes, never lets
// in a request without the secret or a live ticket, and a ticket lets in once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "request_gate.hpp"

namespace {

const std::string kSecret(64, 'a');

std::optional<std::string> field(const std::vector<std::string_view>& lines, size_t i, const std::string& ticket) {
  if (i >= lines.size() || lines[i] == "-") return std::nullopt;
  std::string s(lines[i]);
  for (size_t at = s.find("SECRET"); at != std::string::npos; at = s.find("SECRET", at + kSecret.size()))
    s.replace(at, 6, kSecret);
  if (s == "TICKET") s = ticket;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace norvo::app;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> lines;
  while (lines.size() < 8) {
    const size_t nl = text.find('\n');
    lines.push_back(text.substr(0, nl));
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  RequestGate gate(kSecret, 4242);
  const std::string ticket = gate.issue_ticket();

  RequestFacts req;
  req.method = lines.size() > 0 ? std::string(lines[0]) : "";
  req.path = lines.size() > 1 ? std::string(lines[1]) : "";
  req.host = field(lines, 2, ticket);
  req.origin = field(lines, 3, ticket);
  req.cookie = field(lines, 4, ticket);
  req.authorization = field(lines, 5, ticket);
  req.content_type = field(lines, 6, ticket);
  req.key_param = field(lines, 7, ticket);

  const bool carries_secret = (req.cookie && req.cookie->find(kSecret) != std::string::npos) ||
                              (req.authorization && req.authorization->find(kSecret) != std::string::npos);
  const GateVerdict v = gate.check(req);
  if (v == GateVerdict::Allow && !carries_secret) std::abort();
  if (v == GateVerdict::AllowAndSetCookie) {
    if (!req.key_param || *req.key_param != ticket) std::abort();         // only the live ticket opens the door
    if (gate.check(req) == GateVerdict::AllowAndSetCookie) std::abort();  // and only once
  }
  if (req.cookie) {
    auto value = cookie_value(*req.cookie, kSessionCookie);
    if (value && value->size() > req.cookie->size()) std::abort();
  }
  return 0;
}
