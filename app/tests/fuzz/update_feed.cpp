// What a release feed can send: the manifest, a key line and a signature for a package.
#include <sodium.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "update/manifest.hpp"
#include "update/minisign.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = sodium_init() >= 0;
  if (!ready) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)norvo::app::read_release_manifest(text, "0.2.0", "linux-x86_64");
  (void)norvo::app::parse_release_version(text);
  (void)norvo::app::read_minisign_key(text);
  static const norvo::app::MinisignKey key{};
  (void)norvo::app::verify_minisign("package", text, key);
  return 0;
}
