/*
 * Publishes one project of a dataset to the BI database and then refreshes the CSV copies made
 * from it. bi_publish_project loads the schedule, gathers the inputs of the requested sections,
 * writes them in one transaction and commits, and only then writes the files under
 * csv_copies_lock(). The files can therefore lag behind the database, but are not written from
 * uncommitted rows. PublishAllScope sets a flag for its thread that makes these calls skip the
 * rebuild of the all-projects copy.
 */
#include "norvo/bi/publish.hpp"

#include <algorithm>
#include <chrono>
#include <map>

#include "norvo/bi/bi_database.hpp"
#include "norvo/bi/csv_copies.hpp"
#include "norvo/bi/publish_lookups.hpp"
#include "norvo/bi/section_health.hpp"
#include "norvo/bi/section_schedule.hpp"
#include "norvo/bi/sections.hpp"
#include "norvo/core/cache.hpp"
#include "norvo/core/datasets.hpp"
#include "norvo/core/labels.hpp"
#include "norvo/core/project_analyses.hpp"
#include "norvo/core/settings.hpp"
#include "norvo/core/store.hpp"
#include "norvo/model/schedule_queries.hpp"
#include "norvo/text/number.hpp"
#include "norvo/text/path_text.hpp"
#include "norvo/wire/health_json.hpp"
#include "norvo/wire/reply_values.hpp"
#include "norvo/xer/values.hpp"

namespace norvo::bi {
namespace {

// Being per thread, the flag affects only publishes that run on the thread that opened the scope.
thread_local bool t_in_publish_all = false;

// The dataset's label for the projects row: its label, else its name; none when it is not listed.
Result<std::optional<std::string>> dataset_source(core::Service& service, int64_t dataset_id, int64_t project_id) {
  auto list = core::stored_datasets(service);
  if (!list) return list.take_error();
  std::optional<std::string> name;
  for (const auto& record : *list)
    if (record.id == dataset_id) name = record.name;
  if (!name) return std::optional<std::string>();
  auto label = core::dataset_label(*list, dataset_id, project_id);
  return std::optional<std::string>(label ? *label : *name);
}

// Each entry is a table and further assignments for it. These begin with a comma because they are
// appended to the two assignments that bi_denormalise writes for each table.
const char* const kDenormalise[][2] = {
    {"health_flags", ""},
    {"baseline_activities",
     ", top_wbs=(SELECT a.top_wbs FROM activities a WHERE a.pk=x.pk AND a.activity_id=x.activity_id), "
     "cur_finish=(SELECT a.finish FROM activities a WHERE a.pk=x.pk AND a.activity_id=x.activity_id)"},
    {"scenario_activities", ""},
    {"mc_activities", ""},
};

}  // namespace

// Copies activity codes and names from activities into the listed tables for one project. It has
// to run after activities is written, and it covers tables whose section was not requested, so
// rows kept from an earlier publish pick up a renamed activity. A row whose activity no longer
// exists gets nulls.
Status bi_denormalise(base::Db& db, const std::string& pk) {
  for (const auto& entry : kDenormalise) {
    std::string sql = "UPDATE ";
    sql += entry[0];
    sql +=
        " AS x SET activity_code=(SELECT a.activity_code FROM activities a WHERE a.pk=x.pk AND "
        "a.activity_id=x.activity_id), activity_name=(SELECT a.activity_name FROM activities a WHERE a.pk=x.pk "
        "AND a.activity_id=x.activity_id)";
    sql += entry[1];
    sql += " WHERE x.pk=?1";
    auto st = db.prepare(sql);
    if (!st) return st.take_error();
    if (auto b = st->bind(1, std::string_view(pk)); !b) return b;
    if (auto r = st->run(); !r) return r;
  }
  return ok_status();
}

namespace {

Status record_published(base::Db& db, const std::string& pk, int64_t dataset_id, int64_t project_id,
                        const std::string& code, const std::string& synced_at) {
  // Publishing the same pk again changes only the time and the project code; the other columns
  // keep the values of the first insert.
  auto st = db.prepare(
      "INSERT INTO bi_published(pk,dataset_id,project_id,project_code,synced_at,sections) "
      "VALUES(?1,?2,?3,?4,?5,?6) ON CONFLICT(pk) DO UPDATE SET synced_at=excluded.synced_at, "
      "project_code=excluded.project_code");
  if (!st) return st.take_error();
  if (auto b = st->bind_all(std::string_view(pk), dataset_id, project_id, std::string_view(code),
                            std::string_view(synced_at), std::string_view("all"));
      !b)
    return b;
  return st->run();
}

// BEGIN IMMEDIATE ... COMMIT; rolled back on every other way out.
class WriteTransaction {
 public:
  explicit WriteTransaction(base::Db& db) : db_(db) {}
  // This is what undoes the work when bi_publish_project returns early on an error between begin
  // and commit.
  ~WriteTransaction() {
    if (open_) (void)db_.exec("ROLLBACK");
  }
  Status begin() {
    // IMMEDIATE claims SQLite's write lock at the start, so a clash with another writer shows up
    // here and not halfway through the sections.
    auto st = db_.exec("BEGIN IMMEDIATE");
    open_ = st.ok();
    return st;
  }
  Status commit() {
    auto st = db_.exec("COMMIT");
    // A failed COMMIT can leave the transaction open, for example when the database is busy, or
    // SQLite may have ended it already; ROLLBACK is sent only in the first case. Clearing open_
    // keeps the destructor from sending another.
    if (!st && db_.in_transaction()) (void)db_.exec("ROLLBACK");
    open_ = false;
    return st;
  }

