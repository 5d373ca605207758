/*
 * Stores schedules as compressed JSON in datasets rows, with a dataset_projects row per project so
 * that listing needs no payload decoded. Inserts and replacements write both tables in one
 * transaction and bump the dataset's write revision after the commit, which is how the cache
 * recognises a stale entry. Functions that take a Store work under a lock the caller holds; those
 * that take the Service lock the store themselves, and replace_dataset and delete_dataset drop the
 * cached entry once that lock is released.
 */
#include "norvo/core/datasets.hpp"

#include <unordered_map>

#include "dataset_store.hpp"
#include "norvo/base/args.hpp"
#include "norvo/base/codec.hpp"
#include "norvo/core/cache.hpp"
#include "norvo/core/project_key_aliases.hpp"
#include "norvo/core/service.hpp"
#include "norvo/model/schedule_json.hpp"
#include "norvo/text/datetime_text.hpp"
#include "norvo/text/number.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"
#include "norvo/wire/stored_records_json.hpp"

namespace norvo::core {
namespace {

// The answer to a delete: the id of the dataset that is gone.
struct DeletedDataset {
  int64_t deleted = 0;
};

}  // namespace
}  // namespace norvo::core

namespace norvo::records {

// Describes the answer to wire_json as one required field, as in {"deleted": 12}. It has to stand
// before delete_dataset, whose call would otherwise instantiate the general template first.
template <>
struct Record<core::DeletedDataset> {
  using T = core::DeletedDataset;
  static constexpr std::string_view name = "DeletedDataset";
  static constexpr auto fields = std::make_tuple(wire::required("deleted", &T::deleted));
};

}  // namespace norvo::records

