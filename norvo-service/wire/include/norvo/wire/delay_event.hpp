#pragma once
// Delay events and the object that carries an edit list with its events (command arguments and the
// payload of a saved scenario).
#include <optional>
#include <string>
#include <vector>

#include "norvo/text/result.hpp"
#include "norvo/wire/edit.hpp"
#include "norvo/wire/json.hpp"

namespace norvo::wire {

// A named cause of delay; edits belong to it through their `event`.
struct DelayEvent {
  std::string id;
  std::string name;
  std::string party;                // empty when none was given
  std::optional<std::string> date;  // free text, carried unchanged
  std::optional<std::string> notes;
  bool enabled = true;
  bool operator==(const DelayEvent&) const = default;
};

struct EditsAndEvents {
  std::vector<Edit> edits;
  std::vector<DelayEvent> events;
};

// `edits` and `events` of an object (absent or null: empty); a value that is not an object gives two
// empty lists. Fails with "invalid edit: {}" or, once the edits have read, "invalid delay event: {}".
Result<EditsAndEvents> deserialize_edits_and_events(const Json& value);

// All six keys; `date` and `notes` null when absent.
Json delay_events_to_json(const std::vector<DelayEvent>& events);
// {"edits": [...], "events": [...]}: the stored form of a scenario.
Json edits_and_events_to_json(const std::vector<Edit>& edits, const std::vector<DelayEvent>& events);

}  // namespace norvo::wire
