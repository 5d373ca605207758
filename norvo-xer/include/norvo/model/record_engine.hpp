#pragma once
// Field tables: one description of a record's JSON form drives both its writer and its reader.
//
// A record's JSON form is a list of fields, each with its key, the member it fills, whether the object
// form needs it, and a codec that writes and reads the member's kind of value. The reader is generic over
// `json::ValueSource`, so the same table reads the payload text (`JsonTextReader`) and already-parsed
// values (a source over `nlohmann::json`), with the same messages.
//
// Describing a record
// -------------------
//   struct Limit { int64_t id = 0; std::optional<std::string> note; double factor = 1.0; Kind kind{}; };
//
//   template <> struct norvo::records::Record<Limit> {
//     static constexpr std::string_view name = "Limit";         // "struct Limit", "struct Limit with 4 elements"
//     static constexpr auto fields = std::make_tuple(
//         required_field("id", &Limit::id),                     // object form refuses the record without it
//         optional_field("note", &Limit::note),                 // absent, like null, gives none
//         defaulted_field("factor", &Limit::factor),            // absent keeps the member's default
//         required_field<MyKindCodec>("kind", &Limit::kind));   // a codec of one's own for this field
//   };
//
// The codec of a field is `Codec<MemberType>` unless one is named. Codecs exist for std::string, bool,
// int64_t, uint64_t (count), uint16_t (minute), double (number), LocalDateTime, std::optional<T> (null for
// none), std::vector<T> (a JSON array), every enumeration that has `enum_spellings(E)` found by argument
// lookup (its variants' spellings in declaration order), every described record, and the model's maps
// (RawOptions, WorkExceptions) and WorkWeek. A codec is a type with
//   static void write(json::JsonOut out, const T& value);                // appends the JSON value
//   template <json::ValueSource S> static Status read(S& src, T& value); // reads exactly one value
//
// Then `write_record(out, value)` / `read_record(src, value)` write and read one record, and
// `write_value` / `read_value` any value that has a codec (a list of records, say).
//
// The rules the engine follows (the same for every record):
//  * Writing: the object form, "{", every field in table order as its key, ":" and its value, separated by
//    ",", then "}"; nothing is ever left out (none is null), no white space.
//  * Reading: a JSON object (object form) or a JSON array (array form); anything else fails with the
//    invalid-type error expecting "struct {name}".
//  * Object form: keys in any order, compared byte for byte; an unknown key is skipped with its value; a key
//    of the table met a second time fails at once with "duplicate field `{key}`"; after the closing brace the
//    first required field not met, in table order, fails with "missing field `{key}`".
//  * Array form: one value per field in table order, optional fields included (null for none); ending after
//    n values fails with "invalid length {n}, expected struct {name} with {N} elements"; a value after the
//    last field fails as the source's end of a fixed array does ("trailing comma", "trailing characters").
//    With `ShortArrays::TakeDefaults` (`read_record<ShortArrays::TakeDefaults>`) the array may end early
//    where every field left off is a defaulted one: those keep their values; otherwise the error is
//    "invalid length {i}, ..." for the first field i left off that has no default.
//  * Enumerations: a JSON string equal to a spelling, or an object with exactly one key, a spelling, whose
//    value is null. Another string or key: "unknown variant `{}`, expected one of ..."; a non-null value in
//    the one-key object: the invalid-type error expecting "unit"; an empty object, a second key and any other
//    value: "expected value".
// The first error ends the read; the record being read is then in an unspecified (but valid) state.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "norvo/json/messages.hpp"
#include "norvo/json/read_values.hpp"
#include "norvo/json/value_source.hpp"
#include "norvo/json/writer.hpp"
#include "norvo/model/source.hpp"
#include "norvo/model/work_period.hpp"
#include "norvo/text/datetime.hpp"
#include "norvo/text/datetime_text.hpp"
#include "norvo/text/number.hpp"
#include "norvo/text/result.hpp"

