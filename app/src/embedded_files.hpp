#pragma once
// The page's files, embedded into the program at build time.
#include <cstddef>
#include <span>
#include <string_view>

namespace norvo::app {

struct EmbeddedFile {
  std::string_view path;    // "/index.html", "/assets/index-1a2b.js", ...
  std::string_view brotli;  // the file's bytes, compressed with Brotli at build time
  size_t plain_size = 0;    // the file's own size
};

// Every embedded page file (generated at build time from the built page, or the placeholder page).
std::span<const EmbeddedFile> embedded_page_files();
// True when the page was not built and the small placeholder page was embedded instead (the window
// test reads it to know which page it shows; the program serves whichever was embedded).
bool embedded_page_is_placeholder();
// The page-side bridge script; its text holds the marker __NORVO_SETTINGS__ for the start's settings.
std::string_view bridge_script_template();

}  // namespace norvo::app
