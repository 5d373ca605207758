// One reply line of the Java bridge, any bytes: read as the session reads it (UTF-8, trimmed, one JSON
// value, "ok" or "error"), then as the project list and as a load reply mapped into a schedule.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "norvo/connectors/p6_mapper.hpp"
#include "norvo/connectors/p6_objects.hpp"
#include "norvo/text/unicode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  using namespace norvo::connectors;
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  if (line.find('\n') != std::string_view::npos || !norvo::is_valid_utf8(line)) return 0;
  nlohmann::json reply;
  try {
    reply = nlohmann::json::parse(norvo::trim_white_space(line));
  } catch (const nlohmann::json::exception&) {
    return 0;
  }
  if (!reply.is_object()) return 0;
  const auto ok = reply.find("ok");
  if (ok == reply.end() || !ok->is_boolean() || !ok->get<bool>()) return 0;
  if (const auto projects = reply.find("projects"); projects != reply.end() && projects->is_array())
    for (const nlohmann::json& p : *projects) (void)json_object_row(p);
  const P6ObjectSet set = p6_objects_from_json(reply);
  auto schedule = p6_objects_to_schedule(set, P6SourceText{"javaapi", std::nullopt, "P6 Integration API"});
  if (set.projects.empty() == schedule.ok()) std::abort();
  return 0;
}
