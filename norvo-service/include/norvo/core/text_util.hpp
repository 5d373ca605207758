#pragma once
// Small text helpers of the service core.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace norvo::core {

// The bytes read as UTF-8, every invalid sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);
// True when the bytes are valid UTF-8.
bool is_valid_utf8(std::string_view bytes);
// A path as display text; parts that are not valid Unicode show as U+FFFD.
std::string display_to_string(const std::filesystem::path& path);
// The text without leading and trailing Unicode white space.
std::string_view trim_ws(std::string_view text);
// A whole text as a signed 64-bit decimal integer: an optional "+" or "-", then one or
// more ASCII digits and nothing else; none on any other text or on overflow.
std::optional<int64_t> parse_i64_strict(std::string_view text);

}  // namespace norvo::core