 private:
  base::Db& db_;
  bool open_ = false;
};

}  // namespace

// The earlier value is kept so that scopes can nest: when an inner one ends, the flag stays true
// for the outer one. A scope must end on the thread it began on.
PublishAllScope::PublishAllScope() : previous_(t_in_publish_all) { t_in_publish_all = true; }
PublishAllScope::~PublishAllScope() { t_in_publish_all = previous_; }
bool in_publish_all() { return t_in_publish_all; }

std::string warning_text(const Error& error) { return error.message; }

// An error before the commit leaves the project's published rows as they were; an error after it,
// from the files, does not take the new rows back. Lesser problems are collected in warnings and
// returned with the result.
Result<nlohmann::json> bi_publish_project(core::Service& service, int64_t dataset_id, int64_t project_id,
                                          const BiSections& section_list) {
  const auto started = std::chrono::steady_clock::now();
  BiSections sections = section_list;
  // Overview joins the local copy of the list, so it is written with whatever else was asked for
  // and its tables are copied to CSV too.
  if (!section_requested(sections, BiSection::Overview)) sections.push_back(BiSection::Overview);

  auto schedule = core::load_dataset(service, dataset_id);
  if (!schedule) return schedule.take_error();
  // The inputs below keep pointers into this schedule, so the loaded dataset must stay alive until
  // the sections are written.
  const Schedule& s = **schedule;
  const Project* found = find_project(s, project_id);
  if (!found) {
    std::string message = "project ";
    append_int(message, project_id);
    message += " is not in dataset ";
    append_int(message, dataset_id);
    return Error(std::move(message));
  }
  const Project project = *found;
  const std::string pk = bi_project_key(dataset_id, project_id);
  std::vector<std::string> warnings;
  const nlohmann::json ids = {{"datasetId", dataset_id}, {"projectId", project_id}};

  // Every input is gathered before the write transaction begins.
  std::optional<nlohmann::json> health;
  // Two sections use the health report, so it is computed once for both. If that fails, the
  // publish goes on with a warning and the sections receive a null pointer.
  if (section_requested(sections, BiSection::Schedule) || section_requested(sections, BiSection::Health)) {
    auto r = core::project_health(service, ids);
    if (r)
      health = wire::health_report_to_json(*r);
    else
      warnings.push_back("health: " + warning_text(r.error()));
  }
  const PublishLookups lookups = build_publish_lookups(s, project_id);
  ScheduleSectionInput schedule_input;
  if (section_requested(sections, BiSection::Schedule)) {
    auto source = dataset_source(service, dataset_id, project_id);
    if (!source) return source.take_error();
    schedule_input.schedule = &s;
    schedule_input.dataset_id = dataset_id;
    schedule_input.project = &project;
    schedule_input.health = health ? &*health : nullptr;
    schedule_input.source = std::move(source).value();
    schedule_input.near_critical_days = core::near_critical_days(service);
    schedule_input.synced_at = parse_xer_datetime(base::now_text()).value_or(LocalDateTime{});
    schedule_input.lookups = &lookups;
  }
  SectionSources sources;
  if (auto st = gather_section_sources(service, SectionRequest{dataset_id, project_id, &s, &project, &lookups},
                                       sections, sources, warnings);
      !st)
    return st.take_error();

  auto db = bi_open_at(service.data_dir);
  if (!db) return db.take_error();
  std::map<std::string, uint64_t> row_counts;
  std::string synced_at;
  {
    // The inner block ends the transaction before the CSV step, while the connection stays open
    // for the queries of that step.
    WriteTransaction tx(*db);
    if (auto st = tx.begin(); !st) return st.take_error();
    BiWriteContext context{pk, &*db, {}};
    if (section_requested(sections, BiSection::Schedule))
      if (auto st = write_schedule_section(context, schedule_input); !st) return st.take_error();
    if (section_requested(sections, BiSection::Health))
      if (auto st = write_health_section(context, health ? &*health : nullptr); !st) return st.take_error();
    // Schedule and Health were written above from their own inputs; the remaining requested
    // sections follow in the order of their numbers.
    for (int n = bi_section_number(BiSection::Baselines); n <= bi_section_number(BiSection::Overview); ++n)
      if (section_requested(sections, bi_section_of(n)))
        if (auto st = write_gathered_section(context, bi_section_of(n), sources); !st) return st.take_error();
    if (auto st = bi_denormalise(*db, pk); !st) return st.take_error();
    synced_at = base::now_text();
    if (auto st = record_published(*db, pk, dataset_id, project_id, project.short_name, synced_at); !st)
      return st.take_error();
    if (auto st = tx.commit(); !st) return st.take_error();
    // The counts are taken over only after the commit has succeeded, so the reply reports rows
    // that were stored.
    row_counts = std::move(context.row_counts);
  }

  const auto folder = bi_data_path(service.data_dir, pk);
  // One hold covers both the project's files and the rebuild below, which doesn't lock for itself.
  // It also keeps another holder from clearing away a temporary file still being written here.
  std::unique_lock csv_guard(csv_copies_lock());
  for (const auto& table : bi_catalogue()) {
    if (!section_requested(sections, table.section)) continue;
    auto st = bi_write_project_csv(*db, table, pk, folder);
    if (st) continue;
    // A copy that cannot be written at all (no permission, a read-only or full disk) leaves Power BI on
    // old data: that is the answer, not a note beside a success. One held open is written next time.
    if (csv_copy_failed_for_good(st.error()))
      return Error("the data files that Power BI reads could not be written", {st.error().message});
    warnings.push_back(warning_text(st.error()));
  }
  std::error_code ec;
  // The combined copy is refreshed only if its folder already exists. With the error code
  // overload, a check that fails counts as no folder and does not throw.
  if (!in_publish_all() && std::filesystem::exists(bi_data_path(service.data_dir, kBiAllFolder), ec)) {
    // The rebuild opens its own connection and can see the new rows because they are committed.
    // Its failures end up as warnings, even those that would be final for the project's own files.
    auto rebuilt = bi_rebuild_all_csv(service, sections);
    if (rebuilt)
      warnings.insert(warnings.end(), rebuilt->begin(), rebuilt->end());
    else
      warnings.push_back(warning_text(rebuilt.error()));
  }
  csv_guard.unlock();
  db->close();

  std::map<std::string, nlohmann::json> rows;
  for (const auto& entry : row_counts) rows[entry.first] = entry.second;
  // The time covers the whole call, including any wait for the lock and the pauses for files held
  // open.
  const double elapsed_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  return nlohmann::json{{"pk", pk},
                        {"db", path_display_text(bi_db_path(service.data_dir))},
                        {"dataFolder", path_display_text(folder)},
                        {"rows", wire::json_object_from_value_map(rows)},
                        {"warnings", wire::json_string_array(warnings)},
                        {"syncedAt", synced_at},
                        {"elapsedMs", elapsed_ms}};
}

}  // namespace norvo::bi
