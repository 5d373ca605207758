#pragma once
// Small text helpers of the service core (the UTF-8 and white-space helpers are the text core's,
// norvo/text/unicode.hpp).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace norvo::core {

// A path as display text; parts that are not valid Unicode show as U+FFFD.
std::string display_to_string(const std::filesystem::path& path);
// A whole text as a signed 64-bit decimal integer: an optional "+" or "-", then one or
// more ASCII digits and nothing else; none on any other text or on overflow.
std::optional<int64_t> parse_i64_strict(std::string_view text);

}  // namespace norvo::core