namespace norvo::records {

using json::ValueSource;

// How the array form takes an array that ends before the record's last field.
enum class ShortArrays : uint8_t {
  Refused,       // every field needs its value
  TakeDefaults,  // defaulted fields may be left off at the end; they keep the values they had
};

// Whether the object form needs the key.
enum class Presence : uint8_t {
  Required,   // absent: the record is refused (missing field)
  Optional,   // absent: none, exactly as null (the member is a std::optional)
  Defaulted,  // absent: the member keeps the value it had before reading
};

// The codec of a value type; specialised below and by users for types of their own.
template <class T, class Enable = void>
struct Codec;

// The description of a record: specialise with `name` and `fields` (see the top of this file).
template <class R>
struct Record;

template <class R>
concept DescribedRecord = requires {
  { Record<R>::name } -> std::convertible_to<std::string_view>;
  Record<R>::fields;
};

// One field of a record's table.
template <class R, class T, class C>
struct Field {
  using record_type = R;
  using value_type = T;
  using codec = C;
  std::string_view key;
  T R::*member;
  Presence presence;
};

namespace detail {
template <class C, class T>
using pick_codec = std::conditional_t<std::is_void_v<C>, Codec<T>, C>;
}  // namespace detail

template <class C = void, class R, class T>
constexpr Field<R, T, detail::pick_codec<C, T>> required_field(std::string_view key, T R::*member) {
  return {key, member, Presence::Required};
}
template <class C = void, class R, class T>
constexpr Field<R, T, detail::pick_codec<C, T>> optional_field(std::string_view key, T R::*member) {
  return {key, member, Presence::Optional};
}
template <class C = void, class R, class T>
constexpr Field<R, T, detail::pick_codec<C, T>> defaulted_field(std::string_view key, T R::*member) {
  return {key, member, Presence::Defaulted};
}

// --- Reading the containers, each element by a codec of the caller's choice ---

// Null for none; any other value read by `Inner` into the optional's value.
template <class Inner, class T, ValueSource S>
Status read_optional(S& src, std::optional<T>& value) {
  auto null = src.try_null();
  if (!null) return null.take_error();
  if (*null) {
    value.reset();
    return ok_status();
  }
  return Inner::template read<S>(src, value.emplace());
}

// A JSON array ("a sequence"), each element read by `Inner`.
template <class Inner, class T, ValueSource S>
Status read_list(S& src, std::vector<T>& values) {
  values.clear();
  if (auto st = src.begin_array(json::kExpectSequence); !st) return st;
  for (;;) {
    bool more = false;
    if (auto st = src.next_element(more); !st) return st;
    if (!more) return ok_status();
    if (auto st = Inner::template read<S>(src, values.emplace_back()); !st) return st;
  }
}

// A JSON array of exactly N elements, each read by `Inner`; `expected` names it in the errors ("an array of
// length 7"): a shorter array is "invalid length {n}, expected {expected}", a longer one fails as the
// source's end of a fixed array does.
template <class Inner, class T, std::size_t N, ValueSource S>
Status read_fixed_list(S& src, std::array<T, N>& values, std::string_view expected) {
  if (auto st = src.begin_array(expected); !st) return st;
  for (std::size_t i = 0; i < N; ++i) {
    bool more = false;
    if (auto st = src.next_element(more); !st) return st;
    if (!more) return src.fail(json::invalid_length_message(i, expected));
    if (auto st = Inner::template read<S>(src, values[i]); !st) return st;
  }
  return src.end_array();
}

// --- Writing and reading any value that has a codec ---

template <class T>
void write_value(json::JsonOut out, const T& value) {
  Codec<T>::write(out, value);
}

template <class T, ValueSource S>
Status read_value(S& src, T& value) {
  return Codec<T>::template read<S>(src, value);
}

template <class T, ValueSource S>
Result<T> read_value(S& src) {
  T value{};
  if (auto st = Codec<T>::template read<S>(src, value); !st) return st.take_error();
  return value;
}

// --- Records ---

template <class E>
concept SpelledEnum = std::is_enum_v<E> && requires(E e) {
  { enum_spellings(e) } -> std::convertible_to<std::span<const std::string_view>>;
};

template <SpelledEnum E>
constexpr std::string_view enum_spelling(E value) {
  return enum_spellings(value)[static_cast<std::size_t>(value)];
}

template <DescribedRecord R>
constexpr std::size_t field_count() {
  return std::tuple_size_v<std::remove_cvref_t<decltype(Record<R>::fields)>>;
}

// "struct {name}": what a value that is neither object nor array was expected to be.
template <DescribedRecord R>
std::string record_expected_text() {
  std::string s = "struct ";
  s += Record<R>::name;
  return s;
}

// "struct {name} with {N} elements": what a short array form was expected to be.
template <DescribedRecord R>
std::string record_array_text() {
  std::string s = record_expected_text<R>();
  s += " with ";
  append_uint(s, field_count<R>());
  s += " elements";
  return s;
}

namespace detail {

template <DescribedRecord R, std::size_t... I>
constexpr std::array<std::string_view, sizeof...(I)> keys_of(std::index_sequence<I...>) {
  return {std::get<I>(Record<R>::fields).key...};
}

template <DescribedRecord R>
inline constexpr auto record_keys = keys_of<R>(std::make_index_sequence<field_count<R>()>{});

template <DescribedRecord R, std::size_t... I>
constexpr uint64_t required_mask_of(std::index_sequence<I...>) {
  return ((std::get<I>(Record<R>::fields).presence == Presence::Required ? uint64_t{1} << I : uint64_t{0}) | ... |
          uint64_t{0});
}

// The index of `key` in the record's table, or N. `hint` is tried first: a record written by this engine
// has its keys in table order, so the next key is nearly always the one after the last.
template <DescribedRecord R>
std::size_t find_key(std::string_view key, std::size_t hint) {
  constexpr auto& keys = record_keys<R>;
  constexpr std::size_t n = keys.size();
  if (hint < n && keys[hint] == key) return hint;
  for (std::size_t i = 0; i < n; ++i)
    if (keys[i] == key) return i;
  return n;
}

template <std::size_t I, class R, ValueSource S>
Status read_field(S& src, R& record) {
  const auto& f = std::get<I>(Record<R>::fields);
  using F = std::remove_cvref_t<decltype(f)>;
  return F::codec::template read<S>(src, record.*(f.member));
}

template <class R, ValueSource S, std::size_t... I>
Status read_field_at(S& src, R& record, std::size_t index, std::index_sequence<I...>) {
  Status st = ok_status();
  (void)((index == I ? (st = read_field<I>(src, record), true) : false) || ...);
  return st;
}

// The array form: the source stands just behind "[". It is left behind the closing "]".
template <ShortArrays kShort, class R, ValueSource S, std::size_t... I>
Status read_array_fields(S& src, R& record, std::index_sequence<I...>) {
  Status st = ok_status();
  bool ended = false;  // the array has ended (and been left) before the field at hand
  auto one = [&](auto index_constant) -> bool {
    constexpr std::size_t index = decltype(index_constant)::value;
    if (!ended) {
      bool more = false;
      if (st = src.next_element(more); !st) return false;
      ended = !more;
    }
    if (ended) {
      if (kShort == ShortArrays::TakeDefaults && std::get<index>(Record<R>::fields).presence == Presence::Defaulted)
        return true;
      st = src.fail(json::invalid_length_message(index, record_array_text<R>()));
      return false;
    }
    st = read_field<index>(src, record);
    return static_cast<bool>(st);
  };
  (void)(one(std::integral_constant<std::size_t, I>{}) && ...);
  if (!st) return st;
  return ended ? ok_status() : src.end_array();
}

// The text written before a field's value: "," unless it is the first, the key as a JSON string, ":".
inline std::string key_text(std::string_view key, bool first) {
  std::string text;
  if (!first) text.push_back(',');
  json::write_json_string(json::JsonOut(text), key);
  text.push_back(':');
  return text;
}

// Whether a type is a std::optional.
template <class T>
inline constexpr bool is_optional_v = false;
template <class T>
inline constexpr bool is_optional_v<std::optional<T>> = true;

// The values a record's text takes straight through a pointer: scalars, texts and enumerations by their
// default codecs, and optional ones of these. Every other value goes to its codec.
template <class T>
inline constexpr bool is_direct_value_v =
    std::is_same_v<T, int64_t> || std::is_same_v<T, uint64_t> || std::is_same_v<T, uint16_t> ||
    std::is_same_v<T, double> || std::is_same_v<T, bool> || std::is_same_v<T, LocalDateTime> ||
    std::is_same_v<T, std::string> || SpelledEnum<T>;
template <class T>
inline constexpr bool is_direct_value_v<std::optional<T>> = is_direct_value_v<T>;

template <class F>
inline constexpr bool is_direct_field_v =
    std::is_same_v<typename F::codec, Codec<typename F::value_type>>&& is_direct_value_v<typename F::value_type>;

// A text longer than this goes to its codec, which hands a long text on in stretches.
inline constexpr std::size_t kMaxDirectText = 4096;

// The room a direct value's text may need beyond the scalar bound: its text and quotes.
template <class T>
std::size_t direct_text_room(const T& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    return value.size() <= kMaxDirectText ? value.size() + 2 : 0;
  } else if constexpr (SpelledEnum<T>) {
    return enum_spelling(value).size() + 2;
  } else if constexpr (is_optional_v<T>) {
    return value ? direct_text_room(*value) : 0;
  } else {
    return 0;
  }
}

// Writes a direct value at `out` and returns the end, or null (nothing written) for a text that its
// codec must write (too long, or needing escapes).
template <class T>
char* put_direct_value(char* out, const T& value) {
  if constexpr (is_optional_v<T>) {
    return value ? put_direct_value(out, *value) : json::put_json_null(out);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return value.size() <= kMaxDirectText ? json::put_json_plain_string(out, value) : nullptr;
  } else if constexpr (SpelledEnum<T>) {
    return json::put_json_plain_string(out, enum_spelling(value));
  } else if constexpr (std::is_same_v<T, bool>) {
    return json::put_json_bool(out, value);
  } else if constexpr (std::is_same_v<T, double>) {
    return json::put_json_number(out, value);
  } else if constexpr (std::is_same_v<T, LocalDateTime>) {
    return json::put_json_datetime(out, value);
  } else if constexpr (std::is_same_v<T, int64_t>) {
    return json::put_json_int(out, value);
  } else {
    return json::put_json_uint(out, value);
  }
}

// Where a record's text is written through a pointer before it joins the output: a buffer on the stack
// when the record's room fits it, else room at the end of the output's text.
class RecordRoom {
 public:
  static constexpr std::size_t kStackBytes = 8192;
  RecordRoom(std::string& text, std::size_t room) : text_(text), room_(room) { open(); }
  RecordRoom(const RecordRoom&) = delete;
  RecordRoom& operator=(const RecordRoom&) = delete;
  char* p = nullptr;  // where the next character goes
  // Joins what was written to the output's text (before a value its codec writes, and at the end).
  void close() {
    if (in_stack_)
      text_.append(stack_, p);
    else
      text_.resize(static_cast<std::size_t>(p - text_.data()));
  }
  // Makes the room again, after a value its codec wrote.
  void open() {
    in_stack_ = room_ <= kStackBytes;
    if (in_stack_) {
      p = stack_;
      return;
    }
    const std::size_t at = text_.size();
    text_.resize(at + room_);
    p = text_.data() + at;
  }

