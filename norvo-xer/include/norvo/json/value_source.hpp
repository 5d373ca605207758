#pragma once
// `ValueSource`: the primitive operations through which a record reader reads one JSON value after
// another. The payload text reader (`JsonTextReader`, reader.hpp) models it over raw bytes; a source
// over an already-parsed `nlohmann::json` value models it for the command arguments. Record readers
// written against the concept therefore give the same results and the same messages for both; only
// the text reader adds " at line {L} column {C}" to its messages.
//
// Conventions every model follows:
//  * Every read starts at a value (the text reader skips white space first) and leaves the source just
//    behind that value.
//  * Typed reads refuse a value of the wrong kind with `invalid_type(expected)`'s error and an integer
//    outside the range of its type with "invalid value: integer `N`, expected {type}".
//      read_string  a JSON string                             expected "a string"
//      read_bool    true or false                             expected "a boolean"
//      read_i64     an integer -2^63..2^63-1; 2^63..2^64-1 is an invalid value; a number with a point or
//                   exponent, or an integer beyond the 64-bit ranges, is a floating point
//                                                             expected "i64"
//      read_u64     an integer 0..2^64-1; a negative integer is an invalid value   expected "u64"
//      read_u16     an integer 0..65535; any other integer is an invalid value     expected "u16"
//      read_f64     any number; an integer is taken as its nearest 64-bit float    expected "f64"
//  * Arrays: `begin_array(expected)` enters an array (any other value: the invalid-type error for
//    `expected`); then `next_element(more)` before each element: more == true means an element follows
//    and must be read (or skipped) next; more == false means the array has ended and was left. Or, when
//    the caller knows the array must end now (the fixed length of a record's array form),
//    `end_array()` leaves it ("trailing comma" for ",]", "trailing characters" for a further value).
//  * Objects: `begin_object(expected)`, then `next_key(more, key)` before each member: with more == true
//    the decoded key is in `key`; the caller may fail at once (a duplicate key), and otherwise calls
//    `read_colon()` and reads or skips the member's value. more == false: the object has ended and was
//    left. `end_single_key_object()` is for the one-key object of an enumeration: the object must end
//    now, anything else is "expected value".
//  * Nesting: each begin_array/begin_object takes one level of the source's nesting limit until the
//    container is left; "recursion limit exceeded" when none is left. skip_value takes no levels.
//  * `fail(message)` makes an Error for a message at the source's current place (text reader: just
//    behind the last byte consumed); `fail_peek(message)` at the next value's first byte (text reader:
//    just behind that byte). Sources without a text give the message alone in both.
//  * `peek_kind()` tells the kind of the next value without reading it: "EOF while parsing a value" at
//    the end of the text, "expected value" for a byte that begins no value. `try_null()` reads null when
//    the next value begins with "n" (anything but "null" after it is "expected ident") and returns true;
//    otherwise it reads nothing and returns false (also at the end of the text, leaving the error to the
//    read that follows).
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

#include "norvo/text/result.hpp"

namespace norvo::json {

enum class ValueKind : uint8_t { Null, Bool, Number, String, Array, Object };

template <class S>
concept ValueSource = requires(S& s, const S& cs, std::string_view text, bool& more, std::string& key) {
  { s.peek_kind() } -> std::same_as<Result<ValueKind>>;
  { s.try_null() } -> std::same_as<Result<bool>>;
  { s.read_string() } -> std::same_as<Result<std::string>>;
  { s.read_bool() } -> std::same_as<Result<bool>>;
  { s.read_i64() } -> std::same_as<Result<int64_t>>;
  { s.read_u64() } -> std::same_as<Result<uint64_t>>;
  { s.read_u16() } -> std::same_as<Result<uint16_t>>;
  { s.read_f64() } -> std::same_as<Result<double>>;
  // The invalid-type error for the next value, which is read (a scalar) or left (an array or object).
  { s.invalid_type(text) } -> std::same_as<Error>;
  { s.begin_array(text) } -> std::same_as<Status>;
  { s.next_element(more) } -> std::same_as<Status>;
  { s.end_array() } -> std::same_as<Status>;
  { s.begin_object(text) } -> std::same_as<Status>;
  { s.next_key(more, key) } -> std::same_as<Status>;
  { s.read_colon() } -> std::same_as<Status>;
  { s.end_single_key_object() } -> std::same_as<Status>;
  // Reads and drops one well-formed value of any shape and depth.
  { s.skip_value() } -> std::same_as<Status>;
  { cs.fail(text) } -> std::same_as<Error>;
  { s.fail_peek(text) } -> std::same_as<Error>;
};

}  // namespace norvo::json
