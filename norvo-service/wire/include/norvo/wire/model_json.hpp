#pragma once
// Schedule model records in replies, in their model JSON form: every field of the record's table under its
// key, an absent optional value as null, numbers as floating values (null when not finite), date-times in
// the wire form, enumerations by name, nested records as objects. The keys come out in byte order like
// every reply object; the table's order matters only to the stored payload.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "norvo/model/record_engine.hpp"
#include "norvo/model/relationship.hpp"
#include "norvo/model/schedule_fields.hpp"
#include "norvo/wire/json.hpp"
#include "norvo/wire/reply_values.hpp"

namespace norvo::wire {

template <class T>
Json model_value_to_json(const T& value);
template <class T>
Json model_container_to_json(const std::optional<T>& value);
template <class T>
Json model_container_to_json(const std::vector<T>& values);
template <class T, std::size_t N>
Json model_container_to_json(const std::array<T, N>& values);
template <class V>
Json model_container_to_json(const std::map<std::string, V>& map);
template <class V>
Json model_container_to_json(const std::map<LocalDate, V>& map);

template <records::DescribedRecord R>
Json model_record_to_json(const R& record) {
  Json out = Json::object();
  std::apply(
      [&](const auto&... field) { ((out[std::string(field.key)] = model_value_to_json(record.*(field.member))), ...); },
      records::Record<R>::fields);
  return out;
}

template <class T>
Json model_value_to_json(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return Json(value);
  } else if constexpr (std::is_same_v<T, double>) {
    return json_number(value);
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    return Json(static_cast<int64_t>(value));
  } else if constexpr (std::is_integral_v<T>) {
    return Json(static_cast<uint64_t>(value));
  } else if constexpr (std::is_same_v<T, std::string>) {
    return Json(value);
  } else if constexpr (std::is_same_v<T, LocalDateTime>) {
    return json_datetime(value);
  } else if constexpr (std::is_same_v<T, LocalDate>) {
    return json_date(value);
  } else if constexpr (records::SpelledEnum<T>) {
    return Json(std::string(records::enum_spelling(value)));
  } else if constexpr (records::DescribedRecord<T>) {
    return model_record_to_json(value);
  } else {
    return model_container_to_json(value);
  }
}

template <class T>
Json model_container_to_json(const std::optional<T>& value) {
  return value ? model_value_to_json(*value) : Json(nullptr);
}
template <class T>
Json model_container_to_json(const std::vector<T>& values) {
  Json out = Json::array();
  for (const auto& v : values) out.push_back(model_value_to_json(v));
  return out;
}
template <class T, std::size_t N>
Json model_container_to_json(const std::array<T, N>& values) {
  Json out = Json::array();
  for (const auto& v : values) out.push_back(model_value_to_json(v));
  return out;
}
template <class V>
Json model_container_to_json(const std::map<std::string, V>& map) {
  Json out = Json::object();
  for (const auto& [k, v] : map) out[k] = model_value_to_json(v);
  return out;
}
template <class V>
Json model_container_to_json(const std::map<LocalDate, V>& map) {
  Json out = Json::object();
  for (const auto& [k, v] : map) out[date_text(k)] = model_value_to_json(v);
  return out;
}

// The names of the model's enumerations in replies ("Task", "NotStarted", ...).
inline std::string_view activity_kind_name(ActivityKind kind) { return spelling(kind); }
inline std::string_view activity_status_name(ActivityStatus status) { return spelling(status); }

}  // namespace norvo::wire
