// Any bytes as a P6 XML export: reading and mapping never crash or hang, and a schedule that comes
// out has the P6 XML source and its first note.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "norvo/connectors/p6xml_import.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto schedule = norvo::connectors::read_p6xml_schedule(bytes, "fuzz.xml");
  if (!schedule.ok()) {
    if (schedule.error().message.empty()) std::abort();
    return 0;
  }
  if (schedule->source.kind != "p6xml" || schedule->source.file_name != "fuzz.xml") std::abort();
  if (schedule->warnings.empty() || schedule->warnings.front() != "read from P6 XML export") std::abort();
  return 0;
}
