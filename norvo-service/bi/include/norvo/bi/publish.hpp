#pragma once
// Publishing one project into the Power BI database.
//
// A publish gathers every section's inputs first (the schedule, the analyses through the command
// entry, the store's reads), then writes the requested sections, the denormalised Activity ID and
// name columns and the project's bi_published entry in one short BEGIN IMMEDIATE transaction, so a
// publish holds the write lock only while it writes. After the commit it writes the project's CSV
// copies and, when the all-projects folder exists, rebuilds those copies too.
//
// Sections: 0 schedule data, 1 health, 2 baselines, 3 scenarios, 4 runs and Monte Carlo, 5 risks,
// 6 resource loading, 7 progress, 8 overview (always). Numbers above 8 select nothing.
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "norvo/base/sqlite.hpp"
#include "norvo/core/service.hpp"
#include "norvo/text/result.hpp"

namespace norvo::bi {

// The answer: {"dataFolder", "db", "elapsedMs", "pk", "rows": {table: count}, "syncedAt", "warnings"}.
Result<nlohmann::json> bi_publish_project(core::Service& service, int64_t dataset_id, int64_t project_id,
                                          const core::BiSections& sections);

// While one lives, publishes on this thread leave the all-projects rebuild to their caller.
class PublishAllScope {
 public:
  PublishAllScope();
  ~PublishAllScope();
  PublishAllScope(const PublishAllScope&) = delete;
  PublishAllScope& operator=(const PublishAllScope&) = delete;

 private:
  bool previous_;
};
bool in_publish_all();

// Fills Activity ID and name (and for baseline_activities the top WBS and current finish) of the
// project's health_flags, baseline_activities, scenario_activities and mc_activities rows from its
// activities rows: four set-based updates, inside the caller's transaction.
Status bi_denormalise(base::Db& db, const std::string& pk);

// The plain display of an error in a warning: its own message without its causes.
std::string warning_text(const Error& error);

}  // namespace norvo::bi
