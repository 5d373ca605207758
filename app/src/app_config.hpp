#pragma once
// The fixed description of the program: identity, window, page policy, updater settings and page files.
#include <map>
#include <string>
#include <string_view>

#include "norvo/text/result.hpp"
#include "update/build_settings.hpp"

namespace norvo::app {

struct WindowConfig {
  std::string label = "main";
  std::string page = "index.html";
  std::string title;
  int width = 1500;
  int height = 950;
  int min_width = 1100;
  int min_height = 700;
};

// A page file as the program keeps it: compressed with Brotli at build time, or plain.
struct StoredPageFile {
  std::string_view bytes;  // as stored
  size_t plain_size = 0;   // the size once decompressed
  bool brotli = false;

  StoredPageFile(std::string_view plain) : bytes(plain), plain_size(plain.size()) {}
  StoredPageFile(const char* plain) : StoredPageFile(std::string_view(plain)) {}
  StoredPageFile(std::string_view compressed, size_t plain_bytes)
      : bytes(compressed), plain_size(plain_bytes), brotli(true) {}
};

struct AppConfig {
  std::string product_name;
  std::string main_binary_name;
  std::string version;
  std::string identifier;
  std::string description;
  WindowConfig window;
  std::string updater_endpoint;                              // empty: this build has no release feed
  std::string updater_pubkey;                                // empty: this build has no update key
  std::map<std::string, StoredPageFile, std::less<>> files;  // page file path -> stored bytes
};

// Builds the configuration with its table of page files; fails when the page files are unusable.
Result<AppConfig> build_app_context(const UpdateSettings& updates = update_settings_of_build());

// The content security policy of the page served from http://127.0.0.1:{port}.
std::string content_security_policy(int port);

}  // namespace norvo::app
