/*
 * Reads a levelling configuration from JSON, given either as an object with named keys or as an
 * array in declaration order. Both forms end in read_field, which picks the member by index, so
 * kKeys and its switch must keep the same order.
 */
#include "norvo/wire/level_config.hpp"

#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/wire_error.hpp"

namespace norvo::wire {

namespace {

// The target is assigned only after a successful read, so a failure leaves it as it was.
template <class T>
Status read_into(const Json& value, T& out) {
  auto read = read_wire_value<T>(value);
  if (!read) return read.take_error();
  out = std::move(*read);
  return ok_status();
}

// Field i of the declaration order.
Status read_field(std::size_t index, const Json& value, LevelConfig& config) {
  switch (index) {
    case 0:
      return read_into(value, config.limits);
    case 1:
      return read_into(value, config.resources);
    case 2:
      return read_into(value, config.within_float);
    case 3:
      return read_into(value, config.protected_codes);
    case 4: {
      auto edits = deserialize_edit(value);
      if (!edits) return edits.take_error();
      config.edits = std::move(*edits);
      return ok_status();
    }
    default:
      return read_into(value, config.max_iterations);
  }
}

constexpr std::string_view kKeys[] = {"limits", "resources", "withinFloat", "protected", "edits", "maxIterations"};

}  // namespace

Result<LevelConfig> parse_level_config(const Json& value) {
  LevelConfig config;
  if (value.is_object()) {
    // A key not in kKeys is skipped, and a missing key leaves its member as LevelConfig set it.
    // For example "withinFloat" matches at i = 2, which fills within_float.
    for (const auto& [key, member] : value.items())
      for (std::size_t i = 0; i < std::size(kKeys); ++i)
        if (key == kKeys[i]) {
          if (Status st = read_field(i, member, config); !st) return st.take_error();
          break;
        }
    return config;
  }
  if (value.is_array()) {
    // Seven elements are rejected, while an array of two fills limits and resources and leaves the
    // rest alone.
    if (value.size() > std::size(kKeys)) return invalid_length(value.size(), "fewer elements in array");
    for (std::size_t i = 0; i < value.size(); ++i)
      if (Status st = read_field(i, value[i], config); !st) return st.take_error();
    return config;
  }
  return invalid_type(value, "struct LevelConfig");
}

}  // namespace norvo::wire
