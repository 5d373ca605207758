/*
 * Reads a whole regular file into a string or gives an error, with type and size checked on the
 * open descriptor, so that the checks and the reads concern the same file even if the path is
 * replaced meanwhile.
 */
#include "norvo/text/file_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace norvo {

Result<std::string> read_regular_file(const std::filesystem::path& path, FileReadLimit limit,
                                      const std::stop_token& stop) {
  auto system_error = [](int err) { return Error(std::generic_category().message(err)); };
  // Non-blocking, so that opening a FIFO does not wait for a writer; a regular file ignores the flag.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return system_error(errno);
  // Closes the descriptor on every return below.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return system_error(errno);
  if (S_ISDIR(st.st_mode)) return system_error(EISDIR);
  if (!S_ISREG(st.st_mode)) return Error("not a regular file");
  if (static_cast<uint64_t>(st.st_size) > limit.max_bytes) return Error(std::string(limit.too_large));
  std::string data;
  data.reserve(static_cast<size_t>(st.st_size));
  char buf[1 << 16];
  for (;;) {
    // Looked at before each read of at most 64 KiB, so a stop takes effect between blocks.
    if (stop.stop_requested()) return Error(std::string(kFileReadStopped));
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return system_error(errno);
    }
    if (n == 0) break;
    // The file can grow after fstat, so the limit is applied again to the bytes read; exactly
    // max_bytes still passes.
    if (data.size() + static_cast<uint64_t>(n) > limit.max_bytes) return Error(std::string(limit.too_large));
    data.append(buf, static_cast<size_t>(n));
  }
  return data;
}

}  // namespace norvo
