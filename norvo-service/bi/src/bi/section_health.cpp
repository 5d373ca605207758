/*
 * Turns a project's health check results into two sets of rows, one per check and one per flagged
 * activity, and writes them to health_checks and health_flags. Both sets carry the check id, which
 * links a flag to its check. Without a result, or without a "checks" array, both sets are empty.
 */
#include "norvo/bi/section_health.hpp"

#include "norvo/bi/value_texts.hpp"
#include "norvo/text/number.hpp"

namespace norvo::bi {

HealthSectionRows health_section_rows(const nlohmann::json* health) {
  HealthSectionRows out;
  if (!health) return out;
  const auto& checks = json_field(*health, "checks");
  if (!checks.is_array()) return out;
  for (const auto& check : checks) {
    const auto& id = json_field(check, "id");
    BiValue check_id = id.is_string() ? text_cell(id.get_ref<const std::string&>()) : BiValue(BiNull{});
    const auto& passed = json_field(check, "passed");
    // A "passed" value that is missing or not a boolean gives "N/A", so it is not mistaken for a
    // failure.
    std::string result = passed.is_boolean() ? (passed.get<bool>() ? "Pass" : "Fail") : "N/A";
    out.checks.push_back(
        {check_id, text_cell_from_json(json_field(check, "name")), text_cell_from_json(json_field(check, "category")),
         integer_cell_from_json(json_field(check, "dcma")), real_cell_from_json(json_field(check, "value")),
         text_cell_from_json(json_field(check, "unit")), text_cell_from_json(json_field(check, "threshold")),
         std::move(result), integer_cell_from_json(json_field(check, "flagged")),
         integer_cell_from_json(json_field(check, "population")),
         text_cell_from_json(json_field(check, "description"))});
    const auto& ids = json_field(check, "activityIds");
    // The check's own row is already stored, so skipping here loses no check, only its flags.
    if (!ids.is_array()) continue;
    const auto& details = json_field(check, "details");
    for (const auto& element : ids) {
      BiValue activity = integer_cell_from_json(element);
      if (!std::holds_alternative<int64_t>(activity)) continue;
      // The details are keyed by the activity id as text: id 1042 looks up "1042".
      const auto& detail = json_field(details, int_text(std::get<int64_t>(activity)));
      out.flags.push_back({check_id, activity, text_cell_from_json(detail)});
    }
  }
  return out;
}

Status write_health_section(BiWriteContext& context, const nlohmann::json* health) {
  auto rows = health_section_rows(health);
  // Empty sets are written too, because the writer first deletes the project's old rows; skipping
  // the call would leave earlier results in place.
  if (auto st = bi_write_table_rows(context, "health_checks", std::move(rows.checks)); !st) return st;
  return bi_write_table_rows(context, "health_flags", std::move(rows.flags));
}

}  // namespace norvo::bi