 private:
  std::string& text_;
  std::size_t room_;
  bool in_stack_ = false;
  char stack_[kStackBytes];
};

// A field's text before its value, kept in a block of fixed size so that it is copied in one or two
// fixed moves (room for a field always reaches past its key by more than a block).
struct KeyBlock {
  static constexpr std::size_t kBytes = 32;
  explicit KeyBlock(const std::string& text) : size(text.size()) {
    if (size <= 2 * kBytes) text.copy(bytes, size);
  }
  // Writes the key at `p` and returns the end of it.
  char* put(char* p, const std::string& text) const {
    if (size <= kBytes) {
      std::memcpy(p, bytes, kBytes);
    } else if (size <= 2 * kBytes) {
      std::memcpy(p, bytes, 2 * kBytes);
    } else {
      std::memcpy(p, text.data(), size);
    }
    return p + size;
  }
  char bytes[2 * kBytes] = {};
  std::size_t size;
};
static_assert(2 * KeyBlock::kBytes <= json::kMaxJsonScalarChars);

template <class R, std::size_t... I>
void write_fields(json::JsonOut out, const R& record, std::index_sequence<I...>) {
  // Every field is written, so each one's text before its value is the same in every record: made once.
  static const std::array<std::string, sizeof...(I)> keys = {key_text(std::get<I>(Record<R>::fields).key, I == 0)...};
  // The record's text is written through a pointer into room made once for every field: each key and
  // the longest scalar or null, and the texts as long as they are. A value that goes to its codec is
  // written after what came before it has joined the output; room is then made again for the rest.
  static const std::array<KeyBlock, sizeof...(I)> blocks = {KeyBlock(keys[I])...};
  static const std::size_t fixed_room = (std::size_t{0} + ... + (keys[I].size() + json::kMaxJsonScalarChars));
  std::size_t room = fixed_room;
  if constexpr ((... || is_direct_field_v<std::remove_cvref_t<decltype(std::get<I>(Record<R>::fields))>>)) {
    room += (std::size_t{0} + ... + [&] {
      const auto& f = std::get<I>(Record<R>::fields);
      if constexpr (is_direct_field_v<std::remove_cvref_t<decltype(f)>>)
        return direct_text_room(record.*(f.member));
      else
        return std::size_t{0};
    }());
  }
  RecordRoom r(out.text(), room);
  auto one = [&](const auto& f, std::size_t i) {
    using F = std::remove_cvref_t<decltype(f)>;
    const auto& value = record.*(f.member);
    const std::string& key = keys[i];
    if constexpr (is_direct_field_v<F>) {
      // The key's block reaches into the value's room, so the key goes first; a text that its codec
      // must write then leaves the place where the key went as it was.
      if (char* end = put_direct_value(blocks[i].put(r.p, key), value)) {
        r.p = end;
        return;
      }
    } else if constexpr (is_optional_v<typename F::value_type> &&
                         std::is_same_v<typename F::codec, Codec<typename F::value_type>>) {
      if (!value) {
        r.p = json::put_json_null(blocks[i].put(r.p, key));
        return;
      }
    }
    r.close();
    out.append(key);
    F::codec::write(out, value);
    r.open();
  };
  (one(std::get<I>(Record<R>::fields), I), ...);
  r.close();
}

}  // namespace detail

