/*
 * Formats the current local time as text, to the second or to the minute, through one shared
 * helper.
 */
#include "norvo/base/clock.hpp"

#include <ctime>

namespace norvo::base {

namespace {

std::string local_time_text(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // Both formats fit: the longer takes 19 characters with a four-digit year.
  char buf[32];
  size_t n = std::strftime(buf, sizeof buf, format, &tm);
  return std::string(buf, n);
}

}  // namespace

std::string now_text() { return local_time_text("%Y-%m-%d %H:%M:%S"); }
std::string now_minute_text() { return local_time_text("%Y-%m-%d %H:%M"); }
std::string now_minute_label() { return "Snapshot " + now_minute_text(); }

}  // namespace norvo::base
