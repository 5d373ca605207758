#pragma once
// The files that this program's save dialog returned during this run.
//
// write_text_file writes only to these: the page cannot name an arbitrary file, only one the
// user picked. The shell calls allow() with every path its save dialog returns and hands the
// registry to service_call. Safe to use from several threads at once.
#include <filesystem>
#include <mutex>
#include <set>

namespace norvo::commands {

class SaveDialogPaths {
 public:
  SaveDialogPaths() = default;
  SaveDialogPaths(const SaveDialogPaths&) = delete;
  SaveDialogPaths& operator=(const SaveDialogPaths&) = delete;

  // Records a path the save dialog returned. Relative paths are ignored: a dialog gives full paths.
  void allow(const std::filesystem::path& path);
  // True when the path, in its lexically normal form, was allowed.
  bool is_allowed(const std::filesystem::path& path) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::filesystem::path> paths_;
};

}  // namespace norvo::commands