// The object form of a described record.
template <DescribedRecord R>
void write_record(json::JsonOut out, const R& record) {
  out += '{';
  detail::write_fields(out, record, std::make_index_sequence<field_count<R>()>{});
  out += '}';
}

// The object form: the source stands just behind "{" (after begin_object).
template <DescribedRecord R, ValueSource S>
Status read_record_members(S& src, R& record) {
  constexpr std::size_t n = field_count<R>();
  static_assert(n <= 64, "a record's table holds at most 64 fields");
  constexpr uint64_t required = detail::required_mask_of<R>(std::make_index_sequence<n>{});
  uint64_t seen = 0;
  std::size_t hint = 0;
  std::string key;
  for (;;) {
    bool more = false;
    if (auto st = src.next_key(more, key); !st) return st;
    if (!more) break;
    const std::size_t index = detail::find_key<R>(key, hint);
    if (index == n) {
      if (auto st = src.read_colon(); !st) return st;
      if (auto st = src.skip_value(); !st) return st;
      continue;
    }
    const uint64_t bit = uint64_t{1} << index;
    if (seen & bit) return src.fail(json::duplicate_field_message(key));
    seen |= bit;
    hint = index + 1;
    if (auto st = src.read_colon(); !st) return st;
    if (auto st = detail::read_field_at(src, record, index, std::make_index_sequence<n>{}); !st) return st;
  }
  if (const uint64_t missing = required & ~seen; missing != 0) {
    for (std::size_t i = 0; i < n; ++i)
      if (missing & (uint64_t{1} << i)) return src.fail(json::missing_field_message(detail::record_keys<R>[i]));
  }
  return ok_status();
}

