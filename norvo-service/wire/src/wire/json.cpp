/*
 * Parses and prints JSON with a limit on nesting. One depth check scans raw text before parsing
 * and the other walks a value already built. Parsing has a form that reports errors and one for
 * stored text that yields null instead.
 */
#include "norvo/wire/json.hpp"

#include <utility>
#include <vector>

namespace norvo::wire {

// -1 gives compact output on one line. The `replace` handler swaps invalid UTF-8 for the
// replacement character, where the default would throw.
std::string reply_text(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

bool json_depth_within(const Json& value, std::size_t max_depth) {
  // Stops as soon as the limit is passed rather than measuring the whole value.
  std::vector<std::pair<const Json*, std::size_t>> pending{{&value, 0}};
  while (!pending.empty()) {
    auto [v, depth] = pending.back();
    pending.pop_back();
    if (!v->is_structured()) continue;
    // Only arrays and objects count. For [[1]] with a limit of 1, the outer array reaches level 1
    // and passes, the inner one reaches 2 and fails.
    if (depth + 1 > max_depth) return false;
    for (const auto& child : *v) pending.emplace_back(&child, depth + 1);
  }
  return true;
}

namespace {

// True when the brackets of the text never nest deeper than max_depth (strings are skipped).
bool text_depth_within(std::string_view text, std::size_t max_depth) {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (char c : text) {
    if (in_string) {
      // A character after a backslash never ends the string, so in "a\"[" the bracket is still
      // text and is not counted.
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        break;
      case '[':
      case '{':
        if (++depth > max_depth) return false;
        break;
      case ']':
      case '}':
        // A stray closing bracket must not wrap the unsigned count; the parser reports such text.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return true;
}

// nlohmann's messages start with "[json.exception.parse_error.101] "; the page needs only the rest.
std::string without_exception_tag(std::string message) {
  if (!message.empty() && message.front() == '[') {
    const auto end = message.find("] ");
    if (end != std::string::npos) message.erase(0, end + 2);
  }
  return message;
}

}  // namespace

Result<Json> parse_json_text(std::string_view text, std::size_t max_depth) {
  // Runs before parsing, so text that is too deep is never built into a tree.
  if (!text_depth_within(text, max_depth)) {
    return Error("JSON text nests deeper than " + std::to_string(max_depth) + " levels");
  }
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    return Error(without_exception_tag(e.what()));
  }
}

// Too deep, malformed and a literal null all give null, so callers cannot tell them apart.
Json parse_stored_json(std::string_view text) {
  if (!text_depth_within(text, kMaxJsonDepth)) return nullptr;
  Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return nullptr;
  return value;
}

Json parse_stored_json(const std::optional<std::string>& text) {
  return text ? parse_stored_json(std::string_view(*text)) : Json(nullptr);
}

}  // namespace norvo::wire
