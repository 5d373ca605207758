#pragma once
// What resource levelling answers: the loading before and after, one delay per moved activity, the
// over-allocations left, the constraint edits and the scenario run of them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "norvo/wire/edit.hpp"
#include "norvo/wire/resource_loading.hpp"
#include "norvo/wire/scenario_result.hpp"

namespace norvo::wire {

struct LevellingDelay {
  std::string code, name, resource;
  std::optional<LocalDateTime> from;
  LocalDateTime to;
  double delay_days = 0.0;
  std::optional<double> float_before_days;
};

struct LevellingResult {
  ResourceLoading before, after;
  std::vector<LevellingDelay> delays;
  std::vector<std::string> unresolved;  // the first messages
  uint64_t unresolved_count = 0;        // every resource-day given up on, listed or not
  uint64_t iterations = 0;
  std::vector<Edit> edits;
  ScenarioResult result;
  double elapsed_ms = 0.0;
  std::vector<std::string> warnings;
};

// As a tree: kept for the tests, which check the text written below against it (the service writes only the text).
Json levelling_result_to_json(const LevellingResult& result);
// The same written as text, with one member more at its place among the keys (the recorded run's id).
void write_levelling_result_with(ReplyOut& out, const LevellingResult& result, const ReplyMember& member);

}  // namespace norvo::wire