// One record in object or array form.
template <ShortArrays kShort = ShortArrays::Refused, DescribedRecord R, ValueSource S>
Status read_record(S& src, R& record) {
  auto kind = src.peek_kind();
  if (!kind) return kind.take_error();
  if (*kind == json::ValueKind::Object) {
    if (auto st = src.begin_object(json::kExpectMap); !st) return st;
    return read_record_members(src, record);
  }
  if (*kind == json::ValueKind::Array) {
    if (auto st = src.begin_array(json::kExpectSequence); !st) return st;
    return detail::read_array_fields<kShort>(src, record, std::make_index_sequence<field_count<R>()>{});
  }
  return src.invalid_type(record_expected_text<R>());
}

template <DescribedRecord R>
struct Codec<R> {
  static void write(json::JsonOut out, const R& value) { write_record(out, value); }
  template <ValueSource S>
  static Status read(S& src, R& value) {
    return read_record(src, value);
  }
};

// --- Scalars ---

// Moves a read value into its field, or passes the read's error on.
template <class T>
Status assign_read(Result<T> read, T& value) {
  if (!read) return read.take_error();
  value = std::move(read).value();
  return ok_status();
}

template <>
struct Codec<std::string> {
  static void write(json::JsonOut out, const std::string& value) { json::write_json_string(out, value); }
  template <ValueSource S>
  static Status read(S& src, std::string& value) {
    if constexpr (requires { src.read_string_into(value); }) {
      return src.read_string_into(value);
    } else {
      return assign_read(src.read_string(), value);
    }
  }
};

