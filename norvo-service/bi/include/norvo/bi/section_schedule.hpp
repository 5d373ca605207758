#pragma once
// Section 0: the project's P6 schedule data as stored (dates, floats and critical flags as P6 last
// calculated them) in projects, wbs, activities, relationships, resources, assignments, activity_codes.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "norvo/bi/publish_lookups.hpp"
#include "norvo/bi/row_writer.hpp"
#include "norvo/model/schedule.hpp"

namespace norvo::bi {

// Everything section 0 reads, gathered by the publish before its transaction.
struct ScheduleSectionInput {
  const Schedule* schedule = nullptr;
  int64_t dataset_id = 0;
  const Project* project = nullptr;
  const nlohmann::json* health = nullptr;  // the schedule_health result; null when it failed
  std::optional<std::string> source;       // the dataset's label (else its name); none when not listed
  double near_critical_days = 10.0;
  LocalDateTime synced_at;
  const PublishLookups* lookups = nullptr;
};

Status write_schedule_section(BiWriteContext& context, const ScheduleSectionInput& input);

// "{short name} — {name}" without trailing " — "; empty when both are empty.
std::string bi_project_label(std::string_view short_name, std::string_view name);

}  // namespace norvo::bi
