#pragma once
// The configuration shared by resource loading and levelling, read from an object (keys in any order,
// unknown keys skipped) or an array in field order (limits, resources, withinFloat, protected, edits,
// maxIterations; a shorter array leaves the rest at their defaults).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "norvo/text/result.hpp"
#include "norvo/wire/edit.hpp"
#include "norvo/wire/json.hpp"

namespace norvo::wire {

struct LevelConfig {
  std::map<std::string, double> limits;  // resource id as decimal text to units per day
  std::vector<int64_t> resources;
  bool within_float = false;
  std::vector<std::string> protected_codes;
  std::vector<Edit> edits;
  uint64_t max_iterations = 400;
};

// Any other value than an object or array fails "invalid type: {}, expected struct LevelConfig".
Result<LevelConfig> parse_level_config(const Json& value);

}  // namespace norvo::wire
