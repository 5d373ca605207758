// Any text: reading a payload never crashes (deep nesting under unknown keys included), and whatever
// reads writes a payload that is a fixed point of reading and writing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "norvo/model/schedule_json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  norvo::Result<norvo::Schedule> schedule = norvo::schedule_from_json(text);
  if (!schedule.ok()) {
    if (schedule.error().message.find(" at line ") == std::string::npos) std::abort();
    return 0;
  }
  const std::string payload = norvo::write_schedule_json(*schedule);
  norvo::Result<norvo::Schedule> back = norvo::schedule_from_json(payload);
  if (!back.ok()) {
    // Only a number that is not finite has no spelling; the reader never makes one.
    std::abort();
  }
  if (norvo::write_schedule_json(*back) != payload) std::abort();
  return 0;
}
