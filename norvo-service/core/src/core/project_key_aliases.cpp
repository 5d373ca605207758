/*
 * Moves saved data from a project's superseded key to its present one and translates old keys on
 * request. store_note_project_key_aliases records each alias, then refiles baselines, scenarios,
 * risks and the project's settings row; store_resolve_project_key later answers with the present
 * key. No transaction is opened here, so after a failure midway the earlier statements are left to
 * whatever transaction the caller holds.
 */
#include "norvo/core/project_key_aliases.hpp"

#include <string_view>

#include "norvo/base/project_key.hpp"
#include "norvo/core/service.hpp"

namespace norvo::core {

namespace {

Status run_with(Store& store, const char* sql, std::string_view alias, std::string_view key) {
  auto stmt = store.db.prepare(sql);
  if (!stmt) return stmt.take_error();
  if (Status st = stmt->bind_all(alias, key); !st) return st;
  return stmt->run();
}

}  // namespace

Status store_note_project_key_aliases(Store& store, const Schedule& schedule) {
  bool settings_changed = false;
  for (const Project& p : schedule.projects) {
    const auto alias = base::superseded_project_key(schedule, p.id);
    if (!alias) continue;
    const std::string key = base::make_project_key(schedule, p.id);
    static constexpr const char* kRefile[] = {
        "INSERT OR REPLACE INTO project_key_aliases(alias,project_key) VALUES(?1,?2)",
        "UPDATE baselines SET project_key=?2 WHERE project_key=?1",
        "UPDATE scenarios SET project_key=?2 WHERE project_key=?1",
        "UPDATE risks SET project_key=?2 WHERE project_key=?1",
    };
    for (const char* sql : kRefile)
      if (Status st = run_with(store, sql, *alias, key); !st) return st;
    // If a settings row already exists under the new key, IGNORE keeps it and the old row stays
    // where it is.
    if (Status st = run_with(store, "UPDATE OR IGNORE settings SET key=?2 WHERE key=?1", "mc:" + *alias, "mc:" + key);
        !st)
      return st;
    // The count belongs to the statement just run, so it must be read before any other write.
    settings_changed = settings_changed || store.db.changes() > 0;
  }
  if (settings_changed) store.settings_revision->fetch_add(1);
  return ok_status();
}

Result<std::string> store_resolve_project_key(Store& store, std::string key) {
  auto stmt = store.db.prepare("SELECT project_key FROM project_key_aliases WHERE alias=?1");
  if (!stmt) return stmt.take_error();
  if (Status st = stmt->bind(1, key); !st) return st.take_error();
  auto row = stmt->step();
  if (!row) return row.take_error();
  // A key without an alias is its own answer, so present keys can be passed in too.
  if (!*row) return key;
  auto text = stmt->get_text(0);
  if (!text) return text.take_error();
  return std::string(*text);
}

Result<std::string> resolve_project_key(Service& service, std::string key) {
  auto store = service.store.lock();
  if (!store) return store.take_error();
  return store_resolve_project_key(**store, std::move(key));
}

}  // namespace norvo::core
