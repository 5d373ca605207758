// Any text: reading a payload never crashes, and whatever reads writes a payload that is a fixed point of
// reading and writing. The input is also read as the value of an unknown key of a valid payload, nested
// up to thousands of levels deep, which must be skipped without a limit on its depth.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "norvo/model/schedule_json.hpp"

namespace {

constexpr std::string_view kRest =
    R"("source":{"kind":"xer"},"projects":[],"scheduleOptions":[],"calendars":[],"wbs":[],"activities":[],)"
    R"("relationships":[],"resources":[],"resourceRates":[],"assignments":[],"codeTypes":[],"codes":[],)"
    R"("codeAssignments":[],"udfTypes":[],"udfValues":[],"expenses":[],"tables":[],"warnings":[]})";

void check_fixed_point(const norvo::Schedule& schedule) {
  const std::string payload = norvo::write_schedule_json(schedule);
  norvo::Result<norvo::Schedule> back = norvo::schedule_from_json(payload);
  if (!back.ok()) std::abort();
  if (norvo::write_schedule_json(*back) != payload) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  norvo::Result<norvo::Schedule> schedule = norvo::schedule_from_json(text);
  if (schedule.ok()) {
    check_fixed_point(*schedule);
  } else if (schedule.error().message.find(" at line ") == std::string::npos) {
    std::abort();
  }

  const std::size_t depth = size == 0 ? 0 : 1000u * (data[0] % 8u);
  std::string wrapped = "{\"unknown\":";
  wrapped.append(depth, '[');
  wrapped.append(text);
  wrapped.append(depth, ']');
  wrapped += ',';
  wrapped.append(kRest);
  norvo::Result<norvo::Schedule> under_key = norvo::schedule_from_json(wrapped);
  if (under_key.ok()) check_fixed_point(*under_key);
  return 0;
}
