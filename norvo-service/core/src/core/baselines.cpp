/*
 * Keeps the baselines table, where each row names a dataset and a project under a project key and
 * carries a version number counted per key. Insert, update and delete each open a transaction and
 * commit as their last step, so a failing step returns before the commit. Approval is exclusive
 * within a key: approving one row clears the others first. Deleting a baseline can also take its
 * dataset along, through store_delete_dataset inside the same transaction.
 */
#include "norvo/core/baselines.hpp"

#include "norvo/base/sqlite.hpp"
#include "norvo/core/datasets.hpp"

namespace norvo::core {

namespace {

// Binds the id as ?1 and the value as ?2, so the SQL handed in has to number its parameters that
// way.
Status run_with(Store& store, const char* sql, int64_t id, const auto& value) {
  auto stmt = store.db.prepare(sql);
  if (!stmt) return stmt.take_error();
  if (Status st = stmt->bind_all(id, value); !st) return st;
  return stmt->run();
}

}  // namespace

// The inner join leaves out a baseline whose dataset is gone, while the left join keeps one
// without a project row, its data date then being NULL. The column order has to match the read_row
// list below.
Result<std::vector<BaselineRecord>> store_baseline_rows(Store& store, const std::string& project_key) {
  auto stmt = store.db.prepare(
      "SELECT b.id,b.dataset_id,b.project_id,b.name,b.version,b.approved,b.origin,b.notes,b.created_at,b.created_by,"
      "b.source_label,d.source_key,dp.data_date\n"
      "             FROM baselines b JOIN datasets d ON d.id=b.dataset_id LEFT JOIN dataset_projects dp ON "
      "dp.dataset_id=b.dataset_id AND dp.project_id=b.project_id\n"
      "             WHERE b.project_key=?1 ORDER BY b.version DESC\n");
  if (!stmt) return stmt.take_error();
  if (Status st = stmt->bind(1, project_key); !st) return st.take_error();
  return stmt->collect_rows([](const base::Statement& row) -> Result<BaselineRecord> {
    BaselineRecord b;
    int64_t approved = 0;
    if (Status st = row.read_row(b.id, b.dataset_id, b.project_id, b.name, b.version, approved, b.origin, b.notes,
                                 b.created_at, b.created_by, b.source_label, b.source_key, b.data_date);
        !st)
      return st.take_error();
    b.approved = approved != 0;
    return b;
  });
}

Result<int64_t> store_insert_baseline(Store& store, const std::string& project_key, int64_t dataset_id,
                                      int64_t project_id, const std::string& name, const std::string& origin,
                                      const std::optional<std::string>& notes,
                                      const std::optional<std::string>& created_by, const std::string& source_label) {
  auto tx = base::Transaction::begin(store.db);
  if (!tx) return tx.take_error();
  // Versions 1, 2 and 4 give 5; for a key without baselines MAX is NULL and COALESCE makes the
  // first version 1. The aggregate yields a row either way, so the step is tested for errors only.
  auto next = store.db.prepare("SELECT COALESCE(MAX(version),0)+1 FROM baselines WHERE project_key=?1");
  if (!next) return next.take_error();
  if (Status st = next->bind(1, project_key); !st) return st.take_error();
  auto row = next->step();
  if (!row) return row.take_error();
  auto version = next->get_int(0);
  if (!version) return version.take_error();
  // A new baseline starts unapproved (the literal 0); approval goes through store_update_baseline.
  auto ins = store.db.prepare(
      "INSERT INTO baselines(project_key,dataset_id,project_id,name,version,approved,origin,notes,created_at,"
      "created_by,source_label) VALUES(?1,?2,?3,?4,?5,0,?6,?7,?8,?9,?10)");
  if (!ins) return ins.take_error();
  if (Status st = ins->bind_all(project_key, dataset_id, project_id, name, *version, origin, notes, base::now_text(),
                                created_by, source_label);
      !st)
    return st.take_error();
  if (Status st = ins->run(); !st) return st.take_error();
  const int64_t id = store.db.last_insert_rowid();
  if (Status st = tx->commit(); !st) return st.take_error();
  return id;
}

Result<BaselineRef> store_baseline_ref(Store& store, int64_t id) {
  auto stmt = store.db.prepare("SELECT project_key,dataset_id,project_id FROM baselines WHERE id=?1");
  if (!stmt) return stmt.take_error();
  if (Status st = stmt->bind(1, id); !st) return st.take_error();
  auto row = stmt->step();
  if (!row) return row.take_error();
  if (!*row) return Error("Query returned no rows");
  BaselineRef ref;
  if (Status st = stmt->read_row(ref.project_key, ref.dataset_id, ref.project_id); !st) return st.take_error();
  return ref;
}

// An absent argument leaves its column as it was; the given ones are changed together or not
// committed.
Status store_update_baseline(Store& store, int64_t id, const std::optional<std::string>& name,
                             const std::optional<std::string>& notes, std::optional<bool> approved) {
  auto tx = base::Transaction::begin(store.db);
  if (!tx) return tx.take_error();
  if (name)
    if (Status st = run_with(store, "UPDATE baselines SET name=?2 WHERE id=?1", id, *name); !st) return st;
  if (notes)
    if (Status st = run_with(store, "UPDATE baselines SET notes=?2 WHERE id=?1", id, *notes); !st) return st;
  if (approved && *approved) {
    // The key says which rows compete for the approval; an unknown id fails here with "Query
    // returned no rows".
    auto ref = store_baseline_ref(store, id);
    if (!ref) return ref.take_error();
    // Clearing comes before setting: the other way round, this update would also clear the row
    // just approved.
    auto clear = store.db.prepare("UPDATE baselines SET approved=0 WHERE project_key=?1");
    if (!clear) return clear.take_error();
    if (Status st = clear->bind(1, ref->project_key); !st) return st;
    if (Status st = clear->run(); !st) return st;
    if (Status st = run_with(store, "UPDATE baselines SET approved=?2 WHERE id=?1", id, int64_t{1}); !st) return st;
  } else if (approved) {
    // Withdrawing an approval touches this row alone; no other version is approved in its place.
    if (Status st = run_with(store, "UPDATE baselines SET approved=?2 WHERE id=?1", id, int64_t{0}); !st) return st;
  }
  return tx->commit();
}

Result<BaselineRef> store_delete_baseline(Store& store, int64_t id) {
  auto tx = base::Transaction::begin(store.db);
  if (!tx) return tx.take_error();
  // Read before the delete, since the dataset id is needed afterwards and the caller gets the
  // reference as the answer.
  auto ref = store_baseline_ref(store, id);
  if (!ref) return ref.take_error();
  auto del = store.db.prepare("DELETE FROM baselines WHERE id=?1");
  if (!del) return del.take_error();
  if (Status st = del->bind(1, id); !st) return st.take_error();
  if (Status st = del->run(); !st) return st.take_error();
  // Counted after the delete, so the removed row is not included: of two baselines on one dataset,
  // the first delete leaves 1 and the dataset stays.
  auto left = base::query_int(store.db, "SELECT count(*) FROM baselines WHERE dataset_id=?1", ref->dataset_id);
  if (!left) return left.take_error();
  auto kind = store.db.prepare("SELECT kind FROM datasets WHERE id=?1");
  if (!kind) return kind.take_error();
  if (Status st = kind->bind(1, ref->dataset_id); !st) return st.take_error();
  auto row = kind->step();
  if (!row) return row.take_error();
  std::string dataset_kind;
  if (*row) {
    auto text = kind->get_text(0);
    if (!text) return text.take_error();
    dataset_kind = *text;
  }
  // Lets go of the SELECT, still standing on its datasets row, before that row may be deleted.
  kind = base::Statement();
  // Only a dataset of kind "baseline" goes with its last baseline; an imported original stays. If
  // store_delete_dataset refuses, the whole delete returns uncommitted.
  if (*left == 0 && dataset_kind == "baseline")
    if (Status st = store_delete_dataset(store, ref->dataset_id); !st) return st.take_error();
  if (Status st = tx->commit(); !st) return st.take_error();
  return ref;
}

}  // namespace norvo::core
