#pragma once
// The activity selection of bulk edits and planners: every activity, the critical ones, a WBS branch,
// an activity code value, a resource, a calendar or a list of Activity IDs.
//
// Read from an object (keys in any order, unknown keys ignored, `kind` required) or an array in field
// order (`kind` first; later fields may be left off). The kind text is taken as sent; which kinds
// select anything is the resolver's matter (planning/scope.hpp).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "norvo/text/result.hpp"
#include "norvo/wire/json.hpp"

namespace norvo::wire {

struct Scope {
  std::string kind;
  std::optional<int64_t> wbs_id;
  std::optional<int64_t> code_id;
  std::vector<std::string> activities;  // Activity ID texts, as sent
  std::optional<int64_t> resource_id;
  std::optional<int64_t> calendar_id;
  bool operator==(const Scope&) const = default;
};

// All six keys; absent ids are null.
Json scope_to_json(const Scope& scope);

}  // namespace norvo::wire
