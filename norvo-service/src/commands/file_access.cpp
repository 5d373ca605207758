/*
 * Opens project paths with the desktop's handler and writes files picked in a save dialog.
 * openable_path resolves a requested path and accepts it only beneath one of the given roots,
 * while open_with_desktop launches whatever path it receives, so the check has to come first.
 * Writing has its own gate, the list of paths chosen in the dialog.
 */
#include "norvo/commands/file_access.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <thread>

#include "norvo/core/file_write.hpp"
#include "norvo/core/text_util.hpp"

extern char** environ;

namespace norvo::commands {

namespace fs = std::filesystem;

namespace {

Error opening_error(std::string cause) { return Error("opening the project", {std::move(cause)}); }

std::string system_text(int err) { return std::generic_category().message(err); }

// Compares whole components, not characters: /data/pbi2 is not inside /data/pbi, because "pbi2"
// differs from "pbi". A path equal to the root counts as inside. Both paths should be canonical,
// since ".." and links are not resolved here.
bool is_inside(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // a trailing separator of the root
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

}  // namespace

// Success means the opener was started; its exit status is discarded. The path is passed as one
// argument without a shell, so spaces and quotes in it need no escaping.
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
  // posix_spawnp returns the error number itself, so rc is used rather than errno.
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
  // Resolves links and ".." and fails when the path does not exist, so a link inside a root is
  // judged by where it points.
  const fs::path target = fs::canonical(fs::path(shown), ec);
  if (ec) return opening_error("'" + shown + "' does not exist");
  const fs::file_type type = fs::status(target, ec).type();
  if (ec || (type != fs::file_type::regular && type != fs::file_type::directory))
    return opening_error("'" + shown + "' is not a file or folder");
  for (const fs::path& root : roots) {
    const fs::path r = fs::canonical(root, ec);
    // A root that cannot be resolved is skipped, and the resolved path is returned instead of the
    // caller's spelling.
    if (!ec && is_inside(target, r)) return target;
  }
  return opening_error("'" + shown + "' is outside the Power BI projects folder and the data folder");
}

Status write_dialog_file(const SaveDialogPaths* allowed, std::string_view path, std::string_view content) {
  const fs::path target{std::string(path)};
  // Without a list of chosen paths every write is refused.
  if (!allowed || !allowed->is_allowed(target)) {
    std::string message(1, '\'');
    message.append(path).append("' was not chosen in the save dialog; only files picked there can be written");
    return Error(std::move(message));
  }

  return core::replace_file(target, content, core::FileAccess::LikeReplaced);
}

}  // namespace norvo::commands
