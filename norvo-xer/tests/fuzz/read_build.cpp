// Any bytes: reading and building never crash, and the schedule built always makes a payload that reads
// back to a schedule that writes the same payload again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "norvo/builder/schedule_builder.hpp"
#include "norvo/model/schedule_json.hpp"
#include "norvo/xer/reader.hpp"

// Inputs stay small (the seeds are small exports of our own) so that each run is quick and the
// fuzzer explores instead of re-reading whole exports.
constexpr size_t kMaxInput = 64 * 1024;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  norvo::Result<norvo::XerFile> file = norvo::read_xer_tables(bytes);
  if (!file.ok()) return 0;
  const norvo::Schedule schedule = norvo::build_schedule(*file, "fuzz.xer");
  if (schedule.warnings.empty() || schedule.tables.size() != file->tables.size()) std::abort();
  for (const auto& c : schedule.calendars) {
    bool any = false;
    for (const auto& day : c.week) any = any || !day.empty();
    if (!any) std::abort();  // every calendar leaves the builder with a usable week
  }
  const std::string payload = norvo::write_schedule_json(schedule);
  norvo::Result<norvo::Schedule> back = norvo::schedule_from_json(payload);
  if (!back.ok()) std::abort();
  if (norvo::write_schedule_json(*back) != payload) std::abort();
  return 0;
}
