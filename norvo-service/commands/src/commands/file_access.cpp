#include "norvo/commands/file_access.hpp"

#include <string>

#include "norvo/base/child_process.hpp"
#include "norvo/base/file_write.hpp"

namespace norvo::commands {

namespace fs = std::filesystem;

namespace {

Error opening_error(std::string cause) { return Error("opening the project", {std::move(cause)}); }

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
  // The opener hands the path to the desktop and ends; it is reaped without making the caller wait.
  base::ChildSpec child;
  child.argv = {"xdg-open", path.string()};
  Status started = base::spawn_detached(child);
  if (!started) {
    const Error& e = started.error();
    return opening_error(e.causes.empty() ? e.message : e.causes.front());
  }
  return ok_status();
}

Result<fs::path> openable_path(std::string_view path, const OpenableRoots& allowed) {
  const std::string shown(path);
  if (path.empty()) return opening_error("no path was given");
  std::error_code ec;
  const fs::path target = fs::canonical(fs::path(shown), ec);
  if (ec) return opening_error("'" + shown + "' does not exist");
  const fs::file_type type = fs::status(target, ec).type();
  if (ec || (type != fs::file_type::regular && type != fs::file_type::directory))
    return opening_error("'" + shown + "' is not a file or folder");
  // A folder counts only while it still resolves to itself: one that became a link, or under a folder
  // that did, now names somewhere the program never wrote.
  for (const fs::path& folder : allowed.resolved) {
    const fs::path now = fs::canonical(folder, ec);
    if (!ec && now == folder && is_inside(target, folder)) return target;
  }
  for (const fs::path& folder : allowed.folders) {
    const fs::path f = fs::canonical(folder, ec);
    if (!ec && type == fs::file_type::directory && f == target) return target;
  }
  return opening_error("'" + shown + "' is not a Power BI project that Norvo wrote, nor the data folder");
}

Status write_dialog_file(const SaveDialogPaths* allowed, std::string_view path, std::string_view content) {
  const fs::path target{std::string(path)};
  if (!allowed || !allowed->is_allowed(target)) {
    std::string message(1, '\'');
    message.append(path).append("' was not chosen in the save dialog; only files picked there can be written");
    return Error(std::move(message));
  }

  return base::replace_file(target, content, base::FileAccess::LikeReplaced);
}

}  // namespace norvo::commands