namespace norvo::core {

namespace {

// The integer in the first column of the first row, or none when there is no row.
Result<std::optional<int64_t>> first_row_id(base::Statement& stmt) {
  auto row = stmt.step();
  if (!row) return row.take_error();
  // No row is a valid answer and not an error, so callers can tell "not found" from a failed
  // query.
  if (!*row) return std::optional<int64_t>{};
  auto id = stmt.get_int(0);
  if (!id) return id.take_error();
  return std::optional<int64_t>(*id);
}

}  // namespace

std::string data_date_text(const LocalDateTime& t) {
  // The payload form with a space in place of its "T" (which no other part of it holds).
  std::string out = payload_datetime_text(t);
  // Relies on the "T" being there: find's npos would not be a valid index.
  out[out.find('T')] = ' ';
  return out;
}

namespace {

// The payload is compressed in pieces of this much text, one gzip member each, several at once.
constexpr std::size_t kPayloadPiece = std::size_t{512} << 10;

}  // namespace

Result<std::vector<uint8_t>> encode_schedule_payload(const Schedule& schedule) {
  // Long lists are written on the compressing threads too, in runs whose bounds depend on the lists alone.
  base::GzipMemberWriter members(1, 0, kPayloadPiece);
  std::string buffer;
  // 512 KiB for a piece plus 64 KiB of slack, 589,824 bytes in all, so that text running a little
  // past a piece does not make the buffer grow.
  buffer.reserve(kPayloadPiece + (std::size_t{64} << 10));
  append_schedule_json(json::JsonOut(buffer, members, kPayloadPiece), schedule);
  return members.finish();
}

Result<Schedule> decode_schedule_payload(std::span<const uint8_t> payload) {
  // Read as it is decompressed: the whole text never stands in memory.
  base::GzipTextSource text(payload);
  auto schedule = schedule_from_json(text);
  // A damaged stream is the decompressor's error, wherever the text read up to it went wrong.
  if (!schedule) text.drain();
  // Tested after a successful parse as well: JSON that read well from a stream that then failed is
  // still refused.
  if (text.error()) return *text.error();
  return schedule;
}

// Only kind 'original' counts, so a baseline with the same sum is not found. The insert functions
// here do not call this; looking for a duplicate first is up to the caller.
Result<std::optional<int64_t>> store_find_original_by_sha256(Store& store, std::string_view sha256) {
  auto stmt = store.db.prepare("SELECT id FROM datasets WHERE sha256=?1 AND kind='original'");
  if (!stmt) return stmt.take_error();
  if (Status st = stmt->bind(1, sha256); !st) return st.take_error();
  return first_row_id(*stmt);
}

namespace {

Status insert_project_rows(Store& store, int64_t dataset_id, const Schedule& schedule) {
  auto stmt = store.db.prepare(
      "INSERT INTO dataset_projects(dataset_id,project_id,short_name,name,activity_count,data_date) "
      "VALUES(?1,?2,?3,?4,?5,?6)");
  if (!stmt) return stmt.take_error();
  // Counted in one walk of the activities, however many projects the file holds.
  std::unordered_map<int64_t, int64_t> counts;
  // Each listed project starts at 0, and activities of unlisted projects are passed over: with
  // projects 7 and 9 and activities in 7, 7 and 8, the counts are 2 and 0.
  for (const Project& p : schedule.projects) counts.emplace(p.id, 0);
  for (const Activity& a : schedule.activities) {
    if (auto it = counts.find(a.project_id); it != counts.end()) ++it->second;
  }
  for (const Project& p : schedule.projects) {
    const int64_t count = counts[p.id];
    std::optional<std::string> data_date;
    if (p.data_date) data_date = data_date_text(*p.data_date);
    // One prepared statement serves every project; the reset after each run is what allows the
    // next binding. A project without a data date binds NULL.
    if (Status st = stmt->bind_all(dataset_id, p.id, p.short_name, p.name, count, data_date); !st) return st;
    if (Status st = stmt->run(); !st) return st;
    (void)stmt->reset();
  }
  return ok_status();
}

}  // namespace

// The payload has to be the encoding of this same schedule: the source columns and project rows
// come from the schedule, and nothing here compares the two.
Result<int64_t> store_insert_dataset_encoded(Store& store, std::string_view kind, std::string_view name,
                                             const Schedule& schedule, std::span<const uint8_t> payload,
                                             std::optional<int64_t> parent_dataset_id) {
  auto tx = base::Transaction::begin(store.db);
  if (!tx) return tx.take_error();
  std::string now = base::now_text();
  auto stmt = store.db.prepare(
      "INSERT INTO datasets(kind,name,source_kind,file_name,sha256,imported_at,p6_version,parent_dataset_id,payload) "
      "VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9)");
  if (!stmt) return stmt.take_error();
  const SourceInfo& src = schedule.source;
  if (Status st = stmt->bind_all(kind, name, src.kind, src.file_name, src.sha256, now, src.p6_version,
                                 parent_dataset_id, base::LentBlobRef{payload});
      !st)
    return st.take_error();
  if (Status st = stmt->run(); !st) return st.take_error();
  // Taken before the project rows are inserted, because those inserts move the connection's last
  // row id.
  int64_t id = store.db.last_insert_rowid();
  if (Status st = insert_project_rows(store, id, schedule); !st) return st.take_error();
  if (Status st = store_note_project_key_aliases(store, schedule); !st) return st.take_error();
  if (Status st = base::commit_tx(*tx); !st) return st.take_error();
  // Noted only after the commit, so a failed insert leaves the revision as it was.
  store.note_dataset_written(id);
  return id;
}

Result<int64_t> store_insert_dataset(Store& store, std::string_view kind, std::string_view name,
                                     const Schedule& schedule, std::optional<int64_t> parent_dataset_id) {
  // Compressed before the transaction begins, which keeps the transaction short.
  auto payload = encode_schedule_payload(schedule);
  if (!payload) return payload.take_error();
  return store_insert_dataset_encoded(store, kind, name, schedule, *payload, parent_dataset_id);
}

Status store_replace_dataset_encoded(Store& store, int64_t dataset_id, const Schedule& schedule,
                                     std::span<const uint8_t> payload) {
  auto tx = base::Transaction::begin(store.db);
  if (!tx) return tx.take_error();
  std::string now = base::now_text();
  {
    // Kind, name, file name, sum, parent and source key keep their values; only what a fresh read
    // of the schedule changes is rewritten.
    auto stmt = store.db.prepare("UPDATE datasets SET payload=?2, imported_at=?3, p6_version=?4 WHERE id=?1");
    if (!stmt) return stmt.take_error();
    if (Status st = stmt->bind_all(dataset_id, base::LentBlobRef{payload}, now, schedule.source.p6_version); !st)
      return st;
    if (Status st = stmt->run(); !st) return st;
    // An UPDATE that matches no row succeeds in SQLite, so the count is what reveals a missing
    // dataset. It has to be read before the next DELETE replaces it.
    if (store.db.changes() == 0) return Error("dataset " + int_text(dataset_id) + " not found");
  }
  {
    // The old rows go first, so projects the new schedule lacks disappear and the remaining ones
    // are not listed twice.
    auto stmt = store.db.prepare("DELETE FROM dataset_projects WHERE dataset_id=?1");
    if (!stmt) return stmt.take_error();
    if (Status st = stmt->bind(1, dataset_id); !st) return st;
    if (Status st = stmt->run(); !st) return st;
  }
  if (Status st = insert_project_rows(store, dataset_id, schedule); !st) return st;
  if (Status st = store_note_project_key_aliases(store, schedule); !st) return st;
  if (Status st = base::commit_tx(*tx); !st) return st;
  store.note_dataset_written(dataset_id);
  return ok_status();
}

Status replace_dataset(Service& service, int64_t dataset_id, const Schedule& schedule) {
  // Encoded before the lock is taken, so other users of the store do not wait for the compression.
  auto payload = encode_schedule_payload(schedule);
  if (!payload) return payload.take_error();
  {
    auto store = service.store.lock();
    if (!store) return store.take_error();
    if (Status st = store_replace_dataset_encoded(**store, dataset_id, schedule, *payload); !st) return st;
  }
  // Follows the commit and the release of the store's lock. Besides erasing the entry it counts a
  // removal, which keeps a load that read the old payload meanwhile from caching it.
  remove_cached_dataset(service, dataset_id);
  return ok_status();
}

Status store_set_source_key(Store& store, int64_t dataset_id, std::string_view source_key) {
  auto stmt = store.db.prepare("UPDATE datasets SET source_key=?2 WHERE id=?1");
  if (!stmt) return stmt.take_error();
  if (Status st = stmt->bind_all(dataset_id, source_key); !st) return st;
  return stmt->run();
}

// Several datasets may carry the same source key; the highest id, the latest inserted, wins.
Result<std::optional<int64_t>> store_dataset_by_source_key(Store& store, std::string_view source_key) {
  auto stmt = store.db.prepare("SELECT id FROM datasets WHERE source_key=?1 ORDER BY id DESC LIMIT 1");
  if (!stmt) return stmt.take_error();
  if (Status st = stmt->bind(1, source_key); !st) return st.take_error();
  return first_row_id(*stmt);
}

namespace {

// The fields stand in the column order of the SELECT in store_list_datasets; payload_bytes
// receives length(payload), the compressed size.
Result<DatasetRecord> read_dataset_row(const base::Statement& s) {
  DatasetRecord r;
  if (Status st = s.read_row(r.id, r.kind, r.name, r.source_kind, r.file_name, r.sha256, r.imported_at, r.p6_version,
                             r.parent_dataset_id, r.payload_bytes, r.source_key);
      !st)
    return st.take_error();
  return r;
}

Result<DatasetProjectRow> read_project_row(const base::Statement& s) {
  DatasetProjectRow p;
  if (Status st = s.read_row(p.project_id, p.short_name, p.name, p.activity_count, p.data_date); !st)
    return st.take_error();
  return p;
}

}  // namespace

Result<std::vector<DatasetRecord>> store_list_datasets(Store& store) {
  std::vector<DatasetRecord> out;
  {
    auto stmt = store.db.prepare(
        "SELECT id,kind,name,source_kind,file_name,sha256,imported_at,p6_version,parent_dataset_id,length(payload),"
        "source_key FROM datasets ORDER BY id DESC");
    if (!stmt) return stmt.take_error();
    auto rows = stmt->collect_rows(read_dataset_row);
    if (!rows) return rows.take_error();
    out = std::move(rows).value();
  }
  auto stmt = store.db.prepare(
      "SELECT project_id,short_name,name,activity_count,data_date FROM dataset_projects WHERE dataset_id=?1 "
      "ORDER BY short_name");
  if (!stmt) return stmt.take_error();
  // One query per dataset after the first list, so 40 datasets take 41. The statement is reused,
  // and the reset on each round has to come before the new id is bound.
  for (DatasetRecord& rec : out) {
    (void)stmt->reset();
    if (Status st = stmt->bind(1, rec.id); !st) return st.take_error();
    auto projects = stmt->collect_rows(read_project_row);
    if (!projects) return projects.take_error();
    rec.projects = std::move(projects).value();
  }
  return out;
}

Result<Schedule> store_load_schedule(Store& store, int64_t dataset_id) {
  auto stmt = store.db.prepare("SELECT payload FROM datasets WHERE id=?1");
  if (!stmt) return stmt.take_error();
  if (Status st = stmt->bind(1, dataset_id); !st) return st.take_error();
  auto row = stmt->step();
  if (!row) return row.take_error();
  if (!*row) return Error("dataset " + int_text(dataset_id) + " not found");
  base::CellType t = stmt->column_type(0);
  if (t != base::CellType::Blob && t != base::CellType::Text) {
    // Called for its error alone, since the cell holds neither a blob nor text.
    auto bad = stmt->get_blob(0);
    return bad.take_error();
  }
  // The view points into the statement's current row, so decoding has to finish while the
  // statement lives and is not stepped again.
  std::string_view bytes = stmt->raw_bytes(0);
  return decode_schedule_payload(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// Refuses while other datasets name this one as parent or saved scenarios rest on it. It opens no
// transaction of its own, which lets store_delete_baseline call it inside one.
Status store_delete_dataset(Store& store, int64_t dataset_id) {
  auto dependents = base::query_int(store.db, "SELECT count(*) FROM datasets WHERE parent_dataset_id=?1", dataset_id);
  if (!dependents) return dependents.take_error();
  if (*dependents > 0)
    return Error("dataset " + int_text(dataset_id) + " has dependent baselines/scenarios; delete those first");
  auto scenarios = base::query_int(store.db, "SELECT count(*) FROM scenarios WHERE dataset_id=?1", dataset_id);
  if (!scenarios) return scenarios.take_error();
  if (*scenarios > 0)
    return Error("this schedule is the base of " + int_text(*scenarios) +
                 " saved scenario(s); delete them in Scenario Manager first");
  auto stmt = store.db.prepare("DELETE FROM datasets WHERE id=?1");
  if (!stmt) return stmt.take_error();
  if (Status st = stmt->bind(1, dataset_id); !st) return st;
  if (Status st = stmt->run(); !st) return st;
  // Makes cached copies of the dataset stale. Should the caller's transaction not commit after
  // all, the bump costs no more than a fresh read.
  store.note_dataset_written(dataset_id);
  return ok_status();
}

Result<std::vector<DatasetRecord>> stored_datasets(Service& service) {
  auto store = service.store.lock();
  if (!store) return store.take_error();
  return store_list_datasets(**store);
}

Result<nlohmann::json> list_datasets(Service& service) {
  auto records = stored_datasets(service);
  if (!records) return records.take_error();
  return wire::dataset_record_to_json(*records);
}

// The store's lock covers the delete only; the published projects and the cache are dealt with
// after its release.
Result<nlohmann::json> delete_dataset(Service& service, const nlohmann::json& args) {
  auto id = base::arg_int(args, "datasetId");
  if (!id) return id.take_error();
  {
    auto store = service.store.lock();
    if (!store) return store.take_error();
    if (Status st = store_delete_dataset(**store, *id); !st) return st.take_error();
  }
  // Withdrawn only once the delete has succeeded: a refused delete leaves the publication.
  if (auto published = service.ports.bi_published_list(service)) {
    // Goes through the whole list, since several projects of one dataset may be published. A
    // failed withdrawal is ignored: the dataset is already gone, and the answer reports that.
    for (const BiPublished& p : *published)
      if (p.dataset_id == *id) (void)service.ports.bi_unpublish_project(service, p.dataset_id, p.project_id);
  }
  remove_cached_dataset(service, *id);
  return wire::wire_json(DeletedDataset{.deleted = *id});
}

}  // namespace norvo::core
