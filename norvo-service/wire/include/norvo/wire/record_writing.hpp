#pragma once
// Writing wire records into command values by their field tables (record_reading.hpp), so that one
// table gives a record's keys to both its reader and its writer.
//
// `write_wire_fields(object, record)` sets each field of the table under its key, whatever its
// presence: texts, yes/no, ids, numbers (null when not finite), date-times and dates in the forms of
// date_text.hpp, enumerations by their spelling, working periods as [start minute, end minute], lists as
// arrays, none as null, and nested records as objects.
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "norvo/model/record_engine.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/text/datetime.hpp"
#include "norvo/wire/json.hpp"
#include "norvo/wire/reply_values.hpp"

namespace norvo::wire {

inline Json wire_json(const std::string& value) { return Json(value); }
inline Json wire_json(bool value) { return Json(value); }
inline Json wire_json(int64_t value) { return Json(value); }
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

template <records::DescribedRecord R>
void write_wire_fields(Json& object, const R& record) {
  std::apply([&](const auto&... field) { ((object[std::string(field.key)] = wire_json(record.*(field.member))), ...); },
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

}  // namespace norvo::wire
