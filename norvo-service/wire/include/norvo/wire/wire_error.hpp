#pragma once
// The error of a failed reading of a command value, and how the value that was found is described in it.
//
// A reading error is one message text: no position, no key path, no index. The six templates come from
// norvo/json/messages.hpp, shared with the stored payload's reader; this file adds the descriptions of
// an already-parsed value, in which a floating point is written with an exponent once it is at least
// 1e16 or, not being zero, below 1e-4 ("floating point `5.0`", "floating point `1e20`").
#include <span>
#include <string>
#include <string_view>

#include "norvo/json/messages.hpp"
#include "norvo/text/result.hpp"
#include "norvo/wire/json.hpp"

namespace norvo::wire {

// The readers' errors are plain Errors whose message is the whole text.
using WireError = Error;
template <class T>
using WireResult = Result<T>;

// How a value is described in "invalid type: {}, expected {}" and "invalid value: {}, expected {}":
// null, boolean `true`, integer `5`, integer `-5`, floating point `1.5`, string "text", sequence, map.
std::string describe_value(const Json& value);
// The floating-point part of such a description ("5.0", "1e20", "-1.5e-7").
std::string float_text(double value);
// A text as it stands in a description: in double quotes, with \" \\ \n \r \t and \u{1f} escapes.
std::string quoted_text(std::string_view text);

WireError invalid_type(const Json& found, std::string_view expected);
WireError invalid_value(const Json& found, std::string_view expected);
WireError invalid_length(std::size_t count, std::string_view expected);
WireError missing_field(std::string_view key);
WireError unknown_variant(std::string_view text, std::span<const std::string_view> names);

}  // namespace norvo::wire
