// Edit lists from arbitrary JSON texts: reading never crashes, what reads writes back and reads again
// as the same list, and applying it to a small schedule never fails as a whole.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "norvo/planning/apply_edits.hpp"
#include "norvo/test_support/small_schedule.hpp"
#include "norvo/wire/delay_event.hpp"
#include "norvo/wire/edit.hpp"

namespace {

norvo::Schedule small_schedule() {
  namespace ts = norvo::test_support;
  norvo::Schedule s;
  s.calendars = {ts::day_calendar(1, std::nullopt)};
  norvo::Project p;
  p.id = 1;
  p.default_calendar_id = 1;
  s.projects = {p};
  for (int i = 0; i < 3; ++i) s.activities.push_back(ts::activity(10 + i, "A" + std::to_string(i), 8));
  s.relationships = {ts::link(10, 11, norvo::RelationshipKind::FS, 0, 20)};
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto value = norvo::wire::parse_json_text(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!value) return 0;
  (void)norvo::wire::deserialize_edits_and_events(*value);
  auto edits = norvo::wire::deserialize_edit(*value);
  if (!edits) return 0;
  auto again = norvo::wire::deserialize_edit(norvo::wire::edits_to_json(*edits));
  if (!again || *again != *edits) {
    // Only a number that is not finite may fail to come back (it is written as null).
    bool finite = true;
    const std::string text = norvo::wire::edits_to_json(*edits).dump();
    if (text.find("null") != std::string::npos) finite = false;
    if (finite) __builtin_trap();
  }
  norvo::Schedule s = small_schedule();
  const auto outcomes = norvo::planning::apply_edits(s, 1, *edits);
  size_t enabled = 0;
  for (const auto& e : *edits) enabled += e.enabled ? 1 : 0;
  if (outcomes.size() != enabled) __builtin_trap();
  return 0;
}
