// The executable P6 starts from its Tools menu: a path without blanks.
#include <cerrno>
#include <cstring>

#include "file_io.hpp"
#include "norvo/p6/environment.hpp"
#include "norvo/p6/registration.hpp"
#include "norvo/text/path_text.hpp"

namespace norvo::p6 {

namespace fs = std::filesystem;

namespace {

// Chooses an executable path without blanks and keeps the copy that may stand in for it. A path
// that has none is used directly; otherwise a short name is tried, and after that a copy in a
// launcher folder under the local application data. Planning only computes paths, and both
// preparing and refreshing rely on it, so they agree on where the copy lies. Removal deletes that
// whole folder.
bool has_blank(const fs::path& p) { return path_display_text(p).find(' ') != std::string::npos; }

fs::path copy_name(const fs::path& exe) { return exe.filename().empty() ? fs::path("norvo.exe") : exe.filename(); }

}  // namespace

fs::path launcher_folder(const fs::path& localappdata) { return localappdata / "Norvo" / "p6-launcher"; }

std::optional<fs::path> short_path_name(const fs::path&) { return std::nullopt; }

std::optional<LaunchTarget> planned_launch_target(const fs::path& exe, const std::optional<fs::path>& localappdata) {
  if (!has_blank(exe) || !localappdata) return std::nullopt;
  fs::path folder = launcher_folder(*localappdata);
  if (has_blank(folder))
    if (auto s = short_path_name(*localappdata)) folder = launcher_folder(*s);
  return LaunchTarget{folder / copy_name(exe), folder, "launcher-copy"};
}

Result<LaunchTarget> prepare_launch_target(const fs::path& exe, const std::optional<fs::path>& localappdata) {
  if (!has_blank(exe)) return LaunchTarget{exe, exe.parent_path(), "direct"};
  if (auto s = short_path_name(exe); s && !has_blank(*s)) return LaunchTarget{*s, s->parent_path(), "short-name"};
  if (!localappdata) return Error("LOCALAPPDATA not set");
  // The dereference holds because planning returns nothing only for a path without blanks or a
  // missing folder, and both cases have returned above.
  LaunchTarget target = *planned_launch_target(exe, localappdata);
  std::error_code ec;
  fs::create_directories(target.working_dir, ec);
  if (ec) return Error(ec.message());
  fs::copy_file(exe, target.exe, fs::copy_options::overwrite_existing, ec);
  if (ec) return Error(ec.message());
  return target;
}

void remove_launcher_copy(const std::optional<fs::path>& localappdata) {
  if (!localappdata) return;
  std::error_code ec;
  fs::remove_all(launcher_folder(*localappdata), ec);
}

bool refresh_launcher_copy(const fs::path& exe, const std::optional<fs::path>& localappdata) {
  auto planned = planned_launch_target(exe, localappdata);
  if (!planned) return false;
  std::error_code ec;
  // Only an existing copy is renewed; creating the first one is left to prepare_launch_target.
  if (!fs::is_regular_file(planned->exe, ec)) return false;
  auto a = detail::read_file_bytes(exe);
  auto b = detail::read_file_bytes(planned->exe);
  // An unreadable source leaves the copy alone, while an unreadable copy counts as different and
  // is written again.
  if (!a.ok() || (b.ok() && *a == *b)) return false;
  fs::copy_file(exe, planned->exe, fs::copy_options::overwrite_existing, ec);
  return !ec;
}

}  // namespace norvo::p6
