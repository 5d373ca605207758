#pragma once
// The two file operations the page may ask for: opening a file or folder with the desktop's
// default program, and writing a text file the user picked in the save dialog.
#include <filesystem>
#include <string_view>
#include <vector>

#include "norvo/commands/save_dialog_paths.hpp"
#include "norvo/text/result.hpp"

namespace norvo::commands {

// Starts the desktop's opener (xdg-open) with the path as its one argument, through no shell,
// and does not wait for the opened program. Failure: "opening the project" with the system's
// text as cause.
Status open_with_desktop(const std::filesystem::path& path);

// What open_path may open: anything inside a folder of `resolved` (each given as it resolved when the
// program started or wrote it, and counted only while it still resolves so), and each folder of
// `folders` itself (resolved at each call; not what lies in it).
struct OpenableRoots {
  std::vector<std::filesystem::path> resolved;
  std::vector<std::filesystem::path> folders;
};

// The path to open when it names an existing file or folder that `allowed` admits (after resolving links
// and ".."); otherwise "opening the project" with the reason as cause.
Result<std::filesystem::path> openable_path(std::string_view path, const OpenableRoots& allowed);

// Writes the bytes to the path through a temporary file in the same folder, renamed over the
// target. The path must be one the save dialog returned; the folder must exist. An
// operating-system failure gives the system's text as the message.
Status write_dialog_file(const SaveDialogPaths* allowed, std::string_view path, std::string_view content);

}  // namespace norvo::commands
