#pragma once
// Recorded analysis runs (the simulation_runs table). The caller holds the store's lock.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "norvo/base/sqlite.hpp"
#include "norvo/core/store.hpp"
#include "norvo/text/result.hpp"
#include "norvo/wire/stored_records.hpp"

namespace norvo::core {

using wire::RunRecord;

// The engine id every run of this system records.
inline constexpr const char* kEngineVersion = "norvo-cpm 0.1.0";

Result<int64_t> store_insert_run(Store& store, std::string_view run_type, int64_t dataset_id, int64_t project_id,
                                 const std::optional<std::string>& user, std::string_view engine_version,
                                 double elapsed_ms, const nlohmann::json& params, const nlohmann::json& summary);

// A Monte Carlo run: also its seed, iteration count and the whole result, stored gzip-compressed
// at level 6. A seed is kept as its 64-bit pattern, so seeds above the signed range list back
// unchanged.
Result<int64_t> store_insert_mc_run(Store& store, std::string_view run_type, int64_t dataset_id, int64_t project_id,
                                    const std::optional<std::string>& user, std::string_view engine_version,
                                    double elapsed_ms, const nlohmann::json& params, const nlohmann::json& summary,
                                    std::optional<uint64_t> seed, std::optional<uint64_t> iterations,
                                    const nlohmann::json& result);

// (params, results) of one run; results is null for runs without a stored result.
// An unknown id fails with "run {id} not found".
Result<std::pair<nlohmann::json, nlohmann::json>> store_load_run(Store& store, int64_t run_id);

Status store_set_run_scenario(Store& store, int64_t run_id, int64_t scenario_id);

// The newest runs, newest first, at most `limit`.
Result<std::vector<RunRecord>> store_run_rows(Store& store, int64_t limit);
// The newest runs of one type, dataset and project, newest first, at most `limit`.
Result<std::vector<RunRecord>> store_project_runs(Store& store, std::string_view run_type, int64_t dataset_id,
                                                  int64_t project_id, int64_t limit);
// One row of the store_run_rows query.
Result<RunRecord> read_run_row(const base::Statement& row);

// The runs of one dataset and project, in their order.
std::vector<RunRecord> filter_project_runs(std::vector<RunRecord> runs, int64_t dataset_id, int64_t project_id);

struct Service;

// Command list_runs: the 200 newest runs of the store.
Result<nlohmann::json> list_runs(Service& service);
Result<std::vector<RunRecord>> newest_runs(Service& service);  // the same runs as records
// Command mc_runs (datasetId, projectId): the project's 1000 newest Monte Carlo runs.
Result<nlohmann::json> mc_runs(Service& service, const nlohmann::json& args);
Result<std::vector<RunRecord>> project_mc_runs(Service& service, const nlohmann::json& args);  // as records
// Command mc_run_result (runId): {"params", "result"} of one run.
Result<nlohmann::json> mc_run_result(Service& service, const nlohmann::json& args);

}  // namespace norvo::core
