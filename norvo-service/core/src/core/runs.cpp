/*
 * Writes simulation runs to the simulation_runs table and reads them back, either as listings or
 * as one run's parameters and result. The functions taking a Store work on a store the caller
 * already holds; those taking a Service lock the store and then call them. Parameters and summary
 * are kept as compact JSON text, the full result as a gzip blob. Listings leave out parameters and
 * result, which are read only when a single run is loaded.
 */
#include "norvo/core/runs.hpp"

#include <algorithm>

#include "norvo/base/args.hpp"
#include "norvo/base/codec.hpp"
#include "norvo/base/compact_json.hpp"
#include "norvo/core/dataset_project.hpp"
#include "norvo/core/service.hpp"
#include "norvo/text/number.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"
#include "norvo/wire/stored_records_json.hpp"

namespace norvo::core {
namespace {

// A recorded run's parameters and result, as they were stored.
struct StoredRun {
  nlohmann::json params;
  // Null when the run was stored without a result, as store_insert_run does.
  nlohmann::json result;
};

}  // namespace
}  // namespace norvo::core

namespace norvo::records {

// The table has to sit in norvo::records, so norvo::core is closed after the struct and reopened
// below.
template <>
struct Record<core::StoredRun> {
  using T = core::StoredRun;
  static constexpr std::string_view name = "StoredRun";
  static constexpr auto fields = std::make_tuple(wire::required<wire::AsReply>("params", &T::params),
                                                 wire::required<wire::AsReply>("result", &T::result));
};

}  // namespace norvo::records

namespace norvo::core {

using nlohmann::json;

namespace {

// The bits are kept and only the sign reading changes, so a seed of 2^64-1 is stored as -1 and
// as_listed turns it back into 2^64-1. An absent value stays absent.
std::optional<int64_t> as_stored(std::optional<uint64_t> v) {
  if (!v) return std::nullopt;
  return static_cast<int64_t>(*v);
}

std::optional<uint64_t> as_listed(std::optional<int64_t> v) {
  if (!v) return std::nullopt;
  return static_cast<uint64_t>(*v);
}

// Text that doesn't parse becomes JSON null instead of an exception, so one damaged summary can't
// make a whole listing fail.
json parse_or_null(std::string_view text) {
  json v = json::parse(text, nullptr, /*allow_exceptions=*/false);
  return v.is_discarded() ? json(nullptr) : v;
}

}  // namespace

// Stores a run that has no seed, iteration count or result; those columns are left out of the
// INSERT. The returned id is the connection's last inserted row, so it must be read before
// anything else inserts through the same store.
Result<int64_t> store_insert_run(Store& store, std::string_view run_type, int64_t dataset_id, int64_t project_id,
                                 const std::optional<std::string>& user, std::string_view engine_version,
                                 double elapsed_ms, const json& params, const json& summary) {
  std::string now = base::now_text();
  auto stmt = store.db.prepare(
      "INSERT INTO simulation_runs(run_type,dataset_id,project_id,created_at,user,engine_version,elapsed_ms,params,"
      "summary) VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9)");
  if (!stmt) return stmt.take_error();
  if (Status st = stmt->bind_all(run_type, dataset_id, project_id, now, user, engine_version, elapsed_ms,
                                 base::compact_json(params), base::compact_json(summary));
      !st)
    return st.take_error();
  if (Status st = stmt->run(); !st) return st.take_error();
  return store.db.last_insert_rowid();
}

Result<int64_t> store_insert_mc_run(Store& store, std::string_view run_type, int64_t dataset_id, int64_t project_id,
                                    const std::optional<std::string>& user, std::string_view engine_version,
                                    double elapsed_ms, const json& params, const json& summary,
                                    std::optional<uint64_t> seed, std::optional<uint64_t> iterations,
                                    const json& result) {
  // Packing comes before the statement is prepared, so a compression failure returns with no row
  // written.
  auto packed = base::gzip_compress(base::compact_json(result), 6);
  if (!packed) return packed.take_error();
  std::string now = base::now_text();
  auto stmt = store.db.prepare(
      "INSERT INTO simulation_runs(run_type,dataset_id,project_id,created_at,user,engine_version,seed,iterations,"
      "elapsed_ms,params,summary,results) VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12)");
  if (!stmt) return stmt.take_error();
  // Values go to ?1 to ?12 by position, so the argument order here must follow the column list
  // above. Seed and iterations pass through as_stored because the row holds signed integers.
  if (Status st = stmt->bind_all(run_type, dataset_id, project_id, now, user, engine_version, as_stored(seed),
                                 as_stored(iterations), elapsed_ms, base::compact_json(params),
                                 base::compact_json(summary), base::BlobRef{*packed});
      !st)
    return st.take_error();
  if (Status st = stmt->run(); !st) return st.take_error();
  return store.db.last_insert_rowid();
}

// Returns the pair as parameters first, result second, the reverse of the order in which they are
// decoded.
Result<std::pair<json, json>> store_load_run(Store& store, int64_t run_id) {
  auto stmt = store.db.prepare("SELECT params, results FROM simulation_runs WHERE id=?1");
  if (!stmt) return stmt.take_error();
  if (Status st = stmt->bind(1, run_id); !st) return st.take_error();
  auto row = stmt->step();
  if (!row) return row.take_error();
  // A missing run is an error, which keeps it apart from a run that exists but has no result.
  if (!*row) return Error("run " + int_text(run_id) + " not found");
  json results = nullptr;
  // Column 1 is results: reading columns counts from 0 while binding parameters counts from 1.
  switch (stmt->column_type(1)) {
    case base::CellType::Null:
      break;
    case base::CellType::Blob: {
      std::string_view b = stmt->raw_bytes(1);
      auto text = base::gzip_decompress(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(b.data()), b.size()));
      if (!text) return text.take_error();
      // A result that unpacks but doesn't parse fails the load, with the parser's message turned
      // into an Error. Parameters are treated more gently below and become null.
      try {
        results = json::parse(*text);
      } catch (const json::exception& e) {
        return Error(e.what());
      }
      break;
    }
    default: {
      // The error is taken without a test, which relies on get_blob refusing a cell that is
      // neither null nor a blob.
      auto bad = stmt->get_blob(1);
      return bad.take_error();
    }
  }
  json params = nullptr;
  auto params_text = stmt->get_text(0);
  if (!params_text) return params_text.take_error();
  params = parse_or_null(*params_text);
  return std::pair<json, json>(std::move(params), std::move(results));
}

