// Feeds arbitrary argument lists (NUL-separated) to the launch parser and checks its invariants.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "norvo/p6/launch.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args;
  std::string cur;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(static_cast<char>(data[i]));
    }
  }
  if (!cur.empty()) args.push_back(cur);

  const auto ctx = norvo::p6::parse_launch_args(args);
  if (!(norvo::p6::clone_launch_context(ctx) == ctx)) std::abort();
  if (ctx.module) {
    bool known = false;
    for (const auto& m : norvo::p6::launch_module_ids()) known = known || m == *ctx.module;
    if (!known) std::abort();
  }
  if (ctx.projectIds.size() == 1 && !ctx.selectedProjectId) std::abort();
  for (const auto& id : ctx.projectIds)
    if (id.empty()) std::abort();
  // Parsing is a function of its input.
  if (!(norvo::p6::parse_launch_args(args) == ctx)) std::abort();
  return 0;
}
