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
//
// `write_reply(out, record)` writes the same reply as text (reply_out.hpp), the bytes `reply_text` makes of
// `wire_json(record)`, without building the tree: a record's fields in ascending byte order of their keys.
// A writer named by `ReplyBy` / `ListReplyBy` is either a tree writer (`Json(const T&)`, whose tree the text
// path writes out) or a text writer (`void(ReplyOut&, const T&)`, whose text the tree path reads back), so
// each shape is written once; a codec may also give `static void write_reply(ReplyOut&, const T&)` itself.
#include <algorithm>
#include <array>
#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "norvo/model/record_engine.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/text/datetime.hpp"
#include "norvo/wire/json.hpp"
#include "norvo/wire/reply.hpp"
#include "norvo/wire/reply_out.hpp"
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

template <class T>
void write_reply(ReplyOut& out, const T& value);

// Whether `Writer` writes text (`void(ReplyOut&, const T&)`) rather than a tree.
template <auto Writer, class T>
inline constexpr bool kWritesText = std::is_invocable_v<decltype(Writer), ReplyOut&, const T&>;

// The tree of a value that a text writer writes: its text read back.
Json tree_of_text(const std::string& text);

// A value by `Writer` as a tree, whichever kind of writer it is.
template <auto Writer, class T>
Json written_tree(const T& value) {
  if constexpr (kWritesText<Writer, T>) {
    ReplyOut out;
    Writer(out, value);
    return tree_of_text(out.text());
  } else {
    return Writer(value);
  }
}

// A value by `Writer` as text, whichever kind of writer it is.
template <auto Writer, class T>
void write_by(ReplyOut& out, const T& value) {
  if constexpr (kWritesText<Writer, T>) {
    Writer(out, value);
  } else {
    out.json(Writer(value));
  }
}

// A codec that writes its field by `Writer` (a function from the member's value to its reply), and as
// text by `TextWriter` when one is named (else by `Writer`, whichever kind it is).
template <auto Writer, auto TextWriter = nullptr>
struct ReplyBy {
  template <class T>
  static Json to_reply(const T& value) {
    return written_tree<Writer>(value);
  }
  template <class T>
  static void write_reply(ReplyOut& out, const T& value) {
    if constexpr (std::is_null_pointer_v<decltype(TextWriter)>) {
      write_by<Writer>(out, value);
    } else {
      TextWriter(out, value);
    }
  }
};

