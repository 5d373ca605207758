/*
 * Decodes a path's native bytes to valid UTF-8, losing invalid ones.
 */
#include "norvo/base/text_util.hpp"

#include "norvo/text/unicode.hpp"

namespace norvo::base {

std::string display_to_string(const std::filesystem::path& path) { return decode_utf8_lossy(path.native()); }

}  // namespace norvo::base
