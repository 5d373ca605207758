#pragma once
// Flushing a folder's entries to disk, so that a file renamed into it is found there after a power cut.
#include <filesystem>

#include "norvo/text/result.hpp"

namespace norvo {

// Flushes the folder's entries (an empty path is the current folder). A file system that cannot flush a
// folder (EINVAL) counts as done; any other failure is the system's text, its errno put in `failed_errno`
// when given (0 on success).
Status sync_folder(const std::filesystem::path& folder, int* failed_errno = nullptr);

}  // namespace norvo
