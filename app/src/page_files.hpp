#pragma once
// Finding the page file that answers a request path.
#include <string>
#include <string_view>

#include "app_config.hpp"

namespace norvo::app {

struct PageFile {
  std::string path;  // the table entry that answers
  std::string_view bytes;
  std::string content_type;
};

// The path itself, then with ".html", then as a folder with "/index.html"; otherwise "/index.html".
PageFile lookup_page_file(const AppConfig& config, std::string_view request_path);

// The content type of a file name by its extension.
std::string content_type_for(std::string_view path);

// The HTML text with the bridge script inserted as the first element of its head.
std::string with_bridge_script(std::string_view html);

}  // namespace norvo::app
