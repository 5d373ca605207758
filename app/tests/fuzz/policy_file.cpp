// Any policy file text: reading never crashes, and only a whole number from 0 to 2^32-1 (or a boolean)
// switches anything.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "update/policy.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)norvo::app::read_update_policy_text(text);
  return 0;
}
