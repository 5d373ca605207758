#pragma once
// Readers of the optional kinds, of date-times and of lists of texts, written once for every
// `ValueSource` (the payload text reader and the readers of already-parsed command values).
//
// Each optional reader: if the next value begins with "n" it must be "null" ("expected ident"
// otherwise, "EOF while parsing a value" when the text ends) and gives none; any other value is read as
// its kind.
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "norvo/json/messages.hpp"
#include "norvo/json/value_source.hpp"
#include "norvo/text/datetime.hpp"
#include "norvo/text/datetime_text.hpp"
#include "norvo/text/result.hpp"

namespace norvo::json {

// A JSON string holding a payload date-time text. A string that does not parse fails with the date
// parser's message (placed behind the string); any other value with the invalid-type error expecting
// "a formatted date and time string".
template <ValueSource S>
Result<LocalDateTime> read_datetime(S& src) {
  auto kind = src.peek_kind();
  if (!kind) return kind.take_error();
  if (*kind != ValueKind::String) return src.invalid_type(kExpectDateTime);
  auto text = src.read_string();
  if (!text) return text.take_error();
  auto parsed = parse_payload_datetime(*text);
  if (!parsed) return src.fail(parsed.error().message);
  return std::move(parsed).value();
}

// Null for none; any other value as `read` (called with the source, giving a Result) reads it.
template <ValueSource S, class Read>
auto read_opt_with(S& src, Read read) -> Result<std::optional<std::remove_cvref_t<decltype(*read(src))>>> {
  using T = std::remove_cvref_t<decltype(*read(src))>;
  auto null = src.try_null();
  if (!null) return null.take_error();
  if (*null) return std::optional<T>{};
  auto v = read(src);
  if (!v) return v.take_error();
  return std::optional<T>{std::move(v).value()};
}

// The next element of an array already entered with begin_array, as `read` (called with the source,
// giving a Result) reads it: none when the array has ended (and was left).
template <ValueSource S, class Read>
auto next_element_with(S& src, Read read) -> Result<std::optional<std::remove_cvref_t<decltype(*read(src))>>> {
  using T = std::remove_cvref_t<decltype(*read(src))>;
  bool more = false;
  if (auto st = src.next_element(more); !st) return st.take_error();
  if (!more) return std::optional<T>{};
  auto v = read(src);
  if (!v) return v.take_error();
  return std::optional<T>{std::move(v).value()};
}

template <ValueSource S>
Result<std::optional<std::string>> read_opt_string(S& src) {
  return read_opt_with(src, [](S& s) { return s.read_string(); });
}

template <ValueSource S>
Result<std::optional<int64_t>> read_opt_id(S& src) {
  return read_opt_with(src, [](S& s) { return s.read_i64(); });
}

template <ValueSource S>
Result<std::optional<double>> read_opt_number(S& src) {
  return read_opt_with(src, [](S& s) { return s.read_f64(); });
}

template <ValueSource S>
Result<std::optional<bool>> read_opt_bool(S& src) {
  return read_opt_with(src, [](S& s) { return s.read_bool(); });
}

template <ValueSource S>
Result<std::optional<LocalDateTime>> read_opt_datetime(S& src) {
  return read_opt_with(src, [](S& s) { return read_datetime(s); });
}

// A JSON array of JSON strings: anything but an array fails expecting "a sequence", an element that is
// not a string expecting "a string". The array takes one level of nesting.
template <ValueSource S>
Result<std::vector<std::string>> read_string_list(S& src) {
  std::vector<std::string> out;
  if (auto st = src.begin_array(kExpectSequence); !st) return st.take_error();
  for (;;) {
    bool more = false;
    if (auto st = src.next_element(more); !st) return st.take_error();
    if (!more) break;
    auto v = src.read_string();
    if (!v) return v.take_error();
    out.push_back(std::move(v).value());
  }
  return out;
}

// The next element of an array already entered with begin_array, as an unsigned 16-bit number: none when
// the array has ended (and was left); an integer of any width from 0 to 65535 is taken; another integer
// fails with the invalid-value error, any other value with the invalid-type error (expected "u16").
template <ValueSource S>
Result<std::optional<uint16_t>> next_small_uint_element(S& src) {
  return next_element_with(src, [](S& s) { return s.read_u16(); });
}

}  // namespace norvo::json
