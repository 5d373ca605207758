#pragma once
// Recording an analysis run in the store.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "norvo/core/service.hpp"
#include "norvo/text/result.hpp"
#include "norvo/wire/reply.hpp"
#include "norvo/wire/reply_out.hpp"

namespace norvo::commands {

struct RunToRecord {
  std::string run_type;  // "cpm-reconciliation", "scenario", "compression", ...
  int64_t dataset_id = 0;
  int64_t project_id = 0;
  std::string engine_version;  // "norvo-cpm 0.1.0"
  double elapsed_ms = 0.0;     // the analysis's own time
  nlohmann::json params;       // what the run was asked to do
  nlohmann::json summary;      // the figures the run history shows
};

// Inserts the run under the store's lock, naming the current user inside it; the new run id.
Result<int64_t> record_run(core::Service& service, const RunToRecord& run);

// Adds the recorded run's id ("runId") to an analysis's own reply object.
void add_run_id(nlohmann::json& reply, int64_t run_id);
void add_run_id(wire::Reply& reply, int64_t run_id);
// The same member for a reply still to be written, which a record's writer puts at its place
// (wire::ReplyMember): no written text is searched or moved to add it.
wire::ReplyMember run_id_member(int64_t run_id);

}  // namespace norvo::commands
