/*
 * Stores a finished run and puts its new id into a reply. The record declared here is the one
 * place that spells the "runId" key, and the ways of adding the id, to a JSON object, as a member
 * to be written, or to a finished reply, take the key from it.
 */
#include "norvo/commands/run_record.hpp"

#include "norvo/core/runs.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::commands {
namespace {

struct RecordedRun {
  int64_t run_id = 0;
};

}  // namespace
}  // namespace norvo::commands

namespace norvo::records {

template <>
struct Record<commands::RecordedRun> {
  using T = commands::RecordedRun;
  static constexpr std::string_view name = "RecordedRun";
  static constexpr auto fields = std::make_tuple(wire::required("runId", &T::run_id));
};

}  // namespace norvo::records

namespace norvo::commands {

// Takes the store lock itself and holds it until the insert returns, so callers release their own
// hold first, as finish_scenario_run does.
Result<int64_t> record_run(core::Service& service, const RunToRecord& run) {
  auto store = service.store.lock();
  if (!store) return store.take_error();
  // Store first, then the launch record: the one nesting these two locks allow.
  const std::optional<std::string> user = core::current_user(service);
  return core::store_insert_run(**store, run.run_type, run.dataset_id, run.project_id, user, run.engine_version,
                                run.elapsed_ms, run.params, run.summary);
}

void add_run_id(nlohmann::json& reply, int64_t run_id) { reply.update(wire::wire_json(RecordedRun{.run_id = run_id})); }

// The writer captures the id by value, so it can run after this function has returned.
wire::ReplyMember run_id_member(int64_t run_id) {
  return wire::ReplyMember{std::get<0>(records::Record<RecordedRun>::fields).key,
                           [run_id](wire::ReplyOut& out) { out.i64(run_id); }};
}

void add_run_id(wire::Reply& reply, int64_t run_id) {
  const nlohmann::json members = wire::wire_json(RecordedRun{.run_id = run_id});
  for (const auto& [key, value] : members.items()) reply.set_member(key, value);
}

}  // namespace norvo::commands
