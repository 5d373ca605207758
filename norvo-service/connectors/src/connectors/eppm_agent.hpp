#pragma once
// The HTTP agent of an EPPM session: one libcurl handle, so connections are reused and the cookies the
// server sets stay in memory for the session's later requests. Never used by two threads at once (the
// session's lock guards it).
#include <atomic>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "norvo/connectors/eppm_client.hpp"

namespace norvo::connectors {

struct EppmAnswer {
  long status = 0;
  std::string body;
};

// What ends a running request early: the session being ended, or the caller's stop request.
struct EppmAbort {
  const std::atomic<bool>* ended = nullptr;
  std::stop_token stop;
};

class EppmAgent {
 public:
  // Builds the agent for requests to `base_url`; fails "TLS unavailable: {}".
  static Result<std::unique_ptr<EppmAgent>> make(const std::string& base_url, const EppmTrust& trust);
  ~EppmAgent();
  EppmAgent(const EppmAgent&) = delete;
  EppmAgent& operator=(const EppmAgent&) = delete;

  // One request. Header texts are "Name: value"; they are wiped after the request. An answer of any
  // status comes back as an answer; only a transport failure is an EppmFailure.
  struct Outcome {
    std::optional<EppmAnswer> answer;
    EppmFailure failure;
  };
  Outcome request(bool post, const std::string& url, std::vector<std::string>& headers, const EppmAbort& abort);

 private:
  EppmAgent() = default;
  void* handle_ = nullptr;  // CURL*
};

// Overwrites a text's bytes with zeros and empties it.
void wipe(std::string& secret);

}  // namespace norvo::connectors
