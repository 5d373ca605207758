#pragma once
// Whole-file reads and the one-step replacement of P6's configuration file.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "norvo/text/result.hpp"

namespace norvo::p6::detail {

// The file's bytes, or the system's error text.
Result<std::string> read_file_bytes(const std::filesystem::path& path);

// Writes `bytes` to `path` (created with `mode`, or truncated), flushed to disk: the system's error text.
Status write_file_synced(const std::filesystem::path& path, std::string_view bytes, unsigned mode);

// Flushes a folder's entries to disk (after a rename in it); failures are ignored.
void sync_folder(const std::filesystem::path& folder);

}  // namespace norvo::p6::detail
