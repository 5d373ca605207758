/*
 * Flushes a folder's entries to storage through a descriptor opened on the folder itself.
 */
#include "norvo/text/folder_sync.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace norvo {

Status sync_folder(const std::filesystem::path& folder, int* failed_errno) {
  auto failed = [failed_errno](int err) {
    if (failed_errno) *failed_errno = err;
    return Error(std::generic_category().message(err));
  };
  if (failed_errno) *failed_errno = 0;
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return failed(errno);
  // errno is saved before close, which may overwrite it.
  const int err = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  // EINVAL says that this descriptor does not support fsync, and counts as success.
  if (err != 0 && err != EINVAL) return failed(err);
  return ok_status();
}

}  // namespace norvo
