#include "app_config.hpp"

#include "embedded_files.hpp"

namespace norvo::app {

Result<AppConfig> build_app_context(const UpdateSettings& updates) {
  AppConfig c;
  c.product_name = "Norvo Project Simulator";
  c.main_binary_name = "norvo";
  c.version = NORVO_PROGRAM_VERSION;  // the build's
  c.identifier = "com.brantel.norvo";
  c.description = "Norvo Project Simulator \xE2\x80\x94 Primavera P6 external tools suite (desktop shell)";
  c.window.title = c.product_name;
  c.updater_endpoint = updates.feed;
  c.updater_pubkey = updates.key;
  for (const auto& f : embedded_page_files())
    c.files.emplace(std::string(f.path), StoredPageFile(f.brotli, f.plain_size));
  if (!c.files.contains("/index.html")) return Error("the embedded page has no /index.html");
  return c;
}

// The page reaches the program over this server's own origin; there is no ipc: scheme here.
std::string content_security_policy(int port) {
  return "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
         "connect-src http://127.0.0.1:" +
         std::to_string(port);
}

}  // namespace norvo::app
