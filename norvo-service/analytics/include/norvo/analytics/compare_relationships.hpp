#pragma once
// How the logic of a project changed between versions A and B.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "norvo/wire/compare_result.hpp"
#include "norvo/analytics/version_index.hpp"
#include "norvo/model/schedule.hpp"

namespace norvo::analytics {

// The finish variance and B critical flag of a comparison row, by the row's reference Activity ID.
struct RowImpact {
  std::optional<double> finish_var_days;
  bool b_critical = false;
};

// What the comparison hands over once its rows are built.
struct RelationshipInputs {
  const Schedule& a;
  const Schedule& b;
  const VersionIndex& a_index;
  const VersionIndex& b_index;
  const std::unordered_map<int64_t, int64_t>& matches;  // A activity id -> B activity id
  // Texts point into the two schedules, which outlive the comparison.
  const std::unordered_map<int64_t, std::string_view>& a_codes;  // A activity id -> Activity ID
  const std::unordered_map<int64_t, std::string_view>& b_codes;
  const std::unordered_map<std::string_view, std::string_view>& a_names;  // Activity ID -> name
  const std::unordered_map<std::string_view, std::string_view>& b_names;
  const std::unordered_map<std::string_view, RowImpact>& impacts;
};

// "FS", or with a lag "SS +2.0d" / "FS -0.5d" (the lag in the predecessor's working days).
std::string relationship_text(RelationshipKind kind, double lag_hrs, double hours_per_day);

// Records the modified and deleted links (A's key order), then the added ones (B's key order), as
// "Relationship" changes on the successor, and counts them in the summary.
void compare_relationships(const RelationshipInputs& in, std::vector<CompareChange>& changes, CompareSummary& summary);

}  // namespace norvo::analytics
