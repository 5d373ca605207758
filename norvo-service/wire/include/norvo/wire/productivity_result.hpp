#pragma once
// What the productivity simulation answers: per factor group the remaining days and labour cost before
// and after, the productivity its completed work achieved, the edits and their scenario run.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "norvo/wire/edit.hpp"
#include "norvo/wire/scenario_result.hpp"

namespace norvo::wire {

struct ObservedProductivity {
  uint64_t completed = 0;
  double factor_pct = 0.0;
};

struct ProductivityGroup {
  std::string id, label;
  double factor_pct = 0.0;
  uint64_t activities = 0;
  double remaining_days_before = 0.0, remaining_days_after = 0.0;
  double labour_cost_before = 0.0, labour_cost_after = 0.0;
  std::optional<ObservedProductivity> observed;
};

struct ProductivityResult {
  std::vector<ProductivityGroup> groups;
  double labour_cost_before = 0.0, labour_cost_after = 0.0;
  bool cost_data = false;
  std::vector<Edit> edits;
  ScenarioResult result;
};

Json observed_productivity_to_json(const ObservedProductivity& observed);
// As a tree: kept for the tests, which check the text written below against it (the service writes only the text).
Json productivity_result_to_json(const ProductivityResult& result);
// The same written as text.
void write_productivity_result(ReplyOut& out, const ProductivityResult& result);

}  // namespace norvo::wire
