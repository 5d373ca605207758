#pragma once
// A group of activities (a scope) and the productivity its remaining work is assumed to reach, in percent
// of the planned rate: 100 leaves durations as they are, 80 makes them 1.25 times as long.
#include <string>
#include <vector>

#include "norvo/text/result.hpp"
#include "norvo/wire/json.hpp"
#include "norvo/wire/scope.hpp"

namespace norvo::wire {

struct ProductivityFactor {
  std::string id;
  std::string label;
  Scope scope;
  double factor_pct = 0.0;
  bool enabled = true;
};

// A list of factors from a JSON array ("a sequence" for anything else); objects or arrays in field order.
Result<std::vector<ProductivityFactor>> deserialize_productivity_factor(const Json& value);

}  // namespace norvo::wire
