#pragma once
// The reader of payload date-times, written once for every `ValueSource` (the payload text reader and
// the readers of already-parsed command values). Optional values, lists and the other kinds are read by
// the record engine's codecs (norvo/model/record_engine.hpp).
#include <utility>

#include "norvo/json/messages.hpp"
#include "norvo/json/value_source.hpp"
#include "norvo/text/datetime.hpp"
#include "norvo/text/datetime_text.hpp"
#include "norvo/text/result.hpp"

namespace norvo::json {

// A JSON string holding a payload date-time text. A string that does not parse fails with the date
// parser's message (placed behind the string); any other value with the invalid-type error expecting
// "a formatted date and time string".
template <ValueSource S>
Result<LocalDateTime> read_datetime(S& src) {
  auto kind = src.peek_kind();
  if (!kind) return kind.take_error();
  if (*kind != ValueKind::String) return src.invalid_type(kExpectDateTime);
  auto text = src.read_string();
  if (!text) return text.take_error();
  auto parsed = parse_payload_datetime(*text);
  if (!parsed) return src.fail(parsed.error().message);
  return std::move(parsed).value();
}

}  // namespace norvo::json
