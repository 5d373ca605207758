/*
 * Reads and changes the record of which projects are published to the BI database and keeps the
 * CSV copies in step with it. The rows of bi_published decide what counts as published, and the
 * other functions match their keys against the stored datasets. Unpublishing one project and
 * publishing all of them both change the database first, then rebuild the all-projects copies
 * while holding csv_copies_lock().
 */
#include "norvo/bi/published.hpp"

#include <unordered_set>

#include "norvo/bi/bi_database.hpp"
#include "norvo/bi/csv_copies.hpp"
#include "norvo/bi/publish.hpp"
#include "norvo/core/datasets.hpp"
#include "norvo/text/path_text.hpp"

namespace norvo::bi {

Result<std::vector<core::BiPublished>> bi_published_list(const std::filesystem::path& data_dir) {
  std::error_code ec;
  const auto path = bi_db_path(data_dir);
  (void)std::filesystem::status(path, ec);
  // A database path that does not exist or cannot be examined gives an empty list, not an error.
  if (ec || !std::filesystem::exists(path, ec)) return std::vector<core::BiPublished>{};
  auto db = bi_open_database(path);
  if (!db) return db.take_error();
  auto st = db->prepare("SELECT pk, dataset_id, project_id FROM bi_published");
  if (!st) return st.take_error();
  return st->collect_rows([](const base::Statement& row) -> Result<core::BiPublished> {
    core::BiPublished entry;
    if (auto r = row.read_row(entry.pk, entry.dataset_id, entry.project_id); !r) return r.take_error();
    return entry;
  });
}

Result<std::vector<core::BiPublished>> bi_published_port(core::Service& service) {
  return bi_published_list(service.data_dir);
}

// Walks the stored datasets and keeps the keys found in bi_published, so a published row whose
// dataset or project is gone drops out, and the result follows dataset order, not table order.
Result<std::vector<std::string>> bi_published_keys(core::Service& service) {
  auto entries = bi_published_list(service.data_dir);
  if (!entries) return entries.take_error();
  std::unordered_set<std::string> published;
  for (const auto& e : *entries) published.insert(e.pk);
  std::vector<std::string> keys;
  if (published.empty()) return keys;
  auto datasets = core::stored_datasets(service);
  if (!datasets) return datasets.take_error();
  for (const auto& d : *datasets) {
    if (d.kind != "original") continue;
    for (const auto& p : d.projects) {
      std::string key = bi_project_key(d.id, p.project_id);
      if (published.count(key)) keys.push_back(std::move(key));
    }
  }
  return keys;
}

Status bi_unpublish_project(core::Service& service, int64_t dataset_id, int64_t project_id) {
  auto db = bi_open_at(service.data_dir);
  if (!db) return db.take_error();
  const std::string pk = bi_project_key(dataset_id, project_id);
  {
    // One transaction covers the project's rows in the catalogue tables and its bi_published
    // entry; an early return leaves the block before commit().
    auto tx = base::Transaction::begin(*db);
    if (!tx) return tx.take_error();
    auto remove = [&db, &pk](const std::string& table) -> Status {
      // A table name cannot be a bound parameter, so it is joined into the SQL. It comes from
      // bi_catalogue() or a literal; the key is bound.
      auto st = db->prepare("DELETE FROM " + table + " WHERE pk=?1");
      if (!st) return st.take_error();
      if (auto b = st->bind(1, std::string_view(pk)); !b) return b;
      return st->run();
    };
    for (const auto& table : bi_catalogue())
      if (auto st = remove(std::string(table.name)); !st) return st;
    if (auto st = remove("bi_published"); !st) return st;
    if (auto st = tx->commit(); !st) return st;
  }
  // The block above has ended by now, so tx is destroyed before its connection closes.
  db->close();
  // Held across both the folder removal and the rebuild, so another holder of this lock cannot run
  // between the two.
  std::lock_guard guard(csv_copies_lock());
  std::error_code ec;
  // The deletion is already committed, so the error_code overload is used to keep a filesystem
  // error from throwing here.
  std::filesystem::remove_all(bi_data_path(service.data_dir, pk), ec);
  if (std::filesystem::exists(bi_data_path(service.data_dir, kBiAllFolder), ec)) {
    auto rebuilt = bi_rebuild_all_csv(service, every_bi_section());
    // The project stays unpublished even when this error is returned, which is why the message
    // says so.
    if (!rebuilt)
      return Error("the project was unpublished, but its all-projects copies could not be rebuilt",
                   {rebuilt.error().text()});
  }
  return ok_status();
}

// Returns the stored project label and adds the part of the key before its first hyphen when
// several published projects share that label. For key "12-345" and a shared label "Tower" the
// result is "Tower (#12)".
Result<std::string> bi_project_label(core::Service& service, const std::string& pk) {
  auto keys = bi_published_keys(service);
  if (!keys) return keys.take_error();
  auto db = bi_open_at(service.data_dir);
  if (!db) return db.take_error();
  std::string label;
  // If the row is missing or cannot be read, the label stays empty and the lookup below runs with
  // the empty text.
  if (auto st = db->prepare("SELECT COALESCE(project_label,'') FROM projects WHERE pk=?1"); st) {
    if (st->bind(1, std::string_view(pk)) && st->step().ok() && st->column_count() > 0 &&
        st->column_type(0) == base::CellType::Text)
      label = std::string(st->raw_bytes(0));
  }
  auto same = db->prepare("SELECT pk FROM projects WHERE COALESCE(project_label,'')=?1");
  if (!same) return same.take_error();
  if (auto b = same->bind(1, std::string_view(label)); !b) return b.take_error();
  const std::unordered_set<std::string> published(keys->begin(), keys->end());
  int count = 0;
  for (;;) {
    auto more = same->step();
    if (!more || !*more) break;
    auto key = same->get_text(0);
    // A published project counts itself here, so a count of 2 means that another one carries the
    // same label.
    if (key && published.count(*key)) ++count;
  }
  if (count < 2) return label;
  return label + " (#" + pk.substr(0, pk.find('-')) + ")";
}

Result<nlohmann::json> bi_publish_all(core::Service& service) {
  auto entries = bi_published_list(service.data_dir);
  if (!entries) return entries.take_error();
  std::unordered_set<std::string> published;
  for (const auto& e : *entries) published.insert(e.pk);
  auto datasets = stored_datasets(service);
  if (!datasets) return datasets.take_error();
  std::vector<std::string> warnings;
  uint64_t newly = 0;
  {
    PublishAllScope scope;
    for (const auto& d : *datasets) {
      if (d.kind != "original") continue;
      for (const auto& p : d.projects) {
        if (published.count(bi_project_key(d.id, p.project_id))) continue;
        auto r = bi_publish_project(service, d.id, p.project_id, every_bi_section());
        if (r)
          ++newly;
        else
          warnings.push_back(p.short_name + ": " + warning_text(r.error()));
      }
    }
  }
  {
    std::lock_guard guard(csv_copies_lock());
    auto rebuilt = bi_rebuild_all_csv(service, every_bi_section());
    if (!rebuilt) return rebuilt.take_error();
    warnings.insert(warnings.end(), rebuilt->begin(), rebuilt->end());
  }
  // Read again after the loop so that "projects" includes the ones just added, while "newlySynced"
  // counts this call's successes alone.
  auto keys = bi_published_keys(service);
  if (!keys) return keys.take_error();
  return nlohmann::json{{"folder", path_display_text(bi_data_path(service.data_dir, kBiAllFolder))},
                        {"projects", keys->size()},
                        {"newlySynced", newly},
                        {"warnings", warnings}};
}

}  // namespace norvo::bi
