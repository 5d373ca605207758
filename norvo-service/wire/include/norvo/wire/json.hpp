#pragma once
// The JSON value of command arguments and replies, and the few operations on whole values that every
// command shares: turning a reply into text, reading a JSON text, and capping the nesting of a value
// before anything walks it recursively.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "norvo/text/result.hpp"

namespace norvo::wire {

// Objects keep their keys in a std::map, so every object is emitted in ascending byte order of its keys.
using Json = nlohmann::json;

// Deepest nesting of arrays and objects accepted from outside (command arguments, stored JSON texts).
inline constexpr std::size_t kMaxJsonDepth = 128;

// The compact text of a reply. Never fails: a byte sequence that is not valid UTF-8 inside a string
// (a name read from a P6 file, say) is replaced by U+FFFD instead of failing the command.
std::string reply_text(const Json& value);

// True when the value nests no deeper than max_depth (a scalar nests 0 deep, an array or object of
// scalars 1, and so on). Walks without recursion, so it is safe on any value.
bool json_depth_within(const Json& value, std::size_t max_depth = kMaxJsonDepth);

// Reads one JSON text. Fails on malformed text, on invalid UTF-8 and on nesting deeper than max_depth
// (checked before the value is built).
Result<Json> parse_json_text(std::string_view text, std::size_t max_depth = kMaxJsonDepth);

// A stored JSON text read back: the parsed value, or null when the text is missing or does not parse.
Json parse_stored_json(std::string_view text);
Json parse_stored_json(const std::optional<std::string>& text);

}  // namespace norvo::wire
