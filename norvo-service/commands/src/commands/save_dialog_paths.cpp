/*
 * Keeps a mutex-guarded set of absolute paths, normalized alike on insert and lookup, so "/a/../b"
 * matches "/b"; relative paths are neither stored nor allowed.
 */
#include "norvo/commands/save_dialog_paths.hpp"

namespace norvo::commands {

void SaveDialogPaths::allow(const std::filesystem::path& path) {
  if (!path.is_absolute()) return;
  std::lock_guard lock(mutex_);
  paths_.insert(path.lexically_normal());
}

bool SaveDialogPaths::is_allowed(const std::filesystem::path& path) const {
  if (!path.is_absolute()) return false;
  const std::filesystem::path normal = path.lexically_normal();
  std::lock_guard lock(mutex_);
  return paths_.count(normal) != 0;
}

}  // namespace norvo::commands