// The same for a list, each element by `Writer` (as text by `TextWriter` when one is named).
template <auto Writer, auto TextWriter = nullptr>
struct ListReplyBy {
  template <class T>
  static Json to_reply(const std::vector<T>& values) {
    Json list = Json::array();
    for (const T& v : values) list.push_back(written_tree<Writer>(v));
    return list;
  }
  template <class T>
  static void write_reply(ReplyOut& out, const std::vector<T>& values) {
    out.begin_array();
    for (const T& v : values) ReplyBy<Writer, TextWriter>::write_reply(out, v);
    out.end_array();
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
  static void write_reply(ReplyOut& out, const Json& value) { out.json(value); }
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
  template <class T>
  static void write_reply(ReplyOut& out, const std::map<std::string, T>& entries) {
    out.begin_object();
    for (const auto& [key, value] : entries) {
      out.key(key);
      wire::write_reply(out, value);
    }
    out.end_object();
  }
};

// --- Writing as text ---

namespace detail {

// The positions of a record's fields in ascending byte order of their keys (the order of a tree's object).
template <records::DescribedRecord R>
constexpr auto reply_key_order() {
  constexpr auto& keys = records::detail::record_keys<R>;
  std::array<std::size_t, keys.size()> order{};
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  for (std::size_t i = 1; i < order.size(); ++i)
    for (std::size_t j = i; j > 0 && keys[order[j]] < keys[order[j - 1]]; --j) std::swap(order[j], order[j - 1]);
  return order;
}

template <records::DescribedRecord R>
inline constexpr auto kReplyKeyOrder = reply_key_order<R>();

template <records::DescribedRecord R>
constexpr bool reply_keys_unique() {
  constexpr auto& keys = records::detail::record_keys<R>;
  constexpr auto& order = kReplyKeyOrder<R>;
  for (std::size_t i = 1; i < order.size(); ++i)
    if (keys[order[i]] == keys[order[i - 1]]) return false;
  return true;
}

template <class Field, class T>
void write_field_reply(ReplyOut& out, const T& value) {
  using C = typename Field::codec;
  if constexpr (requires { C::write_reply(out, value); }) {
    C::write_reply(out, value);
  } else if constexpr (requires { C::to_reply(value); }) {
    out.json(C::to_reply(value));
  } else {
    write_reply(out, value);
  }
}

template <records::DescribedRecord R, std::size_t... I>
void write_reply_fields(ReplyOut& out, const R& record, std::index_sequence<I...>) {
  static_assert(reply_keys_unique<R>(), "a reply record names a key twice");
  (
      [&] {
        const auto& field = std::get<kReplyKeyOrder<R>[I]>(records::Record<R>::fields);
        out.key(field.key);
        write_field_reply<std::decay_t<decltype(field)>>(out, record.*(field.member));
      }(),
      ...);
}

// The same with one member more, written where its key falls in byte order among the record's keys (a
// field of the same key gives way to it).
template <records::DescribedRecord R, std::size_t... I>
void write_reply_fields(ReplyOut& out, const R& record, const ReplyMember& member, std::index_sequence<I...>) {
  static_assert(reply_keys_unique<R>(), "a reply record names a key twice");
  bool pending = true;
  auto write_member = [&] {
    out.key(member.key);
    member.write_value(out);
    pending = false;
  };
  (
      [&] {
        const auto& field = std::get<kReplyKeyOrder<R>[I]>(records::Record<R>::fields);
        if (pending && member.key <= field.key) {
          const bool replaces = member.key == field.key;
          write_member();
          if (replaces) return;
        }
        out.key(field.key);
        write_field_reply<std::decay_t<decltype(field)>>(out, record.*(field.member));
      }(),
      ...);
  if (pending) write_member();
}

}  // namespace detail

template <class T>
void write_reply(ReplyOut& out, const T& value) {
  if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
    out.string(value);
  } else if constexpr (std::is_same_v<T, bool>) {
    out.bool_value(value);
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    out.i64(static_cast<int64_t>(value));
  } else if constexpr (std::is_integral_v<T>) {
    out.u64(static_cast<uint64_t>(value));
  } else if constexpr (std::is_same_v<T, double>) {
    out.number(value);
  } else if constexpr (std::is_same_v<T, LocalDateTime>) {
    out.datetime(value);
  } else if constexpr (std::is_same_v<T, LocalDate>) {
    out.date(value);
  } else if constexpr (std::is_same_v<T, WorkPeriod>) {
    out.begin_array();
    out.u64(static_cast<uint64_t>(value.start_min));
    out.u64(static_cast<uint64_t>(value.end_min));
    out.end_array();
  } else if constexpr (records::SpelledEnum<T>) {
    out.string(records::enum_spelling(value));
  } else if constexpr (records::DescribedRecord<T>) {
    out.begin_object();
    detail::write_reply_fields(out, value, std::make_index_sequence<records::field_count<T>()>{});
    out.end_object();
  } else if constexpr (requires {
                         value.has_value();
                         *value;
                       }) {
    if (value)
      write_reply(out, *value);
    else
      out.null_value();
  } else {
    out.begin_array();
    for (const auto& v : value) write_reply(out, v);
    out.end_array();
  }
}

// A record's reply with one member more at its key's place (see ReplyMember): the text that adding the
// member to the record's tree and writing that gives.
template <records::DescribedRecord R>
void write_reply(ReplyOut& out, const R& record, const ReplyMember& member) {
  out.begin_object();
  detail::write_reply_fields(out, record, member, std::make_index_sequence<records::field_count<R>()>{});
  out.end_object();
}

// An object keyed by texts made from data (ids in decimal, say), as a tree keeps it: keys in byte order, and
// of two equal keys the later value.
template <class T, class WriteValue>
void write_keyed_object(ReplyOut& out, std::vector<std::pair<std::string, const T*>> entries,
                        WriteValue&& write_value) {
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  out.begin_object();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i + 1 < entries.size() && entries[i + 1].first == entries[i].first) continue;
    out.key(entries[i].first);
    write_value(out, *entries[i].second);
  }
  out.end_object();
}

// A command's reply written by a text writer; `expected_bytes` is room taken at once.
template <auto TextWriter, class T>
Reply written_reply(const T& value, std::size_t expected_bytes = 0) {
  ReplyOut out(expected_bytes);
  TextWriter(out, value);
  return Reply::written(std::move(out).take());
}

// The whole reply of a record (or a list of them) as text; `expected_bytes` is room taken at once.
template <class T>
std::string reply_text_of(const T& value, std::size_t expected_bytes = 0) {
  ReplyOut out(expected_bytes);
  write_reply(out, value);
  return std::move(out).take();
}

// A command's reply of a record (or a list of them), written as text.
template <class T>
Reply record_reply(const T& value, std::size_t expected_bytes = 0) {
  return Reply::written(reply_text_of(value, expected_bytes));
}

}  // namespace norvo::wire
