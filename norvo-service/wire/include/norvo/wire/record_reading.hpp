#pragma once
// Reading configuration records out of command values.
//
// A wire record is described by a field table of the schedule model's record engine
// (norvo/model/record_engine.hpp) whose fields use the wire codecs below; the object form is the engine's
// own, so both readers give the same texts. What the command boundary adds:
//  * the array form lets fields with a default be left off at the end: a short array takes their
//    defaults, and fails "invalid length {i}, expected struct {Name} with {N} elements" only at the first
//    field i that has none (a record whose every field has a default reads from any shorter array);
//  * counts, read like u64 but named "usize" in their texts;
//  * date-times and dates in the forms of date_text.hpp;
//  * enumerations from a string or a one-member object, with "string or map", "map with a single key",
//    "unit" and the unknown-variant list ("`a`", "`a` or `b`", "one of `a`, `b`, `c`");
//  * fixed-length lists ("an array of length 7") and maps from text to number ("a map", "f64").
//
// Describing a wire record:
//   template <> struct norvo::records::Record<Scope> {
//     static constexpr std::string_view name = "Scope";
//     static constexpr auto fields = std::make_tuple(
//         wire::required("kind", &Scope::kind),
//         wire::optional("wbsId", &Scope::wbs_id),
//         wire::defaulted("activities", &Scope::activities), ...);
//   };
// `wire::required` / `optional` / `defaulted` pick `WireCodec<T>` for the member's type; name another
// codec as the first template argument where the type alone does not tell (`wire::required<CountCodec>`).
// A defaulted field takes the value the member has in a value-initialised record.
//
// Then `read_wire_record<R>(value)` reads one record from a JSON value, and `read_wire_value<T>(value)`
// any value that has a wire codec (a list of records, say). Records nested in a wire record are read by
// the same rules, with the same texts; an error deep inside ends the whole reading with its text
// unchanged, and nothing of the partly read record is kept.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "norvo/json/messages.hpp"
#include "norvo/json/value_source.hpp"
#include "norvo/model/record_engine.hpp"
#include "norvo/text/datetime.hpp"
#include "norvo/text/result.hpp"
#include "norvo/wire/date_text.hpp"
#include "norvo/wire/json.hpp"
#include "norvo/wire/value_view.hpp"
#include "norvo/wire/wire_error.hpp"

namespace norvo::wire {

using json::ValueSource;
using records::DescribedRecord;
using records::Presence;

template <class T, class Enable = void>
struct WireCodec;

// --- Field declarations for wire tables ---

namespace detail {
template <class C, class T>
using pick_wire_codec = std::conditional_t<std::is_void_v<C>, WireCodec<T>, C>;
}  // namespace detail

template <class C = void, class R, class T>
constexpr auto required(std::string_view key, T R::*member) {
  return records::required_field<detail::pick_wire_codec<C, T>>(key, member);
}
template <class C = void, class R, class T>
constexpr auto optional(std::string_view key, T R::*member) {
  return records::optional_field<detail::pick_wire_codec<C, T>>(key, member);
}
template <class C = void, class R, class T>
constexpr auto defaulted(std::string_view key, T R::*member) {
  return records::defaulted_field<detail::pick_wire_codec<C, T>>(key, member);
}

// --- Records ---

// One record in object or array form, by the rules at the top of this file: the engine's reader, taking
// short arrays.
template <DescribedRecord R, ValueSource S>
Status read_wire_record(S& src, R& record) {
  return records::read_record<records::ShortArrays::TakeDefaults>(src, record);
}

template <class T, ValueSource S>
Status read_wire_value(S& src, T& value) {
  return WireCodec<T>::template read<S>(src, value);
}

// A whole JSON value read as T (a record, a list, ...). Buffered: the value is the set-aside part of an
// object that another reader shares (see buffered_part), whose over-long arrays are reported as
// "expected {M} elements in sequence".
template <class T>
Result<T> read_wire_value(const Json& value, JsonValueView::Copy copy = JsonValueView::Copy::Direct) {
  if (!json_depth_within(value)) return Error("recursion limit exceeded");
  JsonValueView src(value, copy);
  T out{};
  if (auto st = WireCodec<T>::template read<JsonValueView>(src, out); !st) return st.take_error();
  return out;
}

template <DescribedRecord R>
Result<R> read_wire_record(const Json& value, JsonValueView::Copy copy = JsonValueView::Copy::Direct) {
  return read_wire_value<R>(value, copy);
}

// The members of an object that its own reader does not take (its `own_keys`), in key order: the part
// that a scenario edit's operation or a recovery configuration's compression part is read from.
Json buffered_part(const Json& object, std::initializer_list<std::string_view> own_keys);

// --- Codecs ---

// The engine's codecs serve texts, yes/no, ids (i64), u64, u16 and numbers unchanged.
template <class T, class Enable>
struct WireCodec {
  template <ValueSource S>
  static Status read(S& src, T& value) {
    return records::Codec<T>::template read<S>(src, value);
  }
};

template <DescribedRecord R>
struct WireCodec<R> {
  template <ValueSource S>
  static Status read(S& src, R& value) {
    return read_wire_record(src, value);
  }
};

// Null for none; any other value read by the element's codec.
template <class T>
struct WireCodec<std::optional<T>> {
  template <ValueSource S>
  static Status read(S& src, std::optional<T>& value) {
    return records::read_optional<WireCodec<T>>(src, value);
  }
};

// A list, "a sequence"; each element by the element codec `E`.
template <class T, class E = WireCodec<T>>
struct ListCodec {
  template <ValueSource S>
  static Status read(S& src, std::vector<T>& values) {
    return records::read_list<E>(src, values);
  }
};

template <class T>
struct WireCodec<std::vector<T>> : ListCodec<T> {};

// A list of exactly N elements, "an array of length N".
template <class T, std::size_t N, class E = WireCodec<T>>
struct FixedListCodec {
  static std::string expected() { return "an array of length " + std::to_string(N); }
  template <ValueSource S>
  static Status read(S& src, std::array<T, N>& values) {
    return records::read_fixed_list<E>(src, values, expected());
  }
};

template <class T, std::size_t N>
struct WireCodec<std::array<T, N>> : FixedListCodec<T, N> {};

// A count: a JSON integer from 0 to 2^64-1, named "usize" in its texts.
struct CountCodec {
  static constexpr std::string_view kExpected = "usize";
  template <ValueSource S>
  static Status read(S& src, uint64_t& value) {
    auto v = src.read_u64();
    if (!v) return Error(renamed(v.error().message));
    value = *v;
    return ok_status();
  }
  template <ValueSource S>
  static Status read(S& src, std::optional<uint64_t>& value) {
    return records::read_optional<CountCodec>(src, value);
  }

