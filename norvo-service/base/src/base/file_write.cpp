/*
 * Replaces files through a temporary that is filled beside the target and then renamed over it, so
 * a reader finds either the old contents or the new ones in full. The sweep for leftovers rebuilds
 * the same name prefix that the writer uses, so the two must stay in step. The other functions
 * create folders and files with owner-only modes, or flush a whole file system. System failures
 * come back as the message text of their errno.
 */
#include "norvo/base/file_write.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <random>
#include <string>
#include <system_error>

#include "norvo/text/folder_sync.hpp"

namespace norvo::base {

namespace fs = std::filesystem;

namespace {

Error system_error(int err) { return Error(std::generic_category().message(err)); }

// Temporaries are ".{name}.{random}.tmp" beside the target.
std::string temporary_prefix(const fs::path& target) {
  std::string prefix(1, '.');
  prefix.append(target.filename().string()).append(1, '.');
  return prefix;
}

// For the target "a.db" the prefix is ".a.db.", so ".a.db.42.tmp" matches with the tag "42", while
// ".a.db.x.tmp" does not.
bool is_temporary_name(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix) || !name.ends_with(".tmp")) return false;
  // In ".a.tmp" the prefix ".a." and the suffix share a dot, so the length wraps around and the
  // tag becomes "tmp", which the digit test rejects.
  const std::string_view tag = name.substr(prefix.size(), name.size() - prefix.size() - 4);
  return !tag.empty() && tag.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

// Returns 0 or the errno. A write may take only part of the bytes, so the loop goes on from where
// the last one stopped.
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

// On failure the target keeps its old contents, except when only the final folder sync fails: by
// then the rename is done. failed_errno is optional and reads 0 after success.
Status replace_file(const fs::path& target, std::string_view bytes, FileAccess access, int* failed_errno,
                    FileSync sync) {
  if (failed_errno) *failed_errno = 0;
  auto failed = [failed_errno](int err) {
    if (failed_errno) *failed_errno = err;
    return Error(std::generic_category().message(err));
  };
  // The umask still narrows 0666 at open. LikeReplaced also ends up here when there is no file to
  // copy the bits from.
  mode_t mode = access == FileAccess::Private ? 0600 : 0666;
  bool set_mode = false;  // the replaced file's bits, set once the file is ours (the umask does not apply)
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) return failed(EISDIR);
    if (access == FileAccess::LikeReplaced) {
      mode = existing.st_mode & 07777;
      set_mode = true;
    }
  }

  std::random_device random;
  fs::path temp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    // Two 32-bit draws fill the 64-bit tag.
    const uint64_t tag = (static_cast<uint64_t>(random()) << 32) ^ random();
    temp = target.parent_path() / (temporary_prefix(target) + std::to_string(tag) + ".tmp");
    // With bits to copy, the file starts at 0600, so nobody else can open it before fchmod sets
    // the final mode. O_EXCL refuses a name that already exists.
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, set_mode ? 0600 : mode);
    // Only a name collision is retried, for nine tries in all; any other error ends the loop at
    // once.
    if (fd < 0 && (errno != EEXIST || attempt >= 8)) return failed(errno);
  }
  // The errno arrives as an argument, read before close and unlink can overwrite it. Pass open as
  // false once close has been called, so the descriptor is not closed twice.
  auto fail = [&](int err, bool open) {
    if (open) ::close(fd);
    ::unlink(temp.c_str());
    return failed(err);
  };
  if (set_mode && ::fchmod(fd, mode) != 0) return fail(errno, true);
  if (const int err = write_all(fd, bytes); err != 0) return fail(err, true);
  // The data must reach the disk before the rename, or a crash could leave the new name on
  // incomplete contents.
  if (sync == FileSync::Flush && ::fsync(fd) != 0) return fail(errno, true);
  if (::close(fd) != 0) return fail(errno, false);
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno, false);
  // The rename changes the folder, so it needs a flush of its own to survive a crash.
  if (sync == FileSync::Flush) return sync_folder(target.parent_path(), failed_errno);
  return ok_status();
}

// Call it when no replace_file is running on the same target: a temporary still being written
// looks just like a leftover. Errors are ignored.
void remove_stale_temporaries(const fs::path& target) {
  const std::string prefix = temporary_prefix(target);
  // A bare file name has an empty parent, which stands for the current folder.
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    const fs::path entry = it->path();
    if (!is_temporary_name(entry.filename().string(), prefix)) continue;
    struct stat st {};
    // lstat does not follow links, so a link or folder with a matching name stays.
    if (::lstat(entry.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(entry.c_str());
  }
}

Status sync_file_system(const fs::path& path) {
  // The descriptor only tells syncfs which file system to flush. O_NONBLOCK keeps the open from
  // waiting on a pipe without a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return system_error(errno);
  const int failed = ::syncfs(fd) == 0 ? 0 : errno;
  ::close(fd);
  if (failed != 0) return system_error(failed);
  return ok_status();
}

// Creates missing parents first: with only /a present, /a/b/c makes /a/b and then /a/b/c, each
// 0700. Folders that already exist keep their mode.
Status create_private_folders(const fs::path& folder) {
  if (folder.empty()) return ok_status();
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return ok_status();
  const fs::path parent = folder.parent_path();
  if (!parent.empty() && parent != folder)
    if (Status st = create_private_folders(parent); !st) return st;
  if (::mkdir(folder.c_str(), 0700) == 0) return ok_status();
  const int err = errno;
  // Another process may have made the folder since the check above, which is fine; any other kind
  // of entry is an error.
  if (err == EEXIST) return fs::is_directory(folder, ec) ? ok_status() : Status(system_error(ENOTDIR));
  return system_error(err);
}

Status make_private_folder(const fs::path& folder) {
  const std::string shown = folder.string();
  if (Status st = create_private_folders(folder); !st)
    return Error("creating the folder " + shown, {st.error().message});
  struct stat st {};
  // lstat looks at the entry itself; stat would follow a link and hide it from the next check.
  if (::lstat(folder.c_str(), &st) != 0) return Error("checking the folder " + shown, {system_error(errno).message});
  if (S_ISLNK(st.st_mode)) return Error("the folder " + shown + " is a link, not a plain folder");
  if (!S_ISDIR(st.st_mode)) return Error("the folder " + shown + " is not a plain folder");
  if (st.st_uid != ::getuid()) return Error("the folder " + shown + " belongs to another user");
  // Mode 0750 has group bits (0750 & 077 = 050) and becomes 0700; 0500 has none and stays.
  if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
    return Error("making the folder " + shown + " private", {system_error(errno).message});
  return ok_status();
}

Status create_private_file(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
  if (fd >= 0) {
    ::close(fd);
    return ok_status();
  }
  // An existing entry counts as success and is left untouched, its mode included.
  if (errno == EEXIST) return ok_status();
  return system_error(errno);
}

}  // namespace norvo::base
