/*
 * Writes a schedule as JSON and reads it back, leaving the fields to the `records` functions. Both
 * whole-document readers, from text or from a source, share `read_whole_document`.
 */
#include "norvo/model/schedule_json.hpp"

#include "norvo/model/schedule_fields.hpp"

namespace norvo {

void append_schedule_json(json::JsonOut out, const Schedule& schedule) {
  records::write_record(out, schedule);
  // Hands on what is still held after the last record.
  out.flush();
}

std::string write_schedule_json(const Schedule& schedule) {
  std::string out;
  // Roughly the size of a typical payload per activity, so that large schedules grow the buffer rarely.
  out.reserve(4096 + schedule.activities.size() * 1200 + schedule.assignments.size() * 300 +
              schedule.relationships.size() * 150);
  append_schedule_json(out, schedule);
  return out;
}

// Reads just the record and does not check what follows it, so the caller decides whether the
// document must end there.
Result<Schedule> schedule_from_json(json::JsonTextReader& reader) {
  Schedule schedule;
  if (auto st = records::read_record(reader, schedule); !st) return st.take_error();
  return schedule;
}

namespace {

Result<Schedule> read_whole_document(json::JsonTextReader& reader) {
  auto schedule = schedule_from_json(reader);
  if (!schedule) return schedule;
  // Runs only after a successful read, so an error in the record is reported first.
  if (auto st = reader.finish(); !st) return st.take_error();
  return schedule;
}

}  // namespace

Result<Schedule> schedule_from_json(std::string_view text) {
  json::JsonTextReader reader(text, json::JsonTextReader::kDefaultNestingLimit);
  return read_whole_document(reader);
}

Result<Schedule> schedule_from_json(json::TextSource& source) {
  json::JsonTextReader reader(source, json::JsonTextReader::kDefaultNestingLimit);
  return read_whole_document(reader);
}

}  // namespace norvo
