#pragma once
// The change records of activity fields, their value texts and the final impact rating.
#include <optional>
#include <string>
#include <vector>

#include "norvo/analytics/version_index.hpp"
#include "norvo/wire/compare_result.hpp"

namespace norvo::analytics {

// What one comparison row hands to the change records made while it is built.
struct RowContext {
  const Activity* a = nullptr;  // the A activity, or none
  const Activity* b = nullptr;  // the B activity, or none
  const VersionIndex& a_index;
  const VersionIndex& b_index;
  uint32_t a_slot = kNoPosition;  // the positions that hold what is kept for each activity's id
  uint32_t b_slot = kNoPosition;
  std::optional<double> finish_var_days;
  bool b_critical = false;
  const Activity& reference() const { return b ? *b : *a; }
};

// Appends a change of impact "low" unless the two texts are byte for byte equal.
void compare_push_field_change(std::vector<CompareChange>& changes, const RowContext& row, std::string category,
                               std::string field, std::string before, std::string after);

// "{P6 code} {05-Mar-24}"; a constraint without date gives the code and one blank; none gives "".
std::string constraint_text(const std::optional<Constraint>& constraint);
// "05-Mar-24 08:00", or "" when absent.
std::string date_time_text(const std::optional<LocalDateTime>& value);
// Hours as working days with one decimal: "2.0d".
std::string days_text(double hours, double hours_per_day);

// The field changes of a row with both activities, in the fixed order of the fields.
void record_field_changes(std::vector<CompareChange>& changes, const RowContext& row);
// The one "Added activity" or "Deleted activity" change of a row with one side.
void record_unmatched_change(std::vector<CompareChange>& changes, const RowContext& row);

// Sets every change's impact and counts the changes per category, in list order.
void rate_changes(std::vector<CompareChange>& changes, CompareSummary& summary);

}  // namespace norvo::analytics
