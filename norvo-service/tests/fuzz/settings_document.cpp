// A stored settings value, any bytes: read as the store reads it (depth-limited JSON, or nothing) and
// merged over the defaults as the settings document is. The merge never crashes and keeps every
// default key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "norvo/core/settings.hpp"
#include "norvo/wire/json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The store's own reading of a saved text (store_setting_get).
  auto read = norvo::wire::parse_json_text(text, 1024);
  if (!read) return 0;
  const nlohmann::json saved = std::move(read).value();
  static const nlohmann::json defaults = norvo::core::settings_defaults();
  nlohmann::json doc = defaults;
  norvo::core::merge_json(doc, saved);
  if (!saved.is_object()) {
    if (doc != saved) std::abort();  // anything but an object replaces
    return 0;
  }
  for (const auto& [key, value] : defaults.items())
    if (!doc.contains(key)) std::abort();
  (void)doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return 0;
}
