// What a later start sends the running instance: any bytes. Reading never crashes, and the launch
// record is parsed from what it gives, as the running instance does.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "instance_guard.hpp"
#include "norvo/p6/launch.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view message(reinterpret_cast<const char*>(data), size);
  auto start = norvo::app::read_forwarded_start(message);
  if (!start || start->args.empty()) return 0;
  const std::vector<std::string> args(start->args.begin() + 1, start->args.end());  // the program path first
  (void)norvo::p6::parse_launch_args(args);
  return 0;
}
