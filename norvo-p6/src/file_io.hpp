#pragma once
// Whole-file reads and the one-step replacement of P6's configuration file.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "norvo/text/result.hpp"

namespace norvo::p6::detail {

// The most read of a settings file of P6 (Primavera.Config.xml and its kind): a real one is a few
// kilobytes.
inline constexpr uint64_t kMaxSettingsFileBytes = uint64_t{16} << 20;
// The most read of any other file (a program compared with its launcher copy).
inline constexpr uint64_t kMaxFileBytes = uint64_t{1} << 30;

// The bytes of a regular file of at most kMaxFileBytes, or the cause: the system's error text, "not a
// regular file" or the limit. A FIFO or a device is refused without waiting for it.
Result<std::string> read_file_bytes(const std::filesystem::path& path);
// The same for a settings file, capped at kMaxSettingsFileBytes.
Result<std::string> read_settings_file(const std::filesystem::path& path);

// Writes `bytes` to `path` (created with `mode`, or truncated), flushed to disk: the system's error text.
// Only a regular file is written: a link is not followed, and a FIFO or a device is refused at once.
Status write_file_synced(const std::filesystem::path& path, std::string_view bytes, unsigned mode);

}  // namespace norvo::p6::detail