// An UPDATE that matches no row is not an SQL error, so an unknown run_id is not reported as
// missing here.
Status store_set_run_scenario(Store& store, int64_t run_id, int64_t scenario_id) {
  auto stmt = store.db.prepare("UPDATE simulation_runs SET scenario_id=?2 WHERE id=?1");
  if (!stmt) return stmt.take_error();
  if (Status st = stmt->bind_all(run_id, scenario_id); !st) return st;
  return stmt->run();
}

// Reads by column position, so both SELECT lists below must keep these twelve columns in this
// order. Seed and iterations are read signed and then turned back to unsigned.
Result<RunRecord> read_run_row(const base::Statement& s) {
  RunRecord r;
  std::optional<int64_t> seed, iterations;
  std::string summary;
  if (Status st = s.read_row(r.id, r.run_type, r.dataset_id, r.project_id, r.scenario_id, r.created_at, r.user,
                             r.engine_version, seed, iterations, r.elapsed_ms, summary);
      !st)
    return st.take_error();
  r.seed = as_listed(seed);
  r.iterations = as_listed(iterations);
  r.summary = parse_or_null(summary);
  return r;
}

Result<std::vector<RunRecord>> store_run_rows(Store& store, int64_t limit) {
  auto stmt = store.db.prepare(
      "SELECT id,run_type,dataset_id,project_id,scenario_id,created_at,user,engine_version,seed,iterations,elapsed_ms,"
      "summary FROM simulation_runs ORDER BY id DESC LIMIT ?1");
  if (!stmt) return stmt.take_error();
  if (Status st = stmt->bind(1, limit); !st) return st.take_error();
  return stmt->collect_rows(read_run_row);
}

// The type and project conditions are in the query, so the limit counts matching runs only.
// Filtering a listing afterwards with filter_project_runs can leave fewer than exist in the table.
Result<std::vector<RunRecord>> store_project_runs(Store& store, std::string_view run_type, int64_t dataset_id,
                                                  int64_t project_id, int64_t limit) {
  auto stmt = store.db.prepare(
      "SELECT id,run_type,dataset_id,project_id,scenario_id,created_at,user,engine_version,seed,iterations,elapsed_ms,"
      "summary FROM simulation_runs WHERE run_type=?1 AND dataset_id=?2 AND project_id=?3 ORDER BY id DESC LIMIT ?4");
  if (!stmt) return stmt.take_error();
  if (Status st = stmt->bind_all(std::string(run_type), dataset_id, project_id, limit); !st) return st.take_error();
  return stmt->collect_rows(read_run_row);
}

// Keeps the order of the rows it is given; both ids must match.
std::vector<RunRecord> filter_project_runs(std::vector<RunRecord> runs, int64_t dataset_id, int64_t project_id) {
  std::erase_if(runs, [&](const RunRecord& r) { return !(r.dataset_id == dataset_id && r.project_id == project_id); });
  return runs;
}

// Takes the 200 highest ids over all projects and run types.
Result<std::vector<RunRecord>> newest_runs(Service& service) {
  auto store = service.store.lock();
  if (!store) return store.take_error();
  return store_run_rows(**store, 200);
}

Result<json> list_runs(Service& service) {
  auto rows = newest_runs(service);
  if (!rows) return rows.take_error();
  return wire::run_record_to_json(*rows);
}

Result<json> mc_runs(Service& service, const json& args) {
  auto rows = project_mc_runs(service, args);
  if (!rows) return rows.take_error();
  return wire::run_record_to_json(*rows);
}

// The ids are checked before the store is locked, so bad arguments never wait for it. The inner
// block ends the lock's scope before the rows are returned to be written as JSON.
Result<std::vector<RunRecord>> project_mc_runs(Service& service, const json& args) {
  auto ids = arg_dataset_project_ids(args);
  if (!ids) return ids.take_error();
  std::vector<RunRecord> rows;
  {
    auto store = service.store.lock();
    if (!store) return store.take_error();
    auto listed = store_project_runs(**store, "monte-carlo", ids->dataset_id, ids->project_id, 1000);
    if (!listed) return listed.take_error();
    rows = std::move(listed).value();
  }
  return rows;
}

// The store is locked before runId is read, so a store failure is reported ahead of a bad
// argument, and the lock is held until the reply is built.
Result<json> mc_run_result(Service& service, const json& args) {
  auto store = service.store.lock();
  if (!store) return store.take_error();
  auto run_id = base::arg_int(args, "runId");
  if (!run_id) return run_id.take_error();
  auto loaded = store_load_run(**store, *run_id);
  if (!loaded) return loaded.take_error();
  return wire::wire_json(StoredRun{.params = std::move(loaded->first), .result = std::move(loaded->second)});
}

}  // namespace norvo::core
