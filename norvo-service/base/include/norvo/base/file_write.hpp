#pragma once
// Writes that leave a file whole: the bytes go to a fresh temporary file beside the target (so the rename
// stays within one file system), which is flushed to disk and renamed over the target, and the folder is
// flushed after the rename, so that the new file is the one found there after a power cut.
#include <filesystem>
#include <string_view>

#include "norvo/text/result.hpp"

namespace norvo::base {

// Writes all of `bytes` to an open descriptor, retrying interrupted writes: 0, or the failure's errno.
int write_all(int fd, std::string_view bytes);

// Who may read a file that replace_file writes.
enum class FileAccess {
  Private,       // the user alone (mode 0600), whatever the replaced file had
  LikeReplaced,  // the replaced file's permission bits; a new file 0666 less the umask
};

// Whether replace_file flushes the new content to disk before the rename and the folder after it (Flush),
// or leaves both to one sync_file_system call after a batch of files (Batched).
enum class FileSync { Flush, Batched };

// Replaces the target's content with `bytes` in one step; the target's folder must exist. A failure is
// the system's text alone ("No such file or directory"), and leaves the target and its folder as they were,
// but for the folder's flush after the rename: when that fails the target holds the new content, which a
// power cut may yet undo. `failed_errno`, when given, receives the failure's errno (0 on success). A link
// at the target is replaced by the file, never written through.
Status replace_file(const std::filesystem::path& target, std::string_view bytes, FileAccess access,
                    int* failed_errno = nullptr, FileSync sync = FileSync::Flush);

// Flushes everything written to the file system that holds `path` (after a batch of Batched
// replacements, before the file that vouches for them). A failure is the system's text.
Status sync_file_system(const std::filesystem::path& path);

// Removes the temporary files that replace_file left beside `target` when the process was ended in the
// middle of a write (regular files named as its temporaries; links and anything else stay). Call it only
// while no other replace_file of the same target runs. Failures are ignored.
void remove_stale_temporaries(const std::filesystem::path& target);

// Creates the folder and its missing parents, each new level with mode 0700 (the user alone). Existing
// levels are left as they are; a link to a folder counts as a folder. A failure is the system's text.
Status create_private_folders(const std::filesystem::path& folder);

// create_private_folders, and the folder itself (not its parents) is then made 0700 when it is the user's
// own and others may enter it: for the program's data, state and runtime folders. A folder that is a link,
// not a folder, or another user's fails with a sentence that names it.
Status make_private_folder(const std::filesystem::path& folder);

// Creates an empty file with mode 0600 when nothing exists at the path (for a database that a library
// then opens and extends, so that it and its companion files are private from the start). An existing file
// is left as it is; a failure is the system's text.
Status create_private_file(const std::filesystem::path& file);

}  // namespace norvo::base
