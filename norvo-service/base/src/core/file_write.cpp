/*
 * Replaces a file in one step: the new bytes go to a hidden temporary in the target's own folder,
 * are flushed to disk, and a rename then puts them in the target's place. Someone opening the
 * target gets the old content or the new, not a half-written mix. Once the temporary exists, a
 * failing step removes it and leaves the target as it was.
 */
#include "norvo/core/file_write.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <random>
#include <string>
#include <system_error>

namespace norvo::core {

namespace fs = std::filesystem;

namespace {

Error system_error(int err) { return Error(std::generic_category().message(err)); }

}  // namespace

// Returns 0 or the errno value. A write may take only part of the bytes: if 4 of 10 are taken, the
// next call starts at the fifth with 6 left.
int write_all(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  return 0;
}

Status replace_file(const fs::path& target, std::string_view bytes, FileAccess access) {
  mode_t mode = access == FileAccess::Private ? 0600 : 0666;
  bool set_mode = false;  // the replaced file's bits, set once the file is ours (the umask does not apply)
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) return system_error(EISDIR);
    if (access == FileAccess::LikeReplaced) {
      mode = existing.st_mode & 07777;
      set_mode = true;
    }
  }

  std::random_device random;
  fs::path temp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    const uint64_t tag = (static_cast<uint64_t>(random()) << 32) ^ random();
    std::string name(1, '.');
    name.append(target.filename().string()).append(1, '.').append(std::to_string(tag)).append(".tmp");
    temp = target.parent_path() / name;
    // Opened at 0600 when bits are to be copied, so nobody else can open it before fchmod sets
    // them.
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, set_mode ? 0600 : mode);
    if (fd < 0 && (errno != EEXIST || attempt >= 8)) return system_error(errno);
  }
  // Takes err by value, because close and unlink may overwrite errno.
  auto fail = [&](int err, bool open) {
    if (open) ::close(fd);
    ::unlink(temp.c_str());
    return system_error(err);
  };
  if (set_mode && ::fchmod(fd, mode) != 0) return fail(errno, true);
  if (const int err = write_all(fd, bytes); err != 0) return fail(err, true);
  if (::fsync(fd) != 0) return fail(errno, true);
  if (::close(fd) != 0) return fail(errno, false);
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno, false);
  return ok_status();
}

}  // namespace norvo::core
