#pragma once
// Trimming of Unicode white space (the White_Space property) from UTF-8 text.
#include <string_view>

namespace norvo::p6 {

// The text without white space at either end. Bytes that are not valid UTF-8 are never trimmed.
std::string_view trim_unicode_space(std::string_view s);

}  // namespace norvo::p6
