#pragma once
// The service's P6 EPPM session slot: status, source keys, connecting, disconnecting and opening.
//
// The slot's lock is held only to look at or swap the session pointer, never during a network request,
// so status and disconnect answer at once while a load runs; a disconnect ends the session, which
// stops its running request. Requests of one session run one at a time under the session's own lock.
#include <cstdint>
#include <stop_token>
#include <string>

#include <nlohmann/json.hpp>

#include "norvo/connectors/eppm_client.hpp"
#include "norvo/text/result.hpp"

namespace norvo::core {

struct Service;

// {"connected": false} or {"connected": true, url, database, username, connectedAt}.
nlohmann::json eppm_status_json(Service& service);

// "eppm:{base url in lower case}|{database in lower case}|".
std::string eppm_source_prefix(const connectors::EppmSession& session);

// The session in the slot; none when signed out.
Result<std::shared_ptr<connectors::EppmSession>> current_eppm_session(Service& service);

// Saves the connection settings, then puts the new session into the slot; a replaced session is
// signed out. When the settings cannot be saved the new session is dropped and the slot stays.
Status install_eppm_session(Service& service, std::shared_ptr<connectors::EppmSession> session,
                            const wire::EppmConfig& config);

// Empties the slot and signs the session out.
void end_eppm_session(Service& service);

// eppm_open: the reuse answer, or the project read, converted and stored.
Result<nlohmann::json> open_eppm_project(Service& service, int64_t project_object_id, bool refresh,
                                         std::stop_token stop = {});

// source_refresh of a dataset whose key begins "eppm:": the open with refresh when the key belongs to
// the signed-in server and database.
Result<nlohmann::json> refresh_eppm_source(Service& service, const std::string& source_key, int64_t project_object_id,
                                           std::stop_token stop = {});

}  // namespace norvo::core
