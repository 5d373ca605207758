/*
 * Reads whole files under a size cap and writes a file so that success is reported only after its
 * bytes have been flushed to disk. Both reads hand over to the same regular-file reader and differ
 * only in their limit. The write opens first and checks the type on the open descriptor, so the
 * file that was checked is the one written.
 */
#include "file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "norvo/text/file_read.hpp"

namespace norvo::p6::detail {

Result<std::string> read_file_bytes(const std::filesystem::path& path) {
  return read_regular_file(path, FileReadLimit{kMaxFileBytes, "the file is larger than 1 GiB"});
}

Result<std::string> read_settings_file(const std::filesystem::path& path) {
  return read_regular_file(path, FileReadLimit{kMaxSettingsFileBytes, "the file is larger than 16 MiB"});
}

Status write_file_synced(const std::filesystem::path& path, std::string_view bytes, unsigned mode) {
  // Non-blocking, so that a FIFO without a reader fails at once instead of waiting for one.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, mode);
  if (fd < 0) return Error(std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // The cause is saved before close, which may itself change errno.
    const int e = errno;
    ::close(fd);
    return Error(std::strerror(e));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return Error("not a regular file");
  }
  // Truncation waits until the type is known. From here on a failure leaves an emptied or partly
  // written file behind.
  if (::ftruncate(fd, 0) != 0) {
    const int e = errno;
    ::close(fd);
    return Error(std::strerror(e));
  }
  // A file that existed keeps its owner but takes the mode asked for.
  if (::fchmod(fd, mode) != 0) {
    const int e = errno;
    ::close(fd);
    return Error(std::strerror(e));
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::close(fd);
      return Error(std::strerror(e));
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) {
    const int e = errno;
    ::close(fd);
    return Error(std::strerror(e));
  }
  if (::close(fd) != 0) return Error(std::strerror(errno));
  return ok_status();
}

}  // namespace norvo::p6::detail
