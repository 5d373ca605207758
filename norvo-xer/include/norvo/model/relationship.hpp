#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace norvo {

// Which ends of the two activities a dependency joins.
enum class RelationshipKind : uint8_t { FS, SS, FF, SF };

inline constexpr std::array<std::string_view, 4> kRelationshipKindSpellings = {"FS", "SS", "FF", "SF"};
constexpr const auto& enum_spellings(RelationshipKind) { return kRelationshipKindSpellings; }
constexpr std::string_view spelling(RelationshipKind k) { return kRelationshipKindSpellings[static_cast<size_t>(k)]; }

// One logic link; note the successor comes before the predecessor.
struct Relationship {
  int64_t id = 0;
  int64_t successor_id = 0;
  int64_t predecessor_id = 0;
  int64_t project_id = 0;              // 0 when the source names none
  int64_t predecessor_project_id = 0;  // differs from project_id for a link to another project
  RelationshipKind kind = RelationshipKind::FS;
  double lag_hrs = 0.0;  // negative for a lead
  bool operator==(const Relationship&) const = default;
};

}  // namespace norvo
