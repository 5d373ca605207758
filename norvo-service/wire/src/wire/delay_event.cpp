/*
 * Reads a payload's edits and delay events together and writes them back under the same two keys.
 * Edits go through their own reader and writer, events through the DelayEvent field table.
 */
#include "norvo/wire/delay_event.hpp"

#include "edit_fields.hpp"
#include "norvo/wire/record_writing.hpp"
#include "norvo/wire/reply_values.hpp"

namespace norvo::wire {

// A value that is not an object, an absent key or a null leaves that list at its default instead
// of failing. One bad element fails the whole call, and the prefix tells which list it was in.
Result<EditsAndEvents> deserialize_edits_and_events(const Json& value) {
  EditsAndEvents out;
  if (!value.is_object()) return out;
  if (auto it = value.find("edits"); it != value.end() && !it->is_null()) {
    auto edits = deserialize_edit(*it);
    if (!edits) return Error("invalid edit: " + edits.error().text());
    out.edits = std::move(*edits);
  }
  if (auto it = value.find("events"); it != value.end() && !it->is_null()) {
    auto events = read_wire_value<std::vector<DelayEvent>>(*it);
    if (!events) return Error("invalid delay event: " + events.error().text());
    out.events = std::move(*events);
  }
  return out;
}

Json delay_events_to_json(const std::vector<DelayEvent>& events) { return wire_json(events); }

Json edits_and_events_to_json(const std::vector<Edit>& edits, const std::vector<DelayEvent>& events) {
  Json o = Json::object();
  json_field_edits(o, edits);
  json_field_value(o, "events", delay_events_to_json(events));
  return o;
}

}  // namespace norvo::wire
