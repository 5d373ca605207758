#pragma once
// The records the store keeps and the commands list or fetch: datasets with their projects, recorded runs,
// saved scenarios and their saved versions. The store fills them from its rows; the writers in
// stored_records_json.hpp turn them into reply values.
//
// Timestamps are the store's own text ("%Y-%m-%d %H:%M:%S", local time) and are passed on unchanged.
// Stored JSON texts (a run's summary, a scenario's last summary and payload) are held already parsed:
// null when the text is missing or does not parse.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace norvo::wire {

// One project of a stored dataset.
struct DatasetProjectRow {
  int64_t project_id = 0;
  std::string short_name;
  std::optional<std::string> name;
  int64_t activity_count = 0;
  std::optional<std::string> data_date;  // "YYYY-MM-DD HH:MM:SS" as stored
  bool operator==(const DatasetProjectRow&) const = default;
};

// One stored dataset.
struct DatasetRecord {
  int64_t id = 0;
  std::string kind;  // "original", "baseline" or "scenario"
  std::string name;
  std::string source_kind;  // "xer", "p6xml", "eppm", "javaapi", "p6-baseline", ...
  std::optional<std::string> file_name;
  std::optional<std::string> sha256;
  std::string imported_at;
  std::optional<std::string> p6_version;
  std::optional<int64_t> parent_dataset_id;
  int64_t payload_bytes = 0;  // byte length of the stored (compressed) payload
  std::optional<std::string> source_key;
  std::vector<DatasetProjectRow> projects;  // ordered by short name
  bool operator==(const DatasetRecord&) const = default;
};

// One recorded analysis run, as listed (the stored result itself is fetched apart).
struct RunRecord {
  int64_t id = 0;
  std::string run_type;  // "monte-carlo", "cpm-reconciliation", "compression", ...
  int64_t dataset_id = 0;
  int64_t project_id = 0;
  std::optional<int64_t> scenario_id;
  std::string created_at;
  std::optional<std::string> user;
  std::string engine_version;
  std::optional<uint64_t> seed;        // Monte Carlo runs only
  std::optional<uint64_t> iterations;  // Monte Carlo runs only
  double elapsed_ms = 0.0;
  nlohmann::json summary;  // the parsed summary text; null when it does not parse
  bool operator==(const RunRecord&) const = default;
};

// One saved scenario.
struct SavedScenario {
  int64_t id = 0;
  std::string project_key;  // "guid:…", "code:…" or "pid:…"
  int64_t dataset_id = 0;
  int64_t project_id = 0;
  std::string kind;
  std::string name;
  std::optional<std::string> description;
  int64_t version = 1;
  std::string created_at;
  std::string updated_at;
  std::optional<std::string> created_by;
  nlohmann::json last_summary;  // parsed; null when missing or not parsable
  nlohmann::json payload;       // parsed {edits, events}; null when missing, not parsable or not loaded
  bool operator==(const SavedScenario&) const = default;
};

// One saved version of a scenario.
struct ScenarioVersionRow {
  int64_t version = 0;
  std::string saved_at;
  std::optional<std::string> saved_by;
  std::string name;
  uint64_t edits = 0;  // number of edits in that version's saved content
  bool operator==(const ScenarioVersionRow&) const = default;
};

}  // namespace norvo::wire
