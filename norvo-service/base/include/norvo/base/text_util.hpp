#pragma once
// Small text helpers of the service core (UTF-8, white space and numbers are the text core's:
// norvo/text/unicode.hpp, norvo/text/number.hpp).
#include <filesystem>
#include <string>

namespace norvo::base {

// A path as display text; parts that are not valid Unicode show as U+FFFD.
std::string display_to_string(const std::filesystem::path& path);

}  // namespace norvo::base
