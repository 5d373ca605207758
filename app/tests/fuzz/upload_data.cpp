// The browser mode's upload {name, data}: any name and any Base64 text. Reading never crashes, a name
// it keeps is a plain base name, and data it accepts decodes to no more bytes than Base64 allows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "upload.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t cut = bytes.find('\n');
  const std::string name(bytes.substr(0, cut));
  const std::string b64(cut == std::string_view::npos ? std::string_view() : bytes.substr(cut + 1));
  nlohmann::json args = nlohmann::json::object();
  try {
    args["name"] = nlohmann::json(name);
    args["data"] = nlohmann::json(b64);
    (void)args.dump();  // a name that is not UTF-8 never reaches the reader from the page
  } catch (const nlohmann::json::exception&) {
    return 0;
  }
  auto up = norvo::app::read_upload(args);
  if (!up.ok()) return 0;
  if (up->name.empty() || up->name == "." || up->name == ".." || up->name.find('/') != std::string::npos) std::abort();
  if (up->bytes.size() > b64.size() / 4 * 3 + 3) std::abort();
  return 0;
}
