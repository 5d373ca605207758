/*
 * Makes names fit for files and folders, and finds the default folder for exported projects.
 */
#include "norvo/pbip/names.hpp"

#include <cstdlib>

#include "norvo/text/unicode.hpp"
#include "norvo/wire/reply_values.hpp"

namespace norvo::pbip {

namespace fs = std::filesystem;

std::string pbip_safe_name(std::string_view text) {
  std::string cleaned;
  cleaned.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const Utf8Step step = utf8_next(text, pos);
    const char32_t c = step.code_point;
    // Reserved and control characters each become one underscore, while invalid UTF-8 bytes pass
    // through as they are. "A/B: x." turns into "A_B_ x" once the final dot is cut below.
    const bool reserved = step.valid && (c == '<' || c == '>' || c == ':' || c == '"' || c == '/' || c == '\\' ||
                                         c == '|' || c == '?' || c == '*' || c <= 0x1F || (c >= 0x7F && c <= 0x9F));
    if (reserved)
      cleaned.push_back('_');
    else
      cleaned.append(text.substr(pos, step.length));
    pos += step.length;
  }
  std::string_view trimmed = trim_white_space(cleaned);
  while (!trimmed.empty() && trimmed.back() == '.') trimmed.remove_suffix(1);
  // Text made only of spaces and dots would otherwise leave an empty name.
  if (trimmed.empty()) return std::string(1, '_');
  return wire::take_chars(trimmed, 80);
}

fs::path pbi_default_root() {
  auto env = [](const char* name) -> const char* {
    // A variable set to an empty string counts as unset.
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
  };
  fs::path base;
  if (const char* one_drive = env("OneDrive")) {
    std::error_code ec;
    const fs::path docs = fs::path(one_drive) / "Documents";
    // The OneDrive folder counts only if it exists already; the Documents fallback below is not
    // checked.
    if (fs::is_directory(docs, ec)) base = docs;
  }
  if (base.empty()) {
    fs::path home;
    if (const char* profile = env("USERPROFILE"))
      home = profile;
    else if (const char* h = env("HOME"))
      home = h;
    else {
      std::error_code ec;
      home = fs::temp_directory_path(ec);
    }
    base = home / "Documents";
  }
  return base / "Norvo Power BI";
}

}  // namespace norvo::pbip
