// Sign-in, the read request and sign-out of a P6 EPPM session.
#include <openssl/evp.h>

#include "eppm_agent.hpp"
#include "norvo/base/clock.hpp"
#include "norvo/connectors/eppm_test_seam.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo::connectors {

namespace {

// Blank text counts as not given, but a value that is kept is returned untrimmed: "   " gives
// nothing, while " ab " stays " ab ".
std::optional<std::string> present(const std::optional<std::string>& value) {
  if (!value || trim_white_space(*value).empty()) return std::nullopt;
  return value;
}

// Standard Base64 with "=" padding.
std::string base64(const std::string& bytes) {
  // Every 3 bytes, or part of 3, become 4 characters, and EVP_EncodeBlock adds a zero byte at the
  // end. For 5 bytes that is 4 * (7 / 3) + 1 = 9; the call returns 8, and the resize below cuts
  // off the zero byte.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

// A final answer of status 300 or more is a status failure: redirects are not followed, so a
// redirect never counts as a success.
std::optional<EppmFailure> status_failure(const EppmAnswer& answer) {
  // The failure is marked as not a transport failure and keeps the status, which is what lets
  // eppm_read_rows recognize a 400.
  if (answer.status < 300) return std::nullopt;
  return EppmFailure{false, answer.status, answer.body};
}

// The names are joined by commas first and then encoded as a single query value. The base URL and
// the entity go in as they are.
std::string read_url(const EppmSession& session, std::string_view entity, const std::vector<std::string>& fields,
                     const std::optional<std::string>& filter) {
  std::string joined;
  for (const std::string& f : fields) {
    if (!joined.empty()) joined += ',';
    joined += f;
  }
  std::string url = session.base_url + "/" + std::string(entity) + "?Fields=" + eppm_query_encode(joined);
  if (filter) url += "&Filter=" + eppm_query_encode(*filter);
  return url;
}

}  // namespace

// Defined in this file, where EppmAgent is a complete type, as destroying the agent pointer
// requires.
EppmSession::EppmSession() = default;
EppmSession::~EppmSession() {
  if (token) wipe(*token);
}

Result<std::shared_ptr<EppmSession>> eppm_sign_in(const wire::EppmConfig& config, std::string secret) {
  return eppm_sign_in_trusting(config, std::move(secret), EppmTrust{});
}

// Both kinds of sign-in end with the same probe read, and a session is returned only if that
// succeeds. On any earlier return the session is destroyed, which also wipes its token.
Result<std::shared_ptr<EppmSession>> eppm_sign_in_trusting(const wire::EppmConfig& config, std::string secret,
                                                           const EppmTrust& trust) {
  // Holds a reference to the parameter, so the secret's own buffer is wiped on every way out,
  // error returns included.
  struct Wiper {
    std::string& s;
    ~Wiper() { wipe(s); }
  } wiper{secret};

  auto base = eppm_base_url(config.url);
  if (!base) return base.take_error();
  auto agent = EppmAgent::make(*base, trust);
  if (!agent) return agent.take_error();
  auto session = std::make_shared<EppmSession>();
  session->base_url = *base;
  session->database = present(config.database);
  session->username = present(config.username);
  session->connected_at = base::now_text();

  // A token needs no login request; it is first put to the server by the probe below. Surrounding
  // white space, easily picked up when pasting, is removed.
  if (wire::uses_token(config)) {
    const std::string_view token = trim_white_space(secret);
    if (token.empty()) return Error("paste an OAuth access token");
    session->token = std::string(token);
  } else {
    if (!session->username) {
      // A sign-in kind the page never sends is named, rather than asking for a user name it may not need.
      if (!config.auth.empty() && config.auth != "basic")
        return Error("unknown sign-in kind \"" + config.auth +
                     "\": use \"token\" for an OAuth access token or \"basic\" for a P6 user name and password");
      return Error("enter a P6 user name");
    }
    // The password is not trimmed: spaces may be part of it, so only an empty one is refused.
    if (secret.empty()) return Error("enter the P6 password");
    std::string url = session->base_url + "/login";
    if (session->database) url += "?DatabaseName=" + eppm_query_encode(*session->database);
    std::string plain = *session->username + ":" + secret;
    std::string credentials = base64(plain);
    wipe(plain);
    // The same credentials go out under both header names. The agent wipes these header texts
    // after the request, and the local copies are wiped here.
    std::vector<std::string> headers{"Authorization: Basic " + credentials, "authToken: " + credentials,
                                     "Accept: application/json"};
    wipe(credentials);
    // The empty abort means neither a session end nor a stop request can cut the sign-in short. No
    // lock is needed yet, as nothing else can reach this agent.
    const EppmAgent::Outcome outcome = (*agent)->request(true, url, headers, EppmAbort{});
    if (!outcome.answer) return Error(eppm_error_text(outcome.failure, "Sign-in"));
    if (auto failure = status_failure(*outcome.answer)) return Error(eppm_error_text(*failure, "Sign-in"));
  }
  // The agent that signed in is the one kept, because its cookies identify the session to the
  // server. From here on it is reached only through the lock.
  session->agent = std::make_unique<base::Locked<std::unique_ptr<EppmAgent>>>(
      "P6 EPPM requests", base::LockRank::P6Session, std::move(agent).value());

  // Asks for one field with a filter on ids below 0, which keeps the answer small while showing
  // that the server accepts the session for reads.
  auto probe = eppm_read(*session, "project", {"ObjectId"}, std::string("ObjectId :lt: 0"));
  if (!probe) return probe.take_error();
  return session;
}

// Returns either a failure or the values. The agent's lock is held until the function returns, so
// reads on one session run one at a time.
EppmGetResult eppm_get(EppmSession& session, std::string_view entity, const std::vector<std::string>& fields,
                       const std::optional<std::string>& filter, std::stop_token stop) {
  EppmGetResult out;
  std::vector<std::string> headers{"Accept: application/json"};
  if (session.token) headers.push_back("Authorization: Bearer " + *session.token);
  auto agent = session.agent->lock();
  if (!agent) {
    // A lock failure is reported as a transport failure with status 0, so it does not set off the
    // core field retry.
    out.failure = EppmFailure{true, 0, agent.error().text()};
    return out;
  }
  const EppmAgent::Outcome outcome =
      (**agent)->request(false, read_url(session, entity, fields, filter), headers, EppmAbort{&session.ended, stop});
  if (!outcome.answer) {
    out.failure = outcome.failure;
    return out;
  }
  if (auto failure = status_failure(*outcome.answer)) {
    out.failure = std::move(failure);
    return out;
  }
  // Parsing without exceptions: bad JSON comes back as a discarded value, checked next.
  nlohmann::json parsed = nlohmann::json::parse(outcome.answer->body, nullptr, false);
  if (parsed.is_discarded()) {
    out.failure = EppmFailure{true, 0, "the answer is not JSON"};
    return out;
  }
  // A single object counts as a list of one. Any other JSON value, such as null, gives no values
  // and no failure.
  if (parsed.is_array()) {
    out.values.reserve(parsed.size());
    for (nlohmann::json& v : parsed) out.values.push_back(std::move(v));
  } else if (parsed.is_object()) {
    out.values.push_back(std::move(parsed));
  }
  return out;
}

// For callers that need only an error text; the status is lost here, so eppm_read_rows calls
// eppm_get for its first try.
Result<std::vector<nlohmann::json>> eppm_read(EppmSession& session, std::string_view entity,
                                              const std::vector<std::string>& fields,
                                              const std::optional<std::string>& filter, std::stop_token stop) {
  EppmGetResult got = eppm_get(session, entity, fields, filter, stop);
  if (got.failure) return Error(eppm_error_text(*got.failure, "Reading " + std::string(entity)));
  return std::move(got.values);
}

// A token session never signed in at /login, so there is nothing to end on the server. For the
// others this waits for the lock, and the outcome of the request is ignored.
void eppm_logout(EppmSession& session) {
  if (session.token || !session.agent) return;
  auto agent = session.agent->lock();
  if (!agent) return;
  std::vector<std::string> headers;
  (void)(**agent)->request(true, session.base_url + "/logout", headers, EppmAbort{});
}

}  // namespace norvo::connectors
