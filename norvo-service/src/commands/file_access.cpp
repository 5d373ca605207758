#include "norvo/commands/file_access.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <cerrno>
#include <string>
#include <system_error>
#include <thread>

#include "norvo/core/text_util.hpp"

extern char** environ;

namespace norvo::commands {

namespace fs = std::filesystem;

namespace {

Error opening_error(std::string cause) { return Error("opening the project", {std::move(cause)}); }

std::string system_text(int err) { return std::generic_category().message(err); }

bool is_inside(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // a trailing separator of the root
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

}  // namespace

Status open_with_desktop(const fs::path& path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  std::string program = "xdg-open";
  std::string target = path.string();
  char* argv[] = {program.data(), target.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return opening_error(system_text(rc));
  // The opener hands the path to the desktop and ends; it is reaped without making the caller wait.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return ok_status();
}

Result<fs::path> openable_path(std::string_view path, const std::vector<fs::path>& roots) {
  const std::string shown(path);
  if (path.empty()) return opening_error("no path was given");
  std::error_code ec;
  const fs::path target = fs::canonical(fs::path(shown), ec);
  if (ec) return opening_error("'" + shown + "' does not exist");
  const fs::file_type type = fs::status(target, ec).type();
  if (ec || (type != fs::file_type::regular && type != fs::file_type::directory))
    return opening_error("'" + shown + "' is not a file or folder");
  for (const fs::path& root : roots) {
    const fs::path r = fs::canonical(root, ec);
    if (!ec && is_inside(target, r)) return target;
  }
  return opening_error("'" + shown + "' is outside the Power BI projects folder and the data folder");
}

Status write_dialog_file(const SaveDialogPaths* allowed, std::string_view path, std::string_view content) {
  const fs::path target{std::string(path)};
  if (!allowed || !allowed->is_allowed(target)) {
    std::string message(1, '\'');
    message.append(path).append("' was not chosen in the save dialog; only files picked there can be written");
    return Error(std::move(message));
  }

  const fs::path folder = target.parent_path();

  mode_t mode = 0666;
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists) {
    if (S_ISDIR(existing.st_mode)) return Error(system_text(EISDIR));
    mode = existing.st_mode & 07777;
  }

  // A fresh name beside the target, so that the rename stays within one file system.
  std::random_device random;
  fs::path temp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    const uint64_t tag = (static_cast<uint64_t>(random()) << 32) ^ random();
    std::string name(1, '.');
    name.append(target.filename().string()).append(1, '.').append(std::to_string(tag)).append(".tmp");
    temp = folder / name;
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : mode);
    if (fd < 0 && (errno != EEXIST || attempt >= 8)) return Error(system_text(errno));
  }
  auto fail = [&](int err) {
    ::close(fd);
    ::unlink(temp.c_str());
    return Error(system_text(err));
  };
  if (exists && ::fchmod(fd, mode) != 0) return fail(errno);
  const char* data = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return Error(system_text(err));
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return Error(system_text(err));
  }
  return ok_status();
}

}  // namespace norvo::commands
