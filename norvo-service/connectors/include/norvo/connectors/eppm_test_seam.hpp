#pragma once
// For tests only: a sign-in whose TLS trusts a certificate authority made by the test. The program never
// includes this header; its sessions always verify against the system's store.
#include "norvo/connectors/eppm_client.hpp"

namespace norvo::connectors {

Result<std::shared_ptr<EppmSession>> eppm_sign_in_trusting(const wire::EppmConfig& config, std::string secret,
                                                           const EppmTrust& trust);

}  // namespace norvo::connectors