 private:
  // The source's texts end in ", expected u64" (a text source adds its place behind it).
  static std::string renamed(std::string message) {
    constexpr std::string_view from = ", expected u64";
    const auto at = message.rfind(from);
    if (at != std::string::npos) message.replace(at + 11, 3, "usize");
    return message;
  }
};

// A date-time in a JSON string, "a formatted date and time string"; a text that does not read fails
// with the date parser's message alone.
template <>
struct WireCodec<LocalDateTime> {
  static constexpr std::string_view kExpected = "a formatted date and time string";
  template <ValueSource S>
  static Status read(S& src, LocalDateTime& value) {
    auto kind = src.peek_kind();
    if (!kind) return kind.take_error();
    if (*kind != json::ValueKind::String) return src.invalid_type(kExpected);
    auto text = src.read_string();
    if (!text) return text.take_error();
    auto parsed = parse_datetime_text(*text);
    if (!parsed) return src.fail(parsed.error().message);
    value = *parsed;
    return ok_status();
  }
};

// A date in a JSON string, "a formatted date string".
template <>
struct WireCodec<LocalDate> {
  static constexpr std::string_view kExpected = "a formatted date string";
  template <ValueSource S>
  static Status read(S& src, LocalDate& value) {
    auto kind = src.peek_kind();
    if (!kind) return kind.take_error();
    if (*kind != json::ValueKind::String) return src.invalid_type(kExpected);
    auto text = src.read_string();
    if (!text) return text.take_error();
    auto parsed = parse_date_text(*text);
    if (!parsed) return src.fail(parsed.error().message);
    value = *parsed;
    return ok_status();
  }
};

// A map from text to number: "a map" for the whole, "f64" for a value. A key given twice (only a text
// source can hold one) keeps its later value.
template <>
struct WireCodec<std::map<std::string, double>> {
  template <ValueSource S>
  static Status read(S& src, std::map<std::string, double>& map) {
    map.clear();
    if (auto st = src.begin_object(json::kExpectMap); !st) return st;
    std::string key;
    for (;;) {
      bool more = false;
      if (auto st = src.next_key(more, key); !st) return st;
      if (!more) return ok_status();
      if (auto st = src.read_colon(); !st) return st;
      auto v = src.read_f64();
      if (!v) return v.take_error();
      map.insert_or_assign(key, *v);
    }
  }
};

// The unknown-variant text for a list of names: "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string unknown_variant_text(std::string_view text, std::span<const std::string_view> names);

// An enumeration: a JSON string equal to one of the names (exactly), or an object of one member whose
// key is a name and whose value is null. `Names` gives `static constexpr std::array<std::string_view, N>
// names` in declaration order; by default the enumeration's `enum_spellings(E)`.
template <class E>
struct SpelledNames {
  static constexpr const auto& names = enum_spellings(E{});
};

template <class E, class Names = SpelledNames<E>>
struct EnumCodec {
  static constexpr std::string_view kExpected = "string or map";

  static std::optional<E> from_name(std::string_view text) {
    const auto& names = Names::names;
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == text) return static_cast<E>(i);
    return std::nullopt;
  }

  template <ValueSource S>
  static Status read(S& src, E& value) {
    auto kind = src.peek_kind();
    if (!kind) return kind.take_error();
    if (*kind == json::ValueKind::String) {
      auto text = src.read_string();
      if (!text) return text.take_error();
      return pick(src, *text, value);
    }
    if (*kind != json::ValueKind::Object) return src.invalid_type(kExpected);
    if (auto st = src.begin_object(kExpected); !st) return st;
    bool more = false;
    std::string key;
    if (auto st = src.next_key(more, key); !st) return st;
    if (!more) return src.fail(json::invalid_value_message("map", "map with a single key"));
    if (auto st = pick(src, key, value); !st) return st;
    if (auto st = src.read_colon(); !st) return st;
    auto null = src.try_null();
    if (!null) return null.take_error();
    if (!*null) return src.invalid_type("unit");
    if (auto st = src.next_key(more, key); !st) return st;
    if (more) return src.fail(json::invalid_value_message("map", "map with a single key"));
    return ok_status();
  }

 private:
  template <ValueSource S>
  static Status pick(S& src, std::string_view text, E& value) {
    if (auto e = from_name(text)) {
      value = *e;
      return ok_status();
    }
    const auto& names = Names::names;
    return src.fail(unknown_variant_text(text, std::span<const std::string_view>(names.data(), names.size())));
  }
};

template <class E>
struct WireCodec<E, std::enable_if_t<records::SpelledEnum<E>>> : EnumCodec<E> {};

}  // namespace norvo::wire
