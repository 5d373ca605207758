/*
 * Holds the non-template helpers of record reading: splitting off foreign keys and wording an
 * unknown variant.
 */
#include "norvo/wire/record_reading.hpp"

#include <algorithm>

namespace norvo::wire {

// Copies the members whose keys are not in own_keys, leaving the input untouched. With own key
// "a", {"a":1,"b":2} gives {"b":2}; a value that is not an object gives an empty object.
Json buffered_part(const Json& object, std::initializer_list<std::string_view> own_keys) {
  Json rest = Json::object();
  if (!object.is_object()) return rest;
  for (const auto& [key, value] : object.items()) {
    const bool own = std::find(own_keys.begin(), own_keys.end(), std::string_view(key)) != own_keys.end();
    if (!own) rest[key] = value;
  }
  return rest;
}

std::string unknown_variant_text(std::string_view text, std::span<const std::string_view> names) {
  return unknown_variant(text, names).message;
}

}  // namespace norvo::wire