template <>
struct Codec<bool> {
  static void write(json::JsonOut out, bool value) { json::write_json_bool(out, value); }
  template <ValueSource S>
  static Status read(S& src, bool& value) {
    return assign_read(src.read_bool(), value);
  }
};

// Ids and integers.
template <>
struct Codec<int64_t> {
  static void write(json::JsonOut out, int64_t value) { json::write_json_int(out, value); }
  template <ValueSource S>
  static Status read(S& src, int64_t& value) {
    return assign_read(src.read_i64(), value);
  }
};

// Counts.
template <>
struct Codec<uint64_t> {
  static void write(json::JsonOut out, uint64_t value) { json::write_json_uint(out, value); }
  template <ValueSource S>
  static Status read(S& src, uint64_t& value) {
    return assign_read(src.read_u64(), value);
  }
};

// Minutes.
template <>
struct Codec<uint16_t> {
  static void write(json::JsonOut out, uint16_t value) { json::write_json_uint(out, value); }
  template <ValueSource S>
  static Status read(S& src, uint16_t& value) {
    return assign_read(src.read_u16(), value);
  }
};

// Numbers: a value that is not finite is written as null (and null does not read back here).
template <>
struct Codec<double> {
  static void write(json::JsonOut out, double value) { json::write_json_number(out, value); }
  template <ValueSource S>
  static Status read(S& src, double& value) {
    return assign_read(src.read_f64(), value);
  }
};

