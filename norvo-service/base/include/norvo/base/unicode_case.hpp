#pragma once
// Unicode case mapping of UTF-8 text (ICU's full mappings of the root locale).
#include <string>
#include <string_view>

namespace norvo::base {

// The full Unicode lower-case mapping of a UTF-8 text.
std::string unicode_lower(std::string_view text);
// The full Unicode upper-case mapping of a UTF-8 text.
std::string unicode_upper(std::string_view text);

}  // namespace norvo::base
