#pragma once
// The dataset payload: the compact JSON text of one Schedule, and reading it back.
// The JSON form of each record is its field table in schedule_fields.hpp.
#include <string>
#include <string_view>

#include "norvo/json/reader.hpp"
#include "norvo/json/writer.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/text/result.hpp"

namespace norvo {

// The payload text of a schedule: its object form, compact, keys in declaration order; none and
// numbers that are not finite as null. Cannot fail. The store writes it through append_schedule_json;
// this whole text is kept for the tests, which compare schedules by their payloads.
std::string write_schedule_json(const Schedule& schedule);
// The same, appended to `out`; with a sink, the text still in the buffer is handed to it at the end.
void append_schedule_json(json::JsonOut out, const Schedule& schedule);

// Reads one Schedule (object or array form) at the reader's position and leaves the reader just
// behind it; what may follow is the caller's rule. The first error is the result.
Result<Schedule> schedule_from_json(json::JsonTextReader& reader);

// Reads a whole payload text as the store loads it: a reader with a nesting limit of 128, the
// Schedule, then nothing but white space ("trailing characters" otherwise).
// Errors end with " at line {L} column {C}". The store reads from a source (below); a whole text is
// kept for the tests and the benchmarks, which hold one.
Result<Schedule> schedule_from_json(std::string_view text);
// The same over a text that arrives piece by piece (a payload decompressed as it is read).
Result<Schedule> schedule_from_json(json::TextSource& source);

}  // namespace norvo
