// Any text: calendar parsing never crashes, hangs or exhausts the stack, and keeps its promises
// about the periods it gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "norvo/xer/calendar.hpp"
#include "norvo/xer/values.hpp"

namespace {

void check(const std::vector<norvo::WorkPeriod>& periods) {
  for (std::size_t i = 0; i < periods.size(); ++i) {
    if (periods[i].start_min >= periods[i].end_min || periods[i].end_min > 1499) std::abort();
    if (i > 0 && periods[i - 1].end_min >= periods[i].start_min) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const norvo::ParsedCalendarData c = norvo::parse_calendar_data(text);
  for (const auto& day : c.week) check(day);
  for (const auto& [date, periods] : c.exceptions) check(periods);
  if (!c.parsed && (!c.exceptions.empty() || c.warnings.size() != 1)) std::abort();
  (void)norvo::parse_clock_time(text);
  (void)norvo::parse_xer_id(text);
  (void)norvo::parse_xer_datetime(text);
  return 0;
}