// Date-times as the payload text in a JSON string.
template <>
struct Codec<LocalDateTime> {
  static void write(json::JsonOut out, const LocalDateTime& value) { json::write_json_datetime(out, value); }
  template <ValueSource S>
  static Status read(S& src, LocalDateTime& value) {
    return assign_read(json::read_datetime(src), value);
  }
};

// Optional values: null for none (and, for numbers, for a value that is not finite).
template <class T>
struct Codec<std::optional<T>> {
  static void write(json::JsonOut out, const std::optional<T>& value) {
    if (value)
      Codec<T>::write(out, *value);
    else
      json::write_json_null(out);
  }
  template <ValueSource S>
  static Status read(S& src, std::optional<T>& value) {
    return read_optional<Codec<T>>(src, value);
  }
};

// --- Enumerations ---

// The variant whose spelling is `text` exactly, or none.
template <SpelledEnum E>
constexpr std::optional<E> enum_from_spelling(std::string_view text) {
  const auto& spellings = enum_spellings(E{});
  for (std::size_t i = 0; i < spellings.size(); ++i)
    if (spellings[i] == text) return static_cast<E>(i);
  return std::nullopt;
}

template <SpelledEnum E>
struct Codec<E> {
  static void write(json::JsonOut out, E value) { json::write_json_string(out, enum_spelling(value)); }

  template <ValueSource S>
  static Status read(S& src, E& value) {
    const auto& spellings = enum_spellings(E{});
    auto kind = src.peek_kind();
    if (!kind) return kind.take_error();
    if (*kind == json::ValueKind::String) {
      auto text = src.read_string();
      if (!text) return text.take_error();
      return pick(src, *text, value, spellings);
    }
    if (*kind == json::ValueKind::Object) {
      if (auto st = src.begin_object(json::kExpectMap); !st) return st;
      bool more = false;
      std::string key;
      if (auto st = src.next_key(more, key); !st) return st;
      if (!more) return src.fail("expected value");
      if (auto st = pick(src, key, value, spellings); !st) return st;
      if (auto st = src.read_colon(); !st) return st;
      auto null = src.try_null();
      if (!null) return null.take_error();
      if (!*null) return src.invalid_type("unit");
      return src.end_single_key_object();
    }
    return src.fail_peek("expected value");
  }

 private:
  template <ValueSource S, class Spellings>
  static Status pick(S& src, std::string_view text, E& value, const Spellings& spellings) {
    if (auto e = enum_from_spelling<E>(text)) {
      value = *e;
      return ok_status();
    }
    return src.fail(json::unknown_variant_message(text, std::span<const std::string_view>(spellings)));
  }
};

// --- Lists ---

template <class T>
struct Codec<std::vector<T>> {
  static void write(json::JsonOut out, const std::vector<T>& values) {
    if constexpr (std::is_same_v<T, WorkPeriod>) {
      json::write_work_period_json(values, out);
    } else if constexpr (std::is_same_v<T, std::string>) {
      json::write_json_string_array(values, out);
    } else {
      out += '[';
      const std::size_t run = run_length(values.size());
      if (values.size() > run && out.takes_parts()) {
        // Runs of `run` elements, each written by the sink (on several threads at once).
        for (std::size_t start = 0; start < values.size(); start += run) {
          const std::size_t end = std::min(values.size(), start + run);
          out.write_part([&values, start, end](json::JsonOut part) { write_elements(part, values, start, end); });
        }
      } else {
        write_elements(out, values, 0, values.size());
      }
      out += ']';
    }
  }
  // The elements from `start` to `end`, each after a "," but the list's first.
  static void write_elements(json::JsonOut out, const std::vector<T>& values, std::size_t start, std::size_t end) {
    for (std::size_t i = start; i < end; ++i) {
      if (i > 0) out += ',';
      Codec<T>::write(out, values[i]);
      out.piece_boundary();
    }
  }
  // How many elements of a long list one part holds: about an eighth of the list, within bounds. Each
  // part is a task and at least one compressed member of its own, so a list of a few thousand short
  // records is not cut into dozens of small ones; a list of a million still spreads over every thread.
  static constexpr std::size_t kMinRun = 256;
  static constexpr std::size_t kMaxRun = 2048;
  static constexpr std::size_t run_length(std::size_t elements) {
    return std::clamp<std::size_t>(elements / 8, kMinRun, kMaxRun);
  }
  template <ValueSource S>
  static Status read(S& src, std::vector<T>& values) {
    return read_list<Codec<T>>(src, values);
  }
};

