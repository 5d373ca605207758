/*
 * Keeps each scenario as one current row in scenarios, and each save of it as a further row in
 * scenario_versions. A save writes both rows in one transaction, so the current version number has
 * its matching history row. Listing and loading share one column list and one row reader, which
 * leave the payload out; loading one scenario fetches it with a second query. The functions work
 * on a Store handed in by the caller and take no lock themselves.
 */
#include "norvo/core/scenarios.hpp"

#include "norvo/base/compact_json.hpp"
#include "norvo/base/sqlite.hpp"
#include "norvo/wire/stored_records_json.hpp"

namespace norvo::core {

namespace {

// The order must match the arguments of read_row in read_scenario_row, since values are taken by
// position. The payload is not among them, so a listing does not carry the edits of its scenarios.
constexpr const char* kScenarioColumns =
    "id,project_key,dataset_id,project_id,kind,name,description,version,created_at,updated_at,created_by,last_summary";

Result<SavedScenario> read_scenario_row(const base::Statement& row) {
  SavedScenario s;
  std::optional<std::string> summary;
  if (Status st = row.read_row(s.id, s.project_key, s.dataset_id, s.project_id, s.kind, s.name, s.description,
                               s.version, s.created_at, s.updated_at, s.created_by, summary);
      !st)
    return st.take_error();
  // The column stays NULL until store_set_scenario_summary writes it, hence the optional text.
  s.last_summary = wire::parse_stored_json(summary);
  return s;
}

Error not_found(int64_t id) { return Error("scenario " + int_to_string(id) + " not found"); }

}  // namespace

// Without an id a new scenario is made at version 1; with one, its row is overwritten and the
// version goes up by one. Saving id 7 when the stored version is 4 updates the row to 5, adds the
// history row (7, 5) and returns that pair. An error on the way returns before the commit.
Result<std::pair<int64_t, int64_t>> store_save_scenario(
    Store& store, std::optional<int64_t> id, const std::string& project_key, int64_t dataset_id, int64_t project_id,
    const std::string& kind, const std::string& name, const std::optional<std::string>& description,
    const wire::Json& payload, const std::optional<std::string>& created_by) {
  // Taken once, so updated_at and the history row's saved_at agree exactly, as does created_at for
  // a new scenario.
  const std::string now = base::now_text();
  const std::string text = base::compact_json(payload);
  auto tx = base::Transaction::begin(store.db);
  if (!tx) return tx.take_error();
  int64_t version = 1;
  int64_t scenario_id = 0;
  if (!id) {
    auto ins = store.db.prepare(
        "INSERT INTO scenarios(project_key,dataset_id,project_id,kind,name,description,payload,version,created_at,"
        "updated_at,created_by) VALUES(?1,?2,?3,?4,?5,?6,?7,1,?8,?8,?9)");
    if (!ins) return ins.take_error();
    if (Status st = ins->bind_all(project_key, dataset_id, project_id, kind, name, description, text, now, created_by);
        !st)
      return st.take_error();
    if (Status st = ins->run(); !st) return st.take_error();
    // Must be read before the insert into scenario_versions below, which sets the connection's
    // last rowid anew.
    scenario_id = store.db.last_insert_rowid();
  } else {
    scenario_id = *id;
    auto sel = store.db.prepare("SELECT version FROM scenarios WHERE id=?1");
    if (!sel) return sel.take_error();
    if (Status st = sel->bind(1, scenario_id); !st) return st.take_error();
    auto row = sel->step();
    if (!row) return row.take_error();
    // An UPDATE that matches no row is no error in SQLite, so an unknown id has to be caught here.
    if (!*row) return not_found(scenario_id);
    auto stored = sel->get_int(0);
    if (!stored) return stored.take_error();
    version = *stored + 1;
    // The row keeps its project_key, created_at, created_by and last_summary; the project_key and
    // created_by passed in do not change them. On this path created_by reaches only the saved_by
    // column of the history row.
    auto upd = store.db.prepare(
        "UPDATE scenarios SET name=?2, description=?3, payload=?4, version=?5, updated_at=?6, kind=?7, dataset_id=?8, "
        "project_id=?9 WHERE id=?1");
    if (!upd) return upd.take_error();
    if (Status st = upd->bind_all(scenario_id, name, description, text, version, now, kind, dataset_id, project_id);
        !st)
      return st.take_error();
    if (Status st = upd->run(); !st) return st.take_error();
  }
  // History holds the name and payload of each save, but not its kind, description, dataset or
  // project. The primary key (scenario_id, version) refuses a second row for the same number.
  auto ver = store.db.prepare(
      "INSERT INTO scenario_versions(scenario_id,version,saved_at,saved_by,name,payload) VALUES(?1,?2,?3,?4,?5,?6)");
  if (!ver) return ver.take_error();
  if (Status st = ver->bind_all(scenario_id, version, now, created_by, name, text); !st) return st.take_error();
  if (Status st = ver->run(); !st) return st.take_error();
  if (Status st = tx->commit(); !st) return st.take_error();
  return std::pair<int64_t, int64_t>(scenario_id, version);
}

// The most recently saved scenario comes first. The payload of each result is left at its default;
// store_load_scenario fills it.
Result<std::vector<SavedScenario>> store_scenario_rows(Store& store, const std::string& project_key) {
  auto stmt = store.db.prepare(std::string("SELECT ") + kScenarioColumns +
                               " FROM scenarios WHERE project_key=?1 ORDER BY updated_at DESC");
  if (!stmt) return stmt.take_error();
  if (Status st = stmt->bind(1, project_key); !st) return st.take_error();
  return stmt->collect_rows(read_scenario_row);
}

Result<SavedScenario> store_load_scenario(Store& store, int64_t id) {
  auto stmt = store.db.prepare(std::string("SELECT ") + kScenarioColumns + " FROM scenarios WHERE id=?1");
  if (!stmt) return stmt.take_error();
  if (Status st = stmt->bind(1, id); !st) return st.take_error();
  auto row = stmt->step();
  if (!row) return row.take_error();
  if (!*row) return not_found(id);
  auto scenario = read_scenario_row(*stmt);
  if (!scenario) return scenario.take_error();
  auto pay = store.db.prepare("SELECT payload FROM scenarios WHERE id=?1");
  if (!pay) return pay.take_error();
  if (Status st = pay->bind(1, id); !st) return st.take_error();
  auto prow = pay->step();
  if (!prow) return prow.take_error();
  if (*prow) {
    auto text = pay->get_opt_text(0);
    if (!text) return text.take_error();
    scenario->payload = wire::parse_stored_json(*text);
  }
  return scenario;
}

// The history rows go with the scenario through ON DELETE CASCADE, which works only because the
// schema script turns foreign_keys on for the connection. An id without a row deletes nothing.
Status store_delete_scenario(Store& store, int64_t id) {
  auto stmt = store.db.prepare("DELETE FROM scenarios WHERE id=?1");
  if (!stmt) return stmt.take_error();
  if (Status st = stmt->bind(1, id); !st) return st;
  return stmt->run();
}

Result<std::vector<ScenarioVersionRow>> store_scenario_versions(Store& store, int64_t scenario_id) {
  auto stmt = store.db.prepare(
      "SELECT version,saved_at,saved_by,name,payload FROM scenario_versions WHERE scenario_id=?1 ORDER BY version "
      "DESC");
  if (!stmt) return stmt.take_error();
  if (Status st = stmt->bind(1, scenario_id); !st) return st.take_error();
  return stmt->collect_rows([](const base::Statement& row) -> Result<ScenarioVersionRow> {
    ScenarioVersionRow v;
    std::string payload;
    if (Status st = row.read_row(v.version, v.saved_at, v.saved_by, v.name, payload); !st) return st.take_error();
    // Each payload is read only to count its edits; the text itself is dropped, and
    // store_scenario_version_payload fetches it for one version.
    v.edits = wire::scenario_payload_edit_count(std::string_view(payload));
    return v;
  });
}

// Leaves version and updated_at alone, so storing a summary adds no history row and does not move
// the scenario up in store_scenario_rows.
Status store_set_scenario_summary(Store& store, int64_t id, const wire::Json& summary) {
  auto stmt = store.db.prepare("UPDATE scenarios SET last_summary=?2 WHERE id=?1");
  if (!stmt) return stmt.take_error();
  if (Status st = stmt->bind_all(id, base::compact_json(summary)); !st) return st;
  return stmt->run();
}

Result<wire::Json> store_scenario_version_payload(Store& store, int64_t scenario_id, int64_t version) {
  auto stmt = store.db.prepare("SELECT payload FROM scenario_versions WHERE scenario_id=?1 AND version=?2");
  if (!stmt) return stmt.take_error();
  if (Status st = stmt->bind_all(scenario_id, version); !st) return st.take_error();
  auto row = stmt->step();
  if (!row) return row.take_error();
  if (!*row)
    return Error("version " + int_to_string(version) + " of scenario " + int_to_string(scenario_id) + " not found");
  auto text = stmt->get_text(0);
  if (!text) return text.take_error();
  return wire::parse_json_text(*text);
}

}  // namespace norvo::core
