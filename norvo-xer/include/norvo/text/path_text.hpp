#pragma once
// A path as text to show in a message or a reply.
#include <filesystem>
#include <string>

#include "norvo/text/unicode.hpp"

namespace norvo {

// The path as UTF-8 text, every sequence that is not UTF-8 replaced by U+FFFD.
inline std::string path_display_text(const std::filesystem::path& path) { return decode_utf8_lossy(path.native()); }

}  // namespace norvo
