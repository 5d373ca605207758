/*
 * Finds the program's folders from the environment and writes files only the user can read. An
 * unset, empty or relative variable falls through to the next source. data_folder only works out a
 * path and creates nothing, while private_runtime_folder also creates its folder and checks it
 * before handing it out.
 */
#include "user_folders.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "norvo/base/file_write.hpp"

namespace norvo::app {

namespace {

std::string sys_error(int err) { return std::strerror(err); }

std::optional<std::filesystem::path> absolute_env(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return std::nullopt;
  std::filesystem::path p(v);
  if (!p.is_absolute()) return std::nullopt;  // relative values are ignored
  return p;
}

std::optional<std::filesystem::path> home_folder() {
  // HOME wins over the password database, so a changed HOME moves the data folder.
  if (auto h = absolute_env("HOME")) return h;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return std::filesystem::path(pw->pw_dir);
  return std::nullopt;
}

Status ensure_private_folder(const std::filesystem::path& dir) {
  // Only the last path component is created, so the parent must exist. A folder already there is
  // accepted here and has to pass the checks below.
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    return Error("creating the folder " + dir.string(), {sys_error(errno)});
  struct stat st {};
  // lstat looks at a link itself rather than its target, so a link fails the directory test.
  if (lstat(dir.c_str(), &st) != 0) return Error("checking the folder " + dir.string(), {sys_error(errno)});
  if (!S_ISDIR(st.st_mode)) return Error("the folder " + dir.string() + " is not a plain folder");
  if (st.st_uid != getuid()) return Error("the folder " + dir.string() + " belongs to another user");
  // Tests the group and other bits: 0755 & 077 is 055, so the mode is tightened to 0700; 0700
  // gives 0 and stays.
  if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0)
    return Error("making the folder " + dir.string() + " private", {sys_error(errno)});
  return ok_status();
}

}  // namespace

Result<std::filesystem::path> data_folder(const std::string& identifier) {
  if (auto d = absolute_env("XDG_DATA_HOME")) return *d / identifier;
  if (auto h = home_folder()) return *h / ".local" / "share" / identifier;
  return Error("the user's data folder could not be found", {"neither XDG_DATA_HOME nor HOME is set"});
}

Result<std::filesystem::path> private_runtime_folder(const std::string& identifier) {
  std::filesystem::path dir;
  if (auto r = absolute_env("XDG_RUNTIME_DIR")) {
    dir = *r / identifier;
  } else {
    // All users share /tmp, so the user id keeps their folders apart: id 1000 gets a name ending
    // in "-1000".
    dir = std::filesystem::path("/tmp") / (identifier + "-" + std::to_string(getuid()));
  }
  if (auto s = ensure_private_folder(dir); !s.ok()) return s.take_error();
  return dir;
}

Status write_private_file(const std::filesystem::path& file, const std::string& text) {
  if (Status st = base::replace_file(file, text, base::FileAccess::Private); !st)
    return Error("writing " + file.string(), {st.error().message});
  return ok_status();
}

}  // namespace norvo::app
