#pragma once
// Reading a whole file that comes from outside: regular files only, never a blocking open, and a cap
// on the bytes read.
#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string>
#include <string_view>

#include "norvo/text/result.hpp"

namespace norvo {

struct FileReadLimit {
  uint64_t max_bytes = 0;
  std::string_view too_large;  // the cause given when the file is longer than max_bytes
};

// The bytes of a regular file. A folder, a FIFO, a device or a socket is refused before a byte is read
// (the open does not wait for a FIFO's writer), and so is a file over the limit, also one that grows
// past it while being read. A requested stop ends the read between blocks.
//
// The error is the cause alone, for the caller to put after its own context: the system's text,
// "not a regular file", the limit's text, or kFileReadStopped.
Result<std::string> read_regular_file(const std::filesystem::path& path, FileReadLimit limit,
                                      const std::stop_token& stop = {});

inline constexpr std::string_view kFileReadStopped = "cancelled";

}  // namespace norvo
