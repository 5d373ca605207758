#pragma once
// How the logic of a project changed between versions A and B.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "norvo/analytics/version_index.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/wire/compare_result.hpp"

namespace norvo::analytics {

// The text of an activity, or none.
using ActivityText = const std::string* (*)(const Activity&);

// One text of each activity of both versions (an Activity ID, a GUID) in one space: every distinct
// text has a rank, in byte order, and each position of each version's `activities` the rank of its
// text, kNoPosition for an activity without one. Ranks compare as their texts do.
struct TextRanks {
  std::vector<uint32_t> a;
  std::vector<uint32_t> b;
  std::size_t size() const { return first_.size(); }
  std::string_view text(uint32_t rank) const;  // reads the schedules

 private:
  friend TextRanks rank_texts(const VersionIndex& a, const VersionIndex& b, ActivityText text);
  static constexpr uint32_t kInB = 1u << 31;
  const VersionIndex* a_index_ = nullptr;
  const VersionIndex* b_index_ = nullptr;
  ActivityText text_ = nullptr;
  std::vector<uint32_t> first_;  // by rank: the position of an activity with the text, kInB set in B
};

TextRanks rank_texts(const VersionIndex& a, const VersionIndex& b, ActivityText text);

// The finish variance and B critical flag of a comparison row, by the row's reference Activity ID.
struct RowImpact {
  std::optional<double> finish_var_days;
  bool b_critical = false;
};

// What the comparison hands over once its rows are built. Lists by Activity ID are by rank in `codes`.
struct RelationshipInputs {
  const Schedule& a;
  const Schedule& b;
  const VersionIndex& a_index;
  const VersionIndex& b_index;
  const TextRanks& codes;  // the Activity IDs of both versions
  // By B position: the Activity ID's rank of the B activity that holds that position's id (of equal ids
  // the later), which names the id in links.
  const std::vector<uint32_t>& b_id_codes;
  // By A position: the B position of the activity last paired with that position's id, else kNoPosition.
  const std::vector<uint32_t>& a_match;
  // By Activity ID: the name of the last activity of B, else of A, with that Activity ID (none: null).
  const std::vector<const std::string*>& b_names;
  const std::vector<const std::string*>& a_names;
  const std::vector<RowImpact>& impacts;  // of the last row with that Activity ID
};

// "FS", or with a lag "SS +2.0d" / "FS -0.5d" (the lag in the predecessor's working days).
std::string relationship_text(RelationshipKind kind, double lag_hrs, double hours_per_day);

// Records the modified and deleted links (A's key order), then the added ones (B's key order), as
// "Relationship" changes on the successor, and counts them in the summary.
void compare_relationships(const RelationshipInputs& in, std::vector<CompareChange>& changes, CompareSummary& summary);

}  // namespace norvo::analytics
