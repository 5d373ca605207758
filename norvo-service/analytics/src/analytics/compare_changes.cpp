/*
 * Turns one compared row into a list of CompareChange entries holding before and after texts, then
 * rates those entries. A row with both activities goes through record_field_changes, and a row
 * with one side goes through record_unmatched_change. Both append through
 * compare_push_field_change, which drops a change whose two texts are equal. rate_changes has to
 * run once the list is complete, because it replaces the provisional impact of each entry and
 * counts the entries by category.
 */
#include "norvo/analytics/compare_changes.hpp"

#include <bit>
#include <cmath>
#include <cstdint>

#include "norvo/text/datetime_text.hpp"
#include "norvo/text/number.hpp"

namespace norvo::analytics {

namespace {

// A missing value gives an empty text, while a present one ends in a percent sign, so "no value"
// and zero percent still show as a change.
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

// Comparing bits makes a NaN equal to an identical NaN, which == would report as a change on every
// run. It also tells 0.0 from -0.0.
bool same_bits(double x, double y) { return std::bit_cast<uint64_t>(x) == std::bit_cast<uint64_t>(y); }

// Equal values give equal texts; the texts are made only where the values differ.
bool same_value(const std::optional<double>& x, const std::optional<double>& y) {
  return x.has_value() == y.has_value() && (!x || same_bits(*x, *y));
}

}  // namespace

// The "low" impact is only a placeholder that rate_changes overwrites. Code and name come from the
// row's reference activity, so entries from one row carry the same identity whichever side a value
// came from.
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

// Callers pass the hours per day of the version the hours belong to: 40 hours at 8 per day and 50
// hours at 10 per day both read "5.0d".
std::string days_text(double hours, double hours_per_day) {
  std::string s = fixed_decimals_text(hours / hours_per_day, 1);
  s.push_back('d');
  return s;
}

// Needs both row.a and row.b, since they are dereferenced without a test.
void record_field_changes(std::vector<CompareChange>& changes, const RowContext& row) {
  const Activity& a = *row.a;
  const Activity& b = *row.b;
  const double a_hours = row.a_index.hours_per_day[row.a_slot];
  const double b_hours = row.b_index.hours_per_day[row.b_slot];
  // Takes views so that equal values cost no string copies. Temporaries passed in live until the
  // call ends, which is long enough because the strings are copied before it returns.
  auto push = [&](const char* category, std::string_view field, std::string_view before, std::string_view after) {
    if (before == after) return;
    compare_push_field_change(changes, row, category, std::string(field), std::string(before), std::string(after));
  };
  push("Description", "Activity name", a.name, b.name);
  if (a.code != b.code) push("Description", "Activity ID", a.code, b.code);
  push("WBS", "WBS", row.a_index.wbs_path_of(a.wbs_id), row.b_index.wbs_path_of(b.wbs_id));
  push("Calendar", "Calendar", row.a_index.calendar_name_of(a.calendar_id),
       row.b_index.calendar_name_of(b.calendar_id));
  push("Activity type", "Activity type", spelling(a.kind), spelling(b.kind));
  // Durations are compared in hours, so a different day length alone is no duration change. Hours
  // that differ but print as the same number of days are still dropped by push.
  if (std::fabs(a.original_duration_hrs - b.original_duration_hrs) > 0.01)
    push("Duration", "Original duration", days_text(a.original_duration_hrs, a_hours),
         days_text(b.original_duration_hrs, b_hours));
  if (std::fabs(a.remaining_duration_hrs - b.remaining_duration_hrs) > 0.01)
    push("Remaining duration", "Remaining duration", days_text(a.remaining_duration_hrs, a_hours),
         days_text(b.remaining_duration_hrs, b_hours));
  // Only the date part of a constraint is written, so one that moves within the same day gives
  // equal texts and no entry.
  if (a.primary_constraint != b.primary_constraint)
    push("Constraint", "Primary constraint", constraint_text(a.primary_constraint),
         constraint_text(b.primary_constraint));
  if (a.secondary_constraint != b.secondary_constraint)
    push("Constraint", "Secondary constraint", constraint_text(a.secondary_constraint),
         constraint_text(b.secondary_constraint));
  push("Progress", "Status", spelling(a.status), spelling(b.status));
  if (a.actual_start != b.actual_start)
    push("Progress", "Actual start", date_time_text(a.actual_start), date_time_text(b.actual_start));
  if (a.actual_finish != b.actual_finish)
    push("Progress", "Actual finish", date_time_text(a.actual_finish), date_time_text(b.actual_finish));
  if (!same_value(a.physical_percent_complete, b.physical_percent_complete))
    push("Progress", "Physical % complete", percent_text(a.physical_percent_complete),
         percent_text(b.physical_percent_complete));

  // Both lists are in label order, one entry per label: walked side by side over the union of labels.
  const auto a_units = row.a_index.resource_units_at(row.a_slot);
  const auto b_units = row.b_index.resource_units_at(row.b_slot);
  // Each pass advances i, j or both, so the walk ends. With A holding "Crane" and "Crew" and B
  // only "Crew", the first pass takes "Crane" from A alone and the second pairs "Crew".
  for (std::size_t i = 0, j = 0; i < a_units.size() || j < b_units.size();) {
    const LabelUnits* av = nullptr;
    const LabelUnits* bv = nullptr;
    // The end tests come first so that neither list is read past its end; the next branch can read
    // b_units[j] because this one has already ruled out j at the end.
    if (j == b_units.size() || (i < a_units.size() && a_units[i].label < b_units[j].label)) {
      av = &a_units[i++];
    } else if (i == a_units.size() || b_units[j].label < a_units[i].label) {
      bv = &b_units[j++];
    } else {
      av = &a_units[i++];
      bv = &b_units[j++];
    }
    // Units match when they round to the same hundredth: 10.001 and 10.004 both give 1000. A label
    // on one side only skips this test and is reported against an empty text.
    if (av && bv && std::round(100.0 * av->units) == std::round(100.0 * bv->units)) continue;
    std::string field = "Resource ";
    field += av ? av->label : bv->label;
    push("Resource", field, av ? units_text(av->units) : std::string(), bv ? units_text(bv->units) : std::string());
  }

  const auto a_codes = row.a_index.code_values_at(row.a_slot);
  const auto b_codes = row.b_index.code_values_at(row.b_slot);
  // The same walk as for resources, keyed by code type. Equal values need no test here because
  // push drops them, as it does a one-sided code whose value is empty.
  for (std::size_t i = 0, j = 0; i < a_codes.size() || j < b_codes.size();) {
    if (j == b_codes.size() || (i < a_codes.size() && a_codes[i].type < b_codes[j].type)) {
      push("Activity code", a_codes[i].type, a_codes[i].value, std::string_view());
      ++i;
    } else if (i == a_codes.size() || b_codes[j].type < a_codes[i].type) {
      push("Activity code", b_codes[j].type, std::string_view(), b_codes[j].value);
      ++j;
    } else {
      push("Activity code", a_codes[i].type, a_codes[i].value, b_codes[j].value);
      ++i;
      ++j;
    }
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

// A finish impact of 2 days gives "high" if critical in B and "medium" otherwise. Calling this
// twice with the same summary would count each change twice.
void rate_changes(std::vector<CompareChange>& changes, CompareSummary& summary) {
  for (CompareChange& c : changes) {
    // A missing impact counts as not late, as does an earlier finish or a slip of 0.01 day or
    // less.
    const bool late = c.finish_impact_days && *c.finish_impact_days > 0.01;
    if (late) {
      c.impact = c.critical_in_b ? "high" : "medium";
    } else if (!c.critical_in_b) {
      c.impact = "low";
    } else {
      // Matches the exact category strings used when the entries were pushed, so renaming one
      // there without changing it here lowers its rating to "low".
      const bool weighty = c.category == "Duration" || c.category == "Constraint" || c.category == "Relationship" ||
                           c.category == "Added activity";
      c.impact = weighty ? "medium" : "low";
    }
    summary.changes_by_category[c.category] += 1;
  }
}

}  // namespace norvo::analytics
