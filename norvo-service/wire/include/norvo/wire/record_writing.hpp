#pragma once
// Writing wire records into command values by their field tables (record_reading.hpp), so that one
// table gives a record's keys to both its reader and its writer.
//
// `write_wire_fields(object, record)` sets each field of the table under its key, whatever its
// presence: texts, yes/no, ids, numbers (null when not finite), date-times and dates in the forms of
// date_text.hpp, enumerations by their spelling, working periods as [start minute, end minute], lists as
// arrays, none as null, and nested records as objects. Whole numbers keep their signedness (a signed member
// is written as an i64, an unsigned one as a u64).
//
// A field whose codec has `static Json to_reply(const T&)` is written by it instead: the form of a value
// whose writer lives elsewhere (an edit list, a comparison, an engine's warnings), or of a record whose
// reply is not its object (a point written as [date, value]). `ReplyBy<writer>` names such a codec, and
// `ListReplyBy<writer>` one that writes each element of a list by the writer.
//
// A reply record that is only written has a table like any other (`wire::required` for each key); its
// reader is never instantiated, so its codecs need no `read`.
#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "norvo/model/record_engine.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/text/datetime.hpp"
#include "norvo/wire/json.hpp"
#include "norvo/wire/reply_values.hpp"

namespace norvo::wire {

inline Json wire_json(const std::string& value) { return Json(value); }
inline Json wire_json(bool value) { return Json(value); }
template <std::integral I>
requires(!std::same_as<I, bool>) Json wire_json(I value) {
  if constexpr (std::is_signed_v<I>) {
    return Json(static_cast<int64_t>(value));
  } else {
    return Json(static_cast<uint64_t>(value));
  }
}
inline Json wire_json(double value) { return json_number(value); }
inline Json wire_json(const LocalDateTime& value) { return json_datetime(value); }
inline Json wire_json(const LocalDate& value) { return json_date(value); }
inline Json wire_json(const WorkPeriod& value) {
  return Json::array({static_cast<uint64_t>(value.start_min), static_cast<uint64_t>(value.end_min)});
}
template <records::SpelledEnum E>
Json wire_json(E value) {
  return Json(std::string(records::enum_spelling(value)));
}
template <class T>
Json wire_json(const std::optional<T>& value);
template <class T>
Json wire_json(const std::vector<T>& values);
template <records::DescribedRecord R>
Json wire_json(const R& record);

// A codec that writes its field by `Writer` (a function from the member's value to its reply).
template <auto Writer>
struct ReplyBy {
  template <class T>
  static Json to_reply(const T& value) {
    return Writer(value);
  }
};

// The same for a list, each element by `Writer`.
template <auto Writer>
struct ListReplyBy {
  template <class T>
  static Json to_reply(const std::vector<T>& values) {
    Json list = Json::array();
    for (const T& v : values) list.push_back(Writer(v));
    return list;
  }
};

template <class Field, class T>
Json wire_field_json(const T& value) {
  if constexpr (requires { Field::codec::to_reply(value); }) {
    return Field::codec::to_reply(value);
  } else {
    return wire_json(value);
  }
}

template <records::DescribedRecord R>
void write_wire_fields(Json& object, const R& record) {
  std::apply(
      [&](const auto&... field) {
        ((object[std::string(field.key)] = wire_field_json<std::decay_t<decltype(field)>>(record.*(field.member))),
         ...);
      },
      records::Record<R>::fields);
}

template <class T>
Json wire_json(const std::optional<T>& value) {
  return value ? wire_json(*value) : Json(nullptr);
}
template <class T>
Json wire_json(const std::vector<T>& values) {
  Json list = Json::array();
  for (const T& v : values) list.push_back(wire_json(v));
  return list;
}
template <records::DescribedRecord R>
Json wire_json(const R& record) {
  Json object = Json::object();
  write_wire_fields(object, record);
  return object;
}

// A field that already holds its reply (a stored value passed through, or a part with a writer of its
// own that gives a value): written unchanged.
struct AsReply {
  static Json to_reply(const Json& value) { return value; }
};

// A map from texts to values (keyed by data, not by the record: ids, names): an object with an entry per
// key, each value in its own form.
struct TextKeyedMap {
  template <class T>
  static Json to_reply(const std::map<std::string, T>& entries) {
    Json object = Json::object();
    for (const auto& [key, value] : entries) object[key] = wire_json(value);
    return object;
  }
};

}  // namespace norvo::wire
