#include "norvo/analytics/compare_changes.hpp"

#include <cmath>
#include <map>
#include <set>

#include "norvo/text/datetime_text.hpp"
#include "norvo/text/number.hpp"

namespace norvo::analytics {

namespace {

std::string calendar_text(const VersionIndex& index, const std::optional<int64_t>& calendar_id) {
  if (!calendar_id) return {};
  const auto it = index.calendar_names.find(*calendar_id);
  return it == index.calendar_names.end() ? std::string() : it->second;
}

std::string percent_text(const std::optional<double>& value) {
  if (!value) return {};
  std::string s = fixed_number_text(*value);
  s.push_back('%');
  return s;
}

std::string units_text(double units) {
  std::string s = fixed_decimals_text(units, 1);
  s += " units";
  return s;
}

template <class V>
std::set<std::string> label_union(const std::map<std::string, V>* a, const std::map<std::string, V>* b) {
  std::set<std::string> labels;
  if (a)
    for (const auto& [label, _] : *a) labels.insert(label);
  if (b)
    for (const auto& [label, _] : *b) labels.insert(label);
  return labels;
}

template <class V>
const V* lookup(const std::map<std::string, V>* map, const std::string& key) {
  if (!map) return nullptr;
  const auto it = map->find(key);
  return it == map->end() ? nullptr : &it->second;
}

}  // namespace

void compare_push_field_change(std::vector<CompareChange>& changes, const RowContext& row, std::string category,
                               std::string field, std::string before, std::string after) {
  if (before == after) return;
  const Activity& ref = row.reference();
  changes.push_back(CompareChange{std::move(category), ref.code, ref.name, std::move(field), std::move(before),
                                  std::move(after), row.finish_var_days, row.b_critical, "low"});
}

std::string constraint_text(const std::optional<Constraint>& constraint) {
  if (!constraint) return {};
  std::string s = constraint->p6_code;
  s.push_back(' ');
  if (constraint->date) append_short_date(s, constraint->date->date());
  return s;
}

std::string date_time_text(const std::optional<LocalDateTime>& value) {
  return value ? short_datetime_text(*value) : std::string();
}

std::string days_text(double hours, double hours_per_day) {
  std::string s = fixed_decimals_text(hours / hours_per_day, 1);
  s.push_back('d');
  return s;
}

void record_field_changes(std::vector<CompareChange>& changes, const RowContext& row) {
  const Activity& a = *row.a;
  const Activity& b = *row.b;
  const double a_hours = row.a_index.hours_per_day_of(a.id);
  const double b_hours = row.b_index.hours_per_day_of(b.id);
  auto push = [&](const char* category, std::string field, std::string before, std::string after) {
    compare_push_field_change(changes, row, category, std::move(field), std::move(before), std::move(after));
  };
  push("Description", "Activity name", a.name, b.name);
  if (a.code != b.code) push("Description", "Activity ID", a.code, b.code);
  push("WBS", "WBS", row.a_index.wbs_path_of(a.wbs_id), row.b_index.wbs_path_of(b.wbs_id));
  push("Calendar", "Calendar", calendar_text(row.a_index, a.calendar_id), calendar_text(row.b_index, b.calendar_id));
  push("Activity type", "Activity type", std::string(spelling(a.kind)), std::string(spelling(b.kind)));
  if (std::fabs(a.original_duration_hrs - b.original_duration_hrs) > 0.01)
    push("Duration", "Original duration", days_text(a.original_duration_hrs, a_hours),
         days_text(b.original_duration_hrs, b_hours));
  if (std::fabs(a.remaining_duration_hrs - b.remaining_duration_hrs) > 0.01)
    push("Remaining duration", "Remaining duration", days_text(a.remaining_duration_hrs, a_hours),
         days_text(b.remaining_duration_hrs, b_hours));
  push("Constraint", "Primary constraint", constraint_text(a.primary_constraint), constraint_text(b.primary_constraint));
  push("Constraint", "Secondary constraint", constraint_text(a.secondary_constraint),
       constraint_text(b.secondary_constraint));
  push("Progress", "Status", std::string(spelling(a.status)), std::string(spelling(b.status)));
  push("Progress", "Actual start", date_time_text(a.actual_start), date_time_text(b.actual_start));
  push("Progress", "Actual finish", date_time_text(a.actual_finish), date_time_text(b.actual_finish));
  push("Progress", "Physical % complete", percent_text(a.physical_percent_complete),
       percent_text(b.physical_percent_complete));

  const auto* a_units = row.a_index.resource_units_of(a.id);
  const auto* b_units = row.b_index.resource_units_of(b.id);
  for (const std::string& label : label_union(a_units, b_units)) {
    const double* av = lookup(a_units, label);
    const double* bv = lookup(b_units, label);
    if (av && bv && std::round(100.0 * *av) == std::round(100.0 * *bv)) continue;
    push("Resource", "Resource " + label, av ? units_text(*av) : std::string(), bv ? units_text(*bv) : std::string());
  }

  const auto* a_codes = row.a_index.code_values_of(a.id);
  const auto* b_codes = row.b_index.code_values_of(b.id);
  for (const std::string& type : label_union(a_codes, b_codes)) {
    const std::string* av = lookup(a_codes, type);
    const std::string* bv = lookup(b_codes, type);
    push("Activity code", type, av ? *av : std::string(), bv ? *bv : std::string());
  }
}

void record_unmatched_change(std::vector<CompareChange>& changes, const RowContext& row) {
  if (row.b) {
    compare_push_field_change(changes, row, "Added activity", "Activity", std::string(),
                              row.b->code + " " + row.b->name);
  } else {
    compare_push_field_change(changes, row, "Deleted activity", "Activity", row.a->code + " " + row.a->name,
                              std::string());
  }
}

void rate_changes(std::vector<CompareChange>& changes, CompareSummary& summary) {
  for (CompareChange& c : changes) {
    const bool late = c.finish_impact_days && *c.finish_impact_days > 0.01;
    if (late) {
      c.impact = c.critical_in_b ? "high" : "medium";
    } else if (!c.critical_in_b) {
      c.impact = "low";
    } else {
      const bool weighty = c.category == "Duration" || c.category == "Constraint" || c.category == "Relationship" ||
                           c.category == "Added activity";
      c.impact = weighty ? "medium" : "low";
    }
    summary.changes_by_category[c.category] += 1;
  }
}

}  // namespace norvo::analytics
