#pragma once
// The texts of JSON reading errors that do not come from the syntax itself: what was found, what was
// expected, and the record-level errors. Every reader (the payload text reader, the readers of
// already-parsed command values) builds its messages with these, so the wording is the same everywhere.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace norvo::json {

// Descriptions of a found value, as they stand in "invalid type: {found}, expected {expected}".
std::string found_null();                         // null
std::string found_bool(bool value);               // boolean `true`
std::string found_integer(int64_t value);         // integer `-5`
std::string found_unsigned(uint64_t value);       // integer `5`
std::string found_float(double value);            // floating point `12.0` (payload number form)
std::string found_string(std::string_view text);  // string "abc" (quote, backslash and control
                                                  // characters escaped as \" \\ \t \n \r \0 \u{1f})
std::string found_sequence();                     // sequence
std::string found_map();                          // map

// "invalid type: {found}, expected {expected}"
std::string invalid_type_message(std::string_view found, std::string_view expected);
// "invalid value: {found}, expected {expected}"
std::string invalid_value_message(std::string_view found, std::string_view expected);
// "invalid length {count}, expected {expected}"
std::string invalid_length_message(std::size_t count, std::string_view expected);
// "unknown variant `{text}`, expected one of `A`, `B`, `C`" (every spelling in the order given)
std::string unknown_variant_message(std::string_view text, std::span<const std::string_view> spellings);
std::string unknown_variant_message(std::string_view text, std::initializer_list<std::string_view> spellings);
// "duplicate field `{key}`"
std::string duplicate_field_message(std::string_view key);
// "missing field `{key}`"
std::string missing_field_message(std::string_view key);

// Expected texts of the value kinds.
inline constexpr std::string_view kExpectString = "a string";
inline constexpr std::string_view kExpectBool = "a boolean";
inline constexpr std::string_view kExpectSequence = "a sequence";
inline constexpr std::string_view kExpectMap = "a map";
inline constexpr std::string_view kExpectDateTime = "a formatted date and time string";
inline constexpr std::string_view kExpectI64 = "i64";
inline constexpr std::string_view kExpectU64 = "u64";
inline constexpr std::string_view kExpectU16 = "u16";
inline constexpr std::string_view kExpectF64 = "f64";

}  // namespace norvo::json
