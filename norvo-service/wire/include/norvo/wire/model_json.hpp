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
#include "norvo/wire/record_writing.hpp"
#include "norvo/wire/reply_out.hpp"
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

// The same forms written as text (reply_out.hpp): the bytes of the tree's text, keys in byte order.
template <class T>
void write_model_value(ReplyOut& out, const T& value);

template <records::DescribedRecord R>
void write_model_record(ReplyOut& out, const R& record) {
  static_assert(detail::reply_keys_unique<R>(), "a model record names a key twice");
  out.begin_object();
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (
        [&] {
          const auto& field = std::get<detail::kReplyKeyOrder<R>[I]>(records::Record<R>::fields);
          out.key(field.key);
          write_model_value(out, record.*(field.member));
        }(),
        ...);
  }
  (std::make_index_sequence<records::field_count<R>()>{});
  out.end_object();
}

template <class T>
void write_model_value(ReplyOut& out, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    out.bool_value(value);
  } else if constexpr (std::is_same_v<T, double>) {
    out.number(value);
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    out.i64(static_cast<int64_t>(value));
  } else if constexpr (std::is_integral_v<T>) {
    out.u64(static_cast<uint64_t>(value));
  } else if constexpr (std::is_same_v<T, std::string>) {
    out.string(value);
  } else if constexpr (std::is_same_v<T, LocalDateTime>) {
    out.datetime(value);
  } else if constexpr (std::is_same_v<T, LocalDate>) {
    out.date(value);
  } else if constexpr (records::SpelledEnum<T>) {
    out.string(records::enum_spelling(value));
  } else if constexpr (records::DescribedRecord<T>) {
    write_model_record(out, value);
  } else if constexpr (requires {
                         value.has_value();
                         *value;
                       }) {
    if (value)
      write_model_value(out, *value);
    else
      out.null_value();
  } else if constexpr (requires { value.begin()->first; }) {
    // A map: an object keyed by the key's text, in byte order of those texts as a tree keeps them.
    using Key = std::decay_t<decltype(value.begin()->first)>;
    if constexpr (std::is_same_v<Key, std::string>) {
      out.begin_object();
      for (const auto& [k, v] : value) {
        out.key(k);
        write_model_value(out, v);
      }
      out.end_object();
    } else {
      std::map<std::string, const std::decay_t<decltype(value.begin()->second)>*> by_text;
      for (const auto& [k, v] : value) by_text[date_text(k)] = &v;
      out.begin_object();
      for (const auto& [k, v] : by_text) {
        out.key(k);
        write_model_value(out, *v);
      }
      out.end_object();
    }
  } else {
    out.begin_array();
    for (const auto& v : value) write_model_value(out, v);
    out.end_array();
  }
}

// A reply field holding a model record, or a list of them, in the model form.
template <records::DescribedRecord R>
using ModelReply = ReplyBy<&model_record_to_json<R>, &write_model_record<R>>;
template <records::DescribedRecord R>
using ModelListReply = ListReplyBy<&model_record_to_json<R>, &write_model_record<R>>;

// The names of the model's enumerations in replies ("Task", "NotStarted", ...).
inline std::string_view activity_kind_name(ActivityKind kind) { return spelling(kind); }
inline std::string_view activity_status_name(ActivityStatus status) { return spelling(status); }

}  // namespace norvo::wire
