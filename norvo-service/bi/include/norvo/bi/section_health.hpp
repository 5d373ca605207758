#pragma once
// Section 1: the schedule-health result as health_checks (one row a check) and health_flags (one row
// an activity a check flagged; Activity ID and name are filled later from activities).
#include <nlohmann/json.hpp>

#include "norvo/bi/row_writer.hpp"

namespace norvo::bi {

struct HealthSectionRows {
  std::vector<BiRow> checks;
  std::vector<BiRow> flags;
};

// The rows of a schedule_health result; none for a null pointer (health failed) or a result without
// a "checks" array.
HealthSectionRows health_section_rows(const nlohmann::json* health);

Status write_health_section(BiWriteContext& context, const nlohmann::json* health);

}  // namespace norvo::bi
