#pragma once
// The P6 EPPM REST client's connection layer: the server address, the session's HTTP agent, sign-in
// (user name and password, or an OAuth access token), the one read request and its error texts.
//
// Safety rules kept here: an address is https unless its host is a loopback name; an address carrying
// a user name or password is refused; redirects are never followed; answers are capped in size; cookies
// live in memory only; TLS is always verified against the system's store. The password and the encoded
// credentials exist only for the sign-in request and are wiped after it.
#include <atomic>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "norvo/base/locked.hpp"
#include "norvo/text/result.hpp"
#include "norvo/wire/p6_config.hpp"

namespace norvo::connectors {

// The largest answer body read; a longer one is a transport failure.
inline constexpr size_t kEppmMaxAnswerBytes = size_t{512} << 20;

// A failed request: a transport failure (no usable answer) or a final answer with status >= 400.
struct EppmFailure {
  bool transport = false;
  long status = 0;
  std::string text;  // the client's description (transport) or the answer body (status)
};

// The session's HTTP agent: one connection handle with its in-memory cookie jar and connection pool.
class EppmAgent;

// Extra trust for tests only (see eppm_test_seam.hpp); the program always passes none.
struct EppmTrust {
  std::string extra_ca_pem;
};

struct EppmSession {
  std::string base_url;
  std::string connected_at;  // local time "%Y-%m-%d %H:%M:%S"
  std::optional<std::string> database;
  std::optional<std::string> username;
  std::optional<std::string> token;  // only a token session holds a secret
  // Requests of the session run one at a time under this lock; `ended` aborts a running one.
  std::unique_ptr<base::Locked<std::unique_ptr<EppmAgent>>> agent;
  std::atomic<bool> ended{false};
  EppmSession();
  ~EppmSession();
};

// The REST base address of a typed server address, or the message for the user.
Result<std::string> eppm_base_url(std::string_view typed);

// Whether the agent for `host` takes its proxy from the environment (NO_PROXY / no_proxy rules).
bool use_environment_proxy(std::string_view host);
// The same rule with the exclusion list given (none: no list).
bool use_environment_proxy_with(std::string_view host, const std::optional<std::string>& no_proxy);

// Percent-encoding of a query value: letters, digits and , - . _ ~ pass; every other byte is %XX.
std::string eppm_query_encode(std::string_view value);

// The user's message for a failed request and its action ("Sign-in", "Reading project").
std::string eppm_error_text(const EppmFailure& failure, std::string_view action);

// Signs in. The secret is the password (user-name sign-in) or the access token ("token").
Result<std::shared_ptr<EppmSession>> eppm_sign_in(const wire::EppmConfig& config, std::string secret);

// One read: GET {base}/{entity}?Fields=...[&Filter=...]; the answer's JSON values in order.
struct EppmGetResult {
  std::vector<nlohmann::json> values;
  std::optional<EppmFailure> failure;
};
EppmGetResult eppm_get(EppmSession& session, std::string_view entity, const std::vector<std::string>& fields,
                       const std::optional<std::string>& filter, std::stop_token stop = {});
// eppm_get with a failure worded as "Reading {entity}".
Result<std::vector<nlohmann::json>> eppm_read(EppmSession& session, std::string_view entity,
                                              const std::vector<std::string>& fields,
                                              const std::optional<std::string>& filter, std::stop_token stop = {});

// Ends a user-name session on the server (outcome ignored); a token session sends nothing.
void eppm_logout(EppmSession& session);

}  // namespace norvo::connectors
