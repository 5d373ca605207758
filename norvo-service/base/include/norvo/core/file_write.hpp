#pragma once
// Writes that leave a file whole: the bytes go to a fresh temporary file beside the target (so the rename
// stays within one file system), which is flushed to disk and renamed over the target.
#include <filesystem>
#include <string_view>

#include "norvo/text/result.hpp"

namespace norvo::core {

// Writes all of `bytes` to an open descriptor, retrying interrupted writes: 0, or the failure's errno.
int write_all(int fd, std::string_view bytes);

// Who may read a file that replace_file writes.
enum class FileAccess {
  Private,       // the user alone (mode 0600), whatever the replaced file had
  LikeReplaced,  // the replaced file's permission bits; a new file 0666 less the umask
};

// Replaces the target's content with `bytes` in one step; the target's folder must exist. A failure is
// the system's text alone ("No such file or directory"), and leaves the target and its folder as they were.
Status replace_file(const std::filesystem::path& target, std::string_view bytes, FileAccess access);

}  // namespace norvo::core
