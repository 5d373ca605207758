#include "norvo/wire/record_reading.hpp"

#include <algorithm>

namespace norvo::wire {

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

Result<std::vector<std::string>> string_list_from_value(const Json& value) {
  return read_wire_value<std::vector<std::string>>(value);
}

Result<std::vector<int64_t>> int_list_from_value(const Json& value) {
  return read_wire_value<std::vector<int64_t>>(value);
}

Result<std::map<std::string, double>> object_from_value(const Json& value) {
  return read_wire_value<std::map<std::string, double>>(value);
}

Result<uint64_t> value_as_u64(const Json& value) { return read_wire_value<uint64_t>(value); }
Result<int64_t> value_as_i64(const Json& value) { return read_wire_value<int64_t>(value); }
Result<double> value_as_f64(const Json& value) { return read_wire_value<double>(value); }

Result<std::optional<LocalDateTime>> deserialize_datetime(const Json& value) {
  return read_wire_value<std::optional<LocalDateTime>>(value);
}
Result<std::optional<LocalDate>> deserialize_date(const Json& value) {
  return read_wire_value<std::optional<LocalDate>>(value);
}

}  // namespace norvo::wire
