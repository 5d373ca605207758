// Any bytes as a command value: reading the wire records and writing replies never crashes, and a
// successful reading writes back into something that reads the same.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "norvo/wire/date_text.hpp"
#include "norvo/wire/json.hpp"
#include "norvo/wire/p6_config.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/thresholds.hpp"
#include "norvo/wire/wire_error.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace norvo::wire;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)parse_datetime_text(text);
  (void)parse_date_text(text);
  auto value = parse_json_text(text);
  if (!value) return 0;
  (void)reply_text(*value);
  (void)describe_value(*value);
  if (auto t = deserialize_thresholds(*value)) {
    // A number too large for a double reads as infinity and is written as null; every other record
    // writes and reads back equal.
    const Json written = thresholds_to_json(*t);
    if (reply_text(written).find("null") == std::string::npos) {
      auto again = deserialize_thresholds(written);
      if (!again || !(*again == *t)) __builtin_trap();
    }
  }
  if (auto e = deserialize_eppm_config(*value)) (void)eppm_settings_patch(e->url, *e);
  if (auto j = deserialize_java_config(*value)) {
    if (!(java_config_from_settings(java_settings_patch(*j)) == *j)) __builtin_trap();
  }
  (void)read_wire_value<std::vector<std::string>>(*value);
  (void)read_wire_value<std::vector<int64_t>>(*value);
  (void)read_wire_value<std::map<std::string, double>>(*value);
  (void)read_wire_value<uint64_t>(*value);
  (void)read_wire_value<std::optional<norvo::LocalDateTime>>(*value);
  return 0;
}