// --- The model's own value forms ---

// The options of a P6 options row: an object of string values, keys in ascending byte order. Reading
// takes the members in any order; a key given twice keeps its later value.
template <>
struct Codec<RawOptions> {
  static void write(json::JsonOut out, const RawOptions& map) {
    out += '{';
    bool first = true;
    for (const auto& [key, value] : map) {
      if (!first) out += ',';
      first = false;
      json::write_json_string(out, key);
      out += ':';
      json::write_json_string(out, value);
      out.piece_boundary();
    }
    out += '}';
  }
  template <ValueSource S>
  static Status read(S& src, RawOptions& map) {
    map.clear();
    if (auto st = src.begin_object(json::kExpectMap); !st) return st;
    std::string key;
    for (;;) {
      bool more = false;
      if (auto st = src.next_key(more, key); !st) return st;
      if (!more) return ok_status();
      if (auto st = src.read_colon(); !st) return st;
      std::string value;
      if (auto st = Codec<std::string>::read(src, value); !st) return st;
      map.insert_or_assign(key, std::move(value));
    }
  }
};

// A calendar's week: exactly seven lists of work periods.
template <>
struct Codec<WorkWeek> {
  static constexpr std::string_view kExpected = "an array of length 7";
  static void write(json::JsonOut out, const WorkWeek& week) {
    out += '[';
    for (std::size_t i = 0; i < week.size(); ++i) {
      if (i) out += ',';
      json::write_work_period_json(week[i], out);
    }
    out += ']';
  }
  template <ValueSource S>
  static Status read(S& src, WorkWeek& week) {
    return read_fixed_list<Codec<std::vector<WorkPeriod>>>(src, week, kExpected);
  }
};

// A calendar's dated exceptions: an object keyed by "%Y-%m-%d" in ascending date order. Reading takes the
// dates in any order; a date given twice keeps its later list.
template <>
struct Codec<WorkExceptions> {
  static void write(json::JsonOut out, const WorkExceptions& map) {
    out += '{';
    bool first = true;
    for (const auto& [date, periods] : map) {
      if (!first) out += ',';
      first = false;
      out += '"';
      append_date(out.text(), date);
      out += "\":";
      json::write_work_period_json(periods, out);
      out.piece_boundary();
    }
    out += '}';
  }
  template <ValueSource S>
  static Status read(S& src, WorkExceptions& map) {
    map.clear();
    if (auto st = src.begin_object(json::kExpectMap); !st) return st;
    std::string key;
    for (;;) {
      bool more = false;
      if (auto st = src.next_key(more, key); !st) return st;
      if (!more) return ok_status();
      auto date = parse_date(key);
      if (!date) return src.fail(date.error().message);
      if (auto st = src.read_colon(); !st) return st;
      std::vector<WorkPeriod> periods;
      if (auto st = Codec<std::vector<WorkPeriod>>::read(src, periods); !st) return st;
      map.insert_or_assign(*date, std::move(periods));
    }
  }
};

}  // namespace norvo::records
