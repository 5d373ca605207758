#pragma once
// Finding the page file that answers a request path.
#include <string>
#include <string_view>

#include "app_config.hpp"

namespace norvo::app {

struct PageFile {
  std::string path;        // the table entry that answers
  std::string_view bytes;  // as stored
  std::string content_type;
  bool brotli = false;    // bytes are Brotli-compressed
  size_t plain_size = 0;  // the size once decompressed
};

// The path itself, then with ".html", then as a folder with "/index.html"; otherwise "/index.html".
PageFile lookup_page_file(const AppConfig& config, std::string_view request_path);

// The file's own bytes: decompressed when it is stored compressed.
Result<std::string> page_file_plain(const PageFile& file);

// The content type of a file name by its extension.
std::string content_type_for(std::string_view path);

// The HTML text with the bridge script inserted as the first element of its head.
std::string with_bridge_script(std::string_view html);

}  // namespace norvo::app
